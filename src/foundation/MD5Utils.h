// The checksum list "MD5File.json": its writer (build side), its reader and the comparison that
// says which files an update downloads.
//
// Format: a JSON array of {"name": path relative to the asset root, '/'-separated, "md5": the MD5
// of the file's bytes as 16 upper-case hexadecimal pairs joined by '-'}, written compactly, members
// in that order. The reader accepts any JSON of that shape and ignores other members.
//
// Names are outside input (the list is downloaded): ReadMD5Json refuses a list holding a name that
// is not a safe relative path (engine::IsSafeEntryName: no "..", no leading '/', no backslash, no
// drive, no control characters), so no name can lead a download or an install out of its folder.
//
// Thread: any thread (no shared state).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A checksum list in memory: name -> [md5], in file order.
struct MD5Dic {
    std::vector<std::string> names;                           // file order
    std::map<std::string, std::vector<std::string>> entries;  // name -> [md5]

    // Adds a name; false (nothing changed) when it is already there.
    bool Add(const std::string& name, const std::string& md5);
    // The md5 text of a name, or null.
    const std::string* Md5Of(std::string_view name) const;
    std::size_t size() const { return names.size(); }
};

class MD5Utils {
public:
    MD5Utils() = delete;

    // The MD5 computer of a walk: a file's digest text from its path, none when it cannot be read
    // (such a file is left out of the list).
    using MD5Generator = std::function<std::optional<std::string>(const std::string& path)>;

    // "90-01-50-98-..." for the bytes / for a file's bytes (none when it cannot be read).
    static std::string Md5Text(std::span<const std::uint8_t> bytes);
    static std::optional<std::string> GetFileMD5(const std::string& path);
    // Whether two md5 texts name the same digest (letter case ignored, for verifying a download).
    static bool SameDigest(std::string_view a, std::string_view b);

    // Build side: writes target + "/MD5File.json" listing every file below source (folders made).
    // Paths containing ".meta", ".json" or ".manifest" anywhere are skipped; a repeated name is
    // warned about ("<Two File has the same name> name = " + path) and the first kept; after each
    // file of a folder, action(index in that folder / files in that folder).
    static bool CreatMD5Json(const std::string& source, const std::string& target,
                             const std::function<void(float)>& action = nullptr, std::string* why = nullptr);
    // The walk behind it: fills DicFileMD5 with the files below source, named relative to root,
    // each digest computed by generater (CreatMD5Json passes GetFileMD5). The same skips, warning,
    // order and reports as CreatMD5Json.
    static void GenerateMD5(const MD5Generator& generater, MD5Dic& DicFileMD5, const std::string& source,
                            const std::string& root, const std::function<void(float)>& action = nullptr);

    // Reads a checksum list. None (and *why) when the file is missing, is not JSON of the shape
    // above, repeats a name, or holds a name that is not a safe relative path.
    static std::optional<MD5Dic> ReadMD5Json(const std::string& path, std::string* why = nullptr);
    static std::optional<MD5Dic> ParseMD5Json(std::string_view text, std::string* why = nullptr);
    // Writes a list in the compact form above.
    static std::string ToJson(const MD5Dic& list);

    // The names of staging, in its order, that live lacks or lists with another md5 text (exact,
    // case-sensitive). Names only live has are ignored: nothing is deleted.
    static std::vector<std::string> GetDownloadList(const MD5Dic& staging, const MD5Dic& live);
};

// The version file "VersionFile.json": {"Version": 1.2}; only "Version" is read, as a
// single-precision number.
class VersionFile {
public:
    VersionFile() = delete;

    // The "Version" of a file; none (and *why) when it is missing, not JSON, or has no number there.
    static std::optional<float> ReadVersion(const std::string& path, std::string* why = nullptr);
    static std::optional<float> ParseVersion(std::string_view text, std::string* why = nullptr);
    // Whether the staging version is strictly greater than the live one; none when either cannot be
    // read.
    static std::optional<bool> IsNewer(const std::string& stagingPath, const std::string& livePath,
                                       std::string* why = nullptr);
    // Build side: {"Version":<version>}.
    static std::string ToJson(std::string_view version);
};

// Build side: listing asset files.
class AssetsManager {
public:
    AssetsManager() = delete;

    // Appends every file below path whose extension is not ".meta", as head + its path relative to
    // path with '/' separators: a folder's files first (name order), then each subfolder with head
    // extended by the subfolder's relative path and "/". Nothing if path is missing.
    static void GetAllAssetsPath(const std::string& path, std::vector<std::string>& list,
                                 const std::string& head = {});
};
