// Unpacking a zip archive (libzip; stored, deflated, traditional PKWARE or AES encrypted) into a
// folder one entry per step, so a caller can spread the work over rendered frames.
//
// Each Step() unpacks the next entry: a folder entry ("a/") makes the folder, a file entry is written
// to "<place>.part" and renamed over its place (existing files are replaced whole), creating folders
// as needed. Progress() is the compressed bytes of the entries unpacked so far divided by the
// archive file's size, and exactly 1 once the last entry is done (also for an archive without
// entries).
//
// Archives are outside input: every entry name is checked with engine::IsSafeEntryName (an entry
// that would land outside the folder, such as "../x", "/etc/x" or "C:x", is refused before anything
// of it is written), sizes are bounded by ZipLimits, and a damaged entry (CRC mismatch, short data) or
// a wrong password fails the step. A failure ends the extraction: Failed() is set, Error() says why
// (never the password), and the entries unpacked before it stay.
//
// Thread: one extractor is used by one thread at a time. Lifetime: the archive file stays open until
// the extractor is destroyed or finished.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform::zip {

struct ZipLimits {
    std::uint64_t MaxEntries = 100000;
    std::uint64_t MaxEntryBytes = std::uint64_t{1} << 30;  // one entry, uncompressed
    std::uint64_t MaxTotalBytes = std::uint64_t{4} << 30;  // all entries, uncompressed
};

class ZipExtractor {
public:
    enum class StepResult { More, Done, Failed };

    ~ZipExtractor();
    ZipExtractor(const ZipExtractor&) = delete;
    ZipExtractor& operator=(const ZipExtractor&) = delete;

    // Opens archivePath for unpacking into targetFolder with password (empty for none). None, and
    // *error, when the file is missing or not a zip archive, or has more entries than allowed.
    static std::unique_ptr<ZipExtractor> Open(const std::string& archivePath, const std::string& password,
                                              const std::string& targetFolder, std::string* error,
                                              ZipLimits limits = {});

    // Unpacks the next entry. Done once every entry is unpacked (and on every later call); Failed
    // on the first entry that cannot be unpacked (and on every later call).
    StepResult Step();
    // Runs Step until Done or Failed; true when Done.
    bool ExtractAll();

    float Progress() const;
    std::uint64_t EntryCount() const { return m_Count; }
    std::uint64_t EntriesDone() const { return m_Next; }
    bool Finished() const { return m_Done; }
    bool Failed() const { return m_Failed; }
    const std::string& Error() const { return m_Error; }

private:
    struct Archive;
    ZipExtractor() = default;
    bool Unpack(std::uint64_t index);
    bool Fail(std::string why);

    std::unique_ptr<Archive> m_Archive;
    std::string m_Target;
    ZipLimits m_Limits;
    std::uint64_t m_Count = 0;
    std::uint64_t m_Next = 0;
    std::uint64_t m_FileSize = 0;
    std::uint64_t m_CompressedDone = 0;
    std::uint64_t m_TotalWritten = 0;
    bool m_Done = false;
    bool m_Failed = false;
    std::string m_Error;
};

}  // namespace platform::zip
