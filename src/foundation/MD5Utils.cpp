/*
 * Computes MD5 texts, builds and reads checksum lists, and compares lists and version numbers to
 * decide what an update needs. On the build side a recursive folder walk feeds digests into an
 * MD5Dic, which ToJson turns into the saved text. On the update side the parsers turn text back
 * into checked values, and GetDownloadList compares two such lists. Failures come back as an empty
 * optional, with the reason passed out through the optional why pointer.
 */
#include "foundation/MD5Utils.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include "engine/core/Log.h"
#include "engine/core/SafePath.h"

#include "foundation/FileManager.h"

namespace {

namespace fs = std::filesystem;

void SetWhy(std::string* why, std::string text) {
    if (why)
        *why = std::move(text);
}

// List names use '/', whatever separator the platform's path strings have; the prefix test in
// GenerateMD5 relies on both sides being converted.
std::string Slashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Writes the high half of each byte first, then the low half: bytes 0x90 0x01 give "90-01". The 16
// bytes of an MD5 give 47 characters, 32 digits and 15 dashes.
std::string Dashed(const unsigned char* digest, unsigned length) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned i = 0; i < length; ++i) {
        if (i > 0)
            out.push_back('-');
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0x0F]);
    }
    return out;
}

// Directory iteration has no specified order, so the entries are sorted to make walks repeatable.
// Results are appended to both vectors. A folder that cannot be opened gives an end iterator
// through ec, and so adds nothing.
void Sorted(const fs::path& folder, std::vector<fs::path>& files, std::vector<fs::path>& folders) {
    std::error_code ec;
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries)
        (fs::is_directory(entry, ec) ? folders : files).push_back(entry);
}

}  // namespace

bool MD5Dic::Add(const std::string& name, const std::string& md5) {
    // emplace leaves an existing entry untouched, so the first md5 of a name wins. The name joins
    // names only after that succeeds, which keeps both containers holding the same set.
    if (!entries.emplace(name, std::vector<std::string>{md5}).second)
        return false;
    names.push_back(name);
    return true;
}

// The pointer refers into entries, so it must not outlive the list or a change to that entry.
const std::string* MD5Dic::Md5Of(std::string_view name) const {
    auto it = entries.find(std::string(name));
    return it == entries.end() || it->second.empty() ? nullptr : &it->second.front();
}

std::string MD5Utils::Md5Text(std::span<const std::uint8_t> bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    return Dashed(digest, length);
}

std::optional<std::string> MD5Utils::GetFileMD5(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_md5(), nullptr);
    std::vector<char> buffer(256 * 1024);
    // The last read usually comes up short and sets the fail state, yet its bytes still count,
    // hence the gcount test. A 600 KiB file is hashed as 256, 256 and 88 KiB.
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        if (in.gcount() > 0)
            EVP_DigestUpdate(context, buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    // Reaching the end of the file sets eofbit and failbit, so only badbit marks a real read
    // error. It is returned on only after the context has been freed.
    const bool failed = in.bad();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    EVP_MD_CTX_free(context);
    if (failed)
        return std::nullopt;
    return Dashed(digest, length);
}

bool MD5Utils::SameDigest(std::string_view a, std::string_view b) {
    // The size test comes first because std::equal takes b's length on trust. The casts matter as
    // toupper is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// Handles a folder's own files, then recurses into its subfolders. root is passed on unchanged, so
// names stay relative to the top: with root "out", the file "out/ui/a.ab" is listed as "ui/a.ab".
void MD5Utils::GenerateMD5(const MD5Generator& generater, MD5Dic& DicFileMD5, const std::string& source,
                           const std::string& root, const std::function<void(float)>& action) {
    std::vector<fs::path> files, folders;
    Sorted(source, files, folders);
    std::string base = Slashes(root);
    // The closing slash makes the prefix match a whole folder name: base "out/" does not match
    // "out2/a.ab". A path outside base keeps its full text as its name.
    if (!base.empty() && base.back() != '/')
        base.push_back('/');
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string path = Slashes(files[i].string());
        // The search covers the whole path, so a folder called "x.json" excludes everything below
        // it. It also keeps an earlier MD5File.json out of the list when target lies inside
        // source.
        const bool skipped = path.find(".meta") != std::string::npos ||
                             path.find(".json") != std::string::npos ||
                             path.find(".manifest") != std::string::npos;
        if (!skipped) {
            const std::string name = path.rfind(base, 0) == 0 ? path.substr(base.size()) : path;
            if (auto md5 = generater(files[i].string())) {
                if (!DicFileMD5.Add(name, *md5))
                    engine::Log::Warning("<Two File has the same name> name = " + path);
            }
        }
        // Skipped files report too. Four files give 0, 0.25, 0.5 and 0.75, so 1 is never reached,
        // and the count starts again in each subfolder.
        if (action)
            action(static_cast<float>(i) / static_cast<float>(files.size()));
    }
    for (const auto& folder : folders)
        GenerateMD5(generater, DicFileMD5, folder.string(), root, action);
}

bool MD5Utils::CreatMD5Json(const std::string& source, const std::string& target,
                            const std::function<void(float)>& action, std::string* why) {
    MD5Dic list;
    GenerateMD5(&MD5Utils::GetFileMD5, list, source, source, action);
    std::error_code ec;
    // An error here is not examined; the result of SaveFile decides success.
    fs::create_directories(target, ec);
    return FileManager::SaveFile(target + "/MD5File.json", ToJson(list), why);
}

std::string MD5Utils::ToJson(const MD5Dic& list) {
    // ordered_json keeps insertion order; the plain json type would sort "md5" ahead of "name".
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const auto& name : list.names) {
        nlohmann::ordered_json entry;
        entry["name"] = name;
        // The dereference relies on every name having an entry, which Add ensures; a list filled
        // by other means must keep to that.
        entry["md5"] = *list.Md5Of(name);
        array.push_back(std::move(entry));
    }
    return array.dump();
}

std::optional<MD5Dic> MD5Utils::ParseMD5Json(std::string_view text, std::string* why) {
    // With exceptions turned off, malformed text yields a discarded value, which the next test
    // turns into an ordinary failure.
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_array()) {
        SetWhy(why, "the checksum list is not a JSON array");
        return std::nullopt;
    }
    MD5Dic list;
    for (const auto& element : root) {
        if (!element.is_object() || !element.contains("name") || !element["name"].is_string() ||
            !element.contains("md5") || !element["md5"].is_string()) {
            SetWhy(why, "a checksum list entry lacks a text \"name\" or \"md5\"");
            return std::nullopt;
        }
        const std::string name = element["name"].get<std::string>();
        // One bad name rejects the whole list, so callers never receive a partly filled one.
        if (!engine::IsSafeEntryName(name)) {
            SetWhy(why, fmt::format("the checksum list names an unsafe path \"{}\"", name));
            return std::nullopt;
        }
        if (!list.Add(name, element["md5"].get<std::string>())) {
            SetWhy(why, fmt::format("the checksum list names \"{}\" twice", name));
            return std::nullopt;
        }
    }
    return list;
}

std::optional<MD5Dic> MD5Utils::ReadMD5Json(const std::string& path, std::string* why) {
    std::optional<std::string> text = FileManager::ReadFile(path, why);
    if (!text)
        return std::nullopt;
    return ParseMD5Json(*text, why);
}

// If staging lists a, b and c, and live has the same a, another md5 for b and no c, the result is
// b, c. An empty live list yields every staging name.
std::vector<std::string> MD5Utils::GetDownloadList(const MD5Dic& staging, const MD5Dic& live) {
    std::vector<std::string> out;
    for (const auto& name : staging.names) {
        const std::string* mine = live.Md5Of(name);
        if (!mine || *mine != *staging.Md5Of(name))
            out.push_back(name);
    }
    return out;
}

std::optional<float> VersionFile::ParseVersion(std::string_view text, std::string* why) {
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        SetWhy(why, "the version file is not a JSON object");
        return std::nullopt;
    }
    auto it = root.find("Version");
    // A quoted version such as "1.2" is a string and is refused.
    if (it == root.end() || !it->is_number()) {
        SetWhy(why, "the version file has no number \"Version\"");
        return std::nullopt;
    }
    return it->get<float>();
}

std::optional<float> VersionFile::ReadVersion(const std::string& path, std::string* why) {
    std::optional<std::string> text = FileManager::ReadFile(path, why);
    if (!text)
        return std::nullopt;
    return ParseVersion(*text, why);
}

// Staging is read first, so when both files are unreadable only its reason is reported. Versions
// compare as numbers, not as dotted parts: 1.10 equals 1.1 and is lower than 1.9. Equal versions
// give false.
std::optional<bool> VersionFile::IsNewer(const std::string& stagingPath, const std::string& livePath,
                                         std::string* why) {
    std::string reason;
    const std::optional<float> staging = ReadVersion(stagingPath, &reason);
    if (!staging) {
        SetWhy(why, "downloaded version file: " + reason);
        return std::nullopt;
    }
    const std::optional<float> live = ReadVersion(livePath, &reason);
    if (!live) {
        SetWhy(why, "live version file: " + reason);
        return std::nullopt;
    }
    return *staging > *live;
}

std::string VersionFile::ToJson(std::string_view version) {
    // Doubled braces are fmt's escape for literal ones. The text goes in unquoted and unchecked,
    // so it must itself be a valid JSON number for ParseVersion to accept it.
    return fmt::format("{{\"Version\":{}}}", version);
}

void AssetsManager::GetAllAssetsPath(const std::string& path, std::vector<std::string>& list,
                                     const std::string& head) {
    std::error_code ec;
    if (!fs::is_directory(path, ec))
        return;
    std::vector<fs::path> files, folders;
    Sorted(path, files, folders);
    for (const auto& file : files) {
        // Tests only the last extension, so "a.meta.txt" is listed here although GenerateMD5 would
        // skip it.
        if (file.extension() == ".meta")
            continue;
        list.push_back(head + file.filename().string());
    }
    // head grows by one folder per level: from an empty head, "ui/icons/a.png" is reached through
    // "ui/" and then "ui/icons/".
    for (const auto& folder : folders)
        GetAllAssetsPath(folder.string(), list, head + folder.filename().string() + "/");
}
