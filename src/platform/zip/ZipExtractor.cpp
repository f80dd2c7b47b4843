/*
 * Unpacks a zip archive one entry per call, so that the caller sets the pace. Open checks the file
 * and the entry count and hands the libzip handle to an Archive owner; Step then passes m_Next to
 * Unpack and advances it only on success. Unpack streams an entry into a ".part" file, checks it
 * and renames it into place. Errors inside Step go through Fail, which records the text and closes
 * the archive, after which Step keeps answering Failed.
 */
#include "platform/zip/ZipExtractor.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include <fmt/format.h>
#include <zip.h>

#include "engine/core/SafePath.h"

namespace platform::zip {

namespace {

namespace fs = std::filesystem;

void SetError(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
}

std::string ZipErrorText(zip_t* archive) {
    zip_error_t* error = zip_get_error(archive);
    return error ? zip_error_strerror(error) : "unknown error";
}

}  // namespace

// Owns the libzip handle. Discarding closes it without writing changes back, which fits an archive
// opened read-only.
struct ZipExtractor::Archive {
    zip_t* handle = nullptr;
    ~Archive() {
        if (handle)
            zip_discard(handle);
    }
};

// Defined here, where Archive is a complete type, because destroying the unique_ptr to it needs
// the full definition.
ZipExtractor::~ZipExtractor() = default;

std::unique_ptr<ZipExtractor> ZipExtractor::Open(const std::string& archivePath, const std::string& password,
                                                 const std::string& targetFolder, std::string* error,
                                                 ZipLimits limits) {
    std::error_code ec;
    const auto size = fs::file_size(archivePath, ec);
    if (ec) {
        SetError(error, fmt::format("cannot read the archive {}: {}", archivePath, ec.message()));
        return nullptr;
    }
    int code = 0;
    zip_t* handle = zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!handle) {
        // A failed zip_open yields no archive to ask for an error, only a code. The temporary
        // zip_error_t turns it into text and must outlive the formatting, since the string belongs
        // to it.
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, code);
        SetError(error,
                 fmt::format("cannot open the archive {}: {}", archivePath, zip_error_strerror(&zipError)));
        zip_error_fini(&zipError);
        return nullptr;
    }
    // The constructor is private, so make_unique cannot be used here. Once the handle is stored in
    // Archive, each early return below closes it through the destructors.
    std::unique_ptr<ZipExtractor> extractor(new ZipExtractor());
    extractor->m_Archive = std::make_unique<Archive>();
    extractor->m_Archive->handle = handle;
    if (!password.empty() && zip_set_default_password(handle, password.c_str()) != 0) {
        SetError(error, "cannot set the archive password");
        return nullptr;
    }
    const zip_int64_t entries = zip_get_num_entries(handle, 0);
    // The negative case is tested first, because a libzip error of -1 cast to unsigned would
    // become a huge count.
    if (entries < 0 || static_cast<std::uint64_t>(entries) > limits.MaxEntries) {
        SetError(error, fmt::format("the archive {} holds too many entries", archivePath));
        return nullptr;
    }
    extractor->m_Count = static_cast<std::uint64_t>(entries);
    extractor->m_FileSize = size;
    extractor->m_Target = targetFolder;
    extractor->m_Limits = limits;
    return extractor;
}

// The archive file also holds headers and a directory, so the sum of compressed entries normally
// stays below its size: 300 of 1000 bytes gives 0.3. The cap keeps 1.0 reserved for m_Done, even
// if the recorded sizes add up to more than the file.
float ZipExtractor::Progress() const {
    if (m_Done)
        return 1.0f;
    if (m_FileSize == 0)
        return 0.0f;
    const double ratio = static_cast<double>(m_CompressedDone) / static_cast<double>(m_FileSize);
    return static_cast<float>(std::min(ratio, 0.999999));
}

// Returns false so that Unpack can write "return Fail(...)". The message is formatted before the
// call, while the handle it may read from is still open; an open entry must be closed before
// coming here, since the reset discards the archive.
bool ZipExtractor::Fail(std::string why) {
    m_Failed = true;
    m_Error = std::move(why);
    m_Archive.reset();
    return false;
}

ZipExtractor::StepResult ZipExtractor::Step() {
    if (m_Failed)
        return StepResult::Failed;
    if (m_Done)
        return StepResult::Done;
    // Reached with nothing left only for an archive without entries, because the last entry's own
    // step already sets m_Done. With two entries the first call returns More and the second Done.
    if (m_Next >= m_Count) {
        m_Done = true;
        m_Archive.reset();
        return StepResult::Done;
    }
    if (!Unpack(m_Next))
        return StepResult::Failed;
    ++m_Next;
    if (m_Next >= m_Count) {
        m_Done = true;
        m_Archive.reset();
        return StepResult::Done;
    }
    return StepResult::More;
}

bool ZipExtractor::ExtractAll() {
    StepResult result = StepResult::More;
    while (result == StepResult::More)
        result = Step();
    return result == StepResult::Done;
}

bool ZipExtractor::Unpack(std::uint64_t index) {
    zip_t* handle = m_Archive->handle;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(handle, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
        return Fail(fmt::format("entry {} cannot be read: {}", index, ZipErrorText(handle)));
    std::string name = stat.name;
    // A trailing slash marks a folder entry. It is removed before the name check and the path
    // join, so "a/" is handled as "a".
    const bool isFolder = !name.empty() && name.back() == '/';
    if (isFolder)
        name.pop_back();
    // Runs before anything on disk is touched, because the name comes from the archive and is
    // joined to the target folder next.
    if (!engine::IsSafeEntryName(name))
        return Fail(fmt::format("entry name refused (it would land outside the folder): \"{}\"", stat.name));
    const fs::path place = fs::path(m_Target) / name;
    std::error_code ec;
    if (isFolder) {
        fs::create_directories(place, ec);
        if (ec)
            return Fail(fmt::format("cannot create the folder {}: {}", name, ec.message()));
        m_CompressedDone += (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
        return true;
    }
    // An early refusal based on the declared size. That size may be absent or wrong, so the read
    // loop also counts the real bytes.
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > m_Limits.MaxEntryBytes)
        return Fail(fmt::format("entry {} is larger than allowed", name));
    fs::create_directories(place.parent_path(), ec);
    if (ec)
        return Fail(fmt::format("cannot create the folder for {}: {}", name, ec.message()));

    zip_file_t* entry = zip_fopen_index(handle, index, 0);
    if (!entry)
        return Fail(fmt::format("cannot unpack {}: {}", name, ZipErrorText(handle)));
    // Writing under another name keeps an existing file at the final place intact until the new
    // contents are complete.
    const fs::path part = fs::path(place.string() + ".part");
    std::FILE* out = std::fopen(part.c_str(), "wb");
    if (!out) {
        zip_fclose(entry);
        return Fail(fmt::format("cannot write {}", name));
    }
    std::vector<char> buffer(64 * 1024);
    std::uint64_t written = 0;
    std::string problem;
    for (;;) {
        const zip_int64_t got = zip_fread(entry, buffer.data(), buffer.size());
        if (got < 0) {
            problem =
                fmt::format("cannot unpack {}: {}", name, zip_error_strerror(zip_file_get_error(entry)));
            break;
        }
        if (got == 0)
            break;
        written += static_cast<std::uint64_t>(got);
        // Tested before the block is written. m_TotalWritten covers finished entries only, so this
        // entry's bytes are added: with 3.5 GiB already unpacked and the default 4 GiB total, an
        // entry fails once it passes 0.5 GiB, although one entry alone may reach 1 GiB.
        if (written > m_Limits.MaxEntryBytes || m_TotalWritten + written > m_Limits.MaxTotalBytes) {
            problem = fmt::format("entry {} is larger than allowed", name);
            break;
        }
        if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(got), out) !=
            static_cast<std::size_t>(got)) {
            problem = fmt::format("cannot write {}", name);
            break;
        }
    }
    // Both files are closed whatever happened in the loop, and an earlier problem is kept because
    // it names the first cause.
    const int closeCode = zip_fclose(entry);  // reports a CRC mismatch found at the end
    if (problem.empty() && closeCode != 0)
        problem = fmt::format("cannot unpack {}: the entry is damaged", name);
    // fclose flushes the remaining buffered bytes, so a full disk may show up only here.
    if (std::fclose(out) != 0 && problem.empty())
        problem = fmt::format("cannot write {}", name);
    if (problem.empty() && (stat.valid & ZIP_STAT_SIZE) && written != stat.size)
        problem = fmt::format("cannot unpack {}: the entry is short", name);
    if (!problem.empty()) {
        fs::remove(part, ec);
        return Fail(std::move(problem));
    }
    fs::rename(part, place, ec);
    if (ec) {
        fs::remove(part, ec);
        return Fail(fmt::format("cannot move {} into place", name));
    }
    // The counters move only after the rename, so a failed entry adds nothing to the progress or
    // the total.
    m_TotalWritten += written;
    m_CompressedDone += (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
    return true;
}

}  // namespace platform::zip
