/*
 * Writes a complete zip archive beside its destination and then renames it into place, so a failed
 * write does not replace an existing file with a partial one. WriteZip prepares the folder and
 * handles the empty archive itself; otherwise WriteEntries queues the inputs in libzip, which does
 * the actual packing when the archive is closed.
 */
#include "platform/zip/ZipWriter.h"

#include <cstdio>
#include <filesystem>

#include <fmt/format.h>
#include <zip.h>

namespace platform::zip {

namespace {

void SetError(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
}

}  // namespace

static bool WriteEntries(const std::string& part, const std::vector<ZipInput>& entries,
                         const std::string& password, std::string* error, ZipEncryption encryption);

bool WriteZip(const std::string& path, const std::vector<ZipInput>& entries, const std::string& password,
              std::string* error, ZipEncryption encryption) {
    namespace fs = std::filesystem;
    const std::string part = path + ".part";
    std::error_code ec;
    // Clears a leftover from an interrupted run. Errors here and from creating the folder are not
    // reported at once; a folder that is really missing makes opening the part file fail below.
    fs::remove(part, ec);
    if (fs::path(path).has_parent_path())
        fs::create_directories(fs::path(path).parent_path(), ec);
    if (entries.empty()) {
        // libzip writes no file for an archive without entries: the bare end record is one.
        static const std::uint8_t kEmpty[22] = {0x50, 0x4B, 0x05, 0x06};
        std::FILE* out = std::fopen(part.c_str(), "wb");
        // The && skips the write when fopen failed. The file is closed in the next step even after
        // a short write, and that close can itself report a failed flush.
        const bool written = out && std::fwrite(kEmpty, 1, sizeof kEmpty, out) == sizeof kEmpty;
        if (out && std::fclose(out) != 0) {
            SetError(error, fmt::format("cannot write {}", part));
            return false;
        }
        if (!written) {
            SetError(error, fmt::format("cannot write {}", part));
            return false;
        }
    } else if (!WriteEntries(part, entries, password, error, encryption)) {
        fs::remove(part, ec);
        return false;
    }
    // The part file lies in the same folder as path, so the rename stays within one file system
    // and replaces an existing archive.
    fs::rename(part, path, ec);
    if (ec) {
        SetError(error, fmt::format("cannot move {} into place: {}", part, ec.message()));
        fs::remove(part, ec);
        return false;
    }
    return true;
}

static bool WriteEntries(const std::string& part, const std::vector<ZipInput>& entries,
                         const std::string& password, std::string* error, ZipEncryption encryption) {
    int code = 0;
    zip_t* archive = zip_open(part.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        SetError(error, fmt::format("cannot create {}", part));
        return false;
    }
    // Chosen even without a password, but applied only when one is given.
    const zip_uint16_t method = encryption == ZipEncryption::Aes256 ? ZIP_EM_AES_256 : ZIP_EM_TRAD_PKWARE;
    for (const ZipInput& input : entries) {
        // The final 0 leaves the buffer owned by the caller. libzip does not copy it and reads it
        // during zip_close, so entries must stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, input.bytes.data(), input.bytes.size(), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, input.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // libzip takes over the source only when the add succeeds; after a failed add it still
            // has to be freed here.
            if (source)
                zip_source_free(source);
            // The error text belongs to the archive, so it is read before the discard.
            SetError(error, fmt::format("cannot add {}: {}", input.name, zip_strerror(archive)));
            zip_discard(archive);
            return false;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
        if (encryption == ZipEncryption::Aes256 || password.empty()) {
            // A fixed time gives the same bytes for the same content. Not with traditional
            // encryption: libzip then writes a password check byte that no longer matches.
            zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), 315532800, 0);
        }
        if (!password.empty() && zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), method,
                                                         password.c_str()) != 0) {
            SetError(error, fmt::format("cannot encrypt {}: {}", input.name, zip_strerror(archive)));
            zip_discard(archive);
            return false;
        }
    }
    // Compression, encryption and file output happen here, so most I/O errors surface at this
    // call. A failed close leaves the archive allocated, which is why it is discarded after its
    // error is read.
    if (zip_close(archive) != 0) {
        SetError(error, fmt::format("cannot write {}: {}", part, zip_strerror(archive)));
        zip_discard(archive);
        return false;
    }
    return true;
}

}  // namespace platform::zip
