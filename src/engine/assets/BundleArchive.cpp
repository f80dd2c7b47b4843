/*
 * Turns the bytes of a bundle file into a checked list of entry names and hands out copies of
 * single entries. OpenFile reads the file through ReadWholeFile and passes the bytes to
 * OpenMemory, which opens them in place with libzip, checks the names and keeps them in archive
 * order. Read looks a name up in that list first, so an entry left out of it cannot be read, and
 * then inflates the entry in chunks. Failures come back as an empty result, with a message in
 * *error when the caller gave one.
 */
#include "engine/assets/BundleArchive.h"

#include <algorithm>
#include <fstream>
#include <unordered_set>

#include <fmt/format.h>
#include <zip.h>

namespace engine {

namespace {

void SetError(std::string* error, std::string text) {
    if (error) {
        *error = std::move(text);
    }
}

}  // namespace

// Closes the libzip handle when dropped, so the early returns in OpenMemory need not close it
// themselves. zip_discard writes nothing back and also frees the source that the handle took over.
struct BundleArchive::Zip {
    zip_t* handle = nullptr;
    ~Zip() {
        if (handle) {
            zip_discard(handle);
        }
    }
};

BundleArchive::BundleArchive(std::vector<std::uint8_t> bytes, std::unique_ptr<Zip> zip)
    : m_Bytes(std::move(bytes)), m_Zip(std::move(zip)) {}

BundleArchive::~BundleArchive() {
    m_Zip.reset();  // libzip reads from m_Bytes: close it first
}

std::unique_ptr<BundleArchive> BundleArchive::OpenMemory(std::vector<std::uint8_t> bytes,
                                                         std::string* error) {
    if (bytes.empty()) {
        SetError(error, "empty bundle file");
        return nullptr;
    }
    if (bytes.size() > BundleLimits::kMaxFileBytes) {
        SetError(error, fmt::format("bundle file too large ({} bytes)", bytes.size()));
        return nullptr;
    }
    auto zip = std::make_unique<Zip>();
    // The archive object keeps its bytes alive; libzip reads them in place.
    auto archive = std::unique_ptr<BundleArchive>(new BundleArchive(std::move(bytes), nullptr));
    zip_error_t zerr;
    zip_error_init(&zerr);
    // data() is taken after the bytes have moved into the archive, and the 0 leaves ownership of
    // the buffer with m_Bytes. That vector must not grow or be replaced while the handle is open.
    zip_source_t* source =
        zip_source_buffer_create(archive->m_Bytes.data(), archive->m_Bytes.size(), 0, &zerr);
    if (!source) {
        SetError(error, fmt::format("cannot read bundle bytes: {}", zip_error_strerror(&zerr)));
        zip_error_fini(&zerr);
        return nullptr;
    }
    zip->handle = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
    if (!zip->handle) {
        // A failed open leaves the source with the caller, while a successful one passes it to the
        // handle, so it is freed by hand on this path alone.
        zip_source_free(source);
        SetError(error, fmt::format("not a bundle archive: {}", zip_error_strerror(&zerr)));
        zip_error_fini(&zerr);
        return nullptr;
    }
    zip_error_fini(&zerr);

    zip_int64_t count = zip_get_num_entries(zip->handle, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > BundleLimits::kMaxEntries) {
        SetError(error, fmt::format("bundle has too many entries ({})", count));
        return nullptr;
    }
    std::unordered_set<std::string> seen;
    for (zip_int64_t i = 0; i < count; ++i) {
        // The raw flag takes the name as stored, without character set conversion. Read locates
        // entries with the same flag, so both compare the same bytes.
        const char* raw = zip_get_name(zip->handle, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        std::string name = raw ? raw : "";
        if (!name.empty() && name.back() == '/') {
            continue;  // a folder entry carries no data
        }
        if (!IsSafeEntryName(name)) {
            SetError(error, fmt::format("bundle entry name refused: \"{}\"", name));
            return nullptr;
        }
        // Compared byte for byte: "a.png" and "A.png" count as two names and both stay.
        if (!seen.insert(name).second) {
            SetError(error, fmt::format("bundle entry name repeated: \"{}\"", name));
            return nullptr;
        }
        archive->m_Names.push_back(std::move(name));
    }
    archive->m_Zip = std::move(zip);
    return archive;
}

std::unique_ptr<BundleArchive> BundleArchive::OpenFile(const std::string& path, std::string* error) {
    auto bytes = ReadWholeFile(path, BundleLimits::kMaxFileBytes, error);
    if (!bytes) {
        return nullptr;
    }
    return OpenMemory(std::move(*bytes), error);
}

bool BundleArchive::Has(std::string_view name) const {
    return std::find(m_Names.begin(), m_Names.end(), name) != m_Names.end();
}

std::optional<std::vector<std::uint8_t>> BundleArchive::Read(std::string_view name,
                                                             std::string* error) const {
    if (!Has(name)) {
        SetError(error, fmt::format("no entry \"{}\"", name));
        return std::nullopt;
    }
    std::string key(name);
    zip_int64_t index = zip_name_locate(m_Zip->handle, key.c_str(), ZIP_FL_ENC_RAW);
    zip_stat_t st;
    zip_stat_init(&st);
    if (index < 0 || zip_stat_index(m_Zip->handle, static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_SIZE)) {
        SetError(error, fmt::format("cannot stat entry \"{}\"", name));
        return std::nullopt;
    }
    if (st.size > BundleLimits::kMaxEntryBytes) {
        SetError(error, fmt::format("entry \"{}\" too large ({} bytes)", name, st.size));
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen_index(m_Zip->handle, static_cast<zip_uint64_t>(index), 0);
    if (!file) {
        SetError(error, fmt::format("cannot open entry \"{}\": {}", name, zip_strerror(m_Zip->handle)));
        return std::nullopt;
    }
    // Grow with the data that actually arrives: the size in the header is only a claim.
    const std::size_t claimed = static_cast<std::size_t>(st.size);
    std::vector<std::uint8_t> out;
    // An entry that claims 64 MiB still starts with 64 KiB reserved.
    out.reserve(std::min<std::size_t>(claimed, 64 * 1024));
    std::uint8_t chunk[16 * 1024];
    bool failed = false;
    while (true) {
        // Reading goes on until 0 even once the claimed size is reached, which lets libzip report
        // a checksum mismatch as a negative count.
        zip_int64_t n = zip_fread(file, chunk, sizeof chunk);
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0) {
            break;
        }
        // Tested before the insert, so out never grows past the claimed size. With 20000 claimed,
        // chunks of 16384 and 3616 bytes fit, and one byte more counts as damage.
        if (out.size() + static_cast<std::size_t>(n) > claimed) {
            failed = true;  // more data than the header says
            break;
        }
        out.insert(out.end(), chunk, chunk + n);
    }
    const std::size_t got = out.size();
    zip_fclose(file);
    if (failed || got != claimed) {
        SetError(error, fmt::format("entry \"{}\" is damaged", name));
        return std::nullopt;
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path, std::size_t maxBytes,
                                                       std::string* error) {
    // Opened at the end, so tellg gives the size before the buffer is allocated. A size equal to
    // maxBytes passes, and an empty file gives an empty vector, not a failure; OpenMemory is what
    // refuses it.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        SetError(error, fmt::format("cannot open \"{}\"", path));
        return std::nullopt;
    }
    std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::uint64_t>(size) > maxBytes) {
        SetError(error, fmt::format("\"{}\" is too large or unreadable", path));
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        SetError(error, fmt::format("cannot read \"{}\"", path));
        return std::nullopt;
    }
    return bytes;
}

}  // namespace engine
