/*
 * Packs a built bundle folder into one encrypted archive and puts a version file and a checksum
 * list beside it. WritePackage checks its input first, reads each file whole into memory, then
 * writes the three outputs in turn, stopping at the first that fails.
 */
#include "bundler/Package.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/zip/ZipWriter.h"

#include "foundation/FileManager.h"
#include "foundation/MD5Utils.h"

namespace bundler {

namespace {

namespace fs = std::filesystem;

void SetError(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
}

// "1", "1.2", "10.25": digits with at most one '.' between digits.
bool IsDecimal(const std::string& text) {
    // Splits at the first dot, and both halves must be non-empty digits: "1." fails on its empty
    // second half, "1.2.3" because "2.3" still holds a dot.
    const std::size_t dot = text.find('.');
    auto digits = [](std::string_view part) {
        return !part.empty() &&
               std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (dot == std::string::npos)
        return digits(text);
    return digits(std::string_view(text).substr(0, dot)) && digits(std::string_view(text).substr(dot + 1));
}

}  // namespace

bool WritePackage(const std::string& resFolder, const std::string& packageFolder, const std::string& version,
                  const std::string& password, std::string* error) {
    if (!IsDecimal(version)) {
        SetError(error, "the version must be a decimal number such as 1.2, not \"" + version + "\"");
        return false;
    }
    std::error_code ec;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(resFolder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() != ".part")
            files.push_back(it->path());
    }
    // A folder that cannot be opened sets ec and one without files leaves the list empty; both
    // give the same message.
    if (ec || files.empty()) {
        SetError(error, "no built bundles in " + resFolder);
        return false;
    }
    // Directory iteration has no defined order; sorting keeps the archive's entry order the same
    // from run to run.
    std::sort(files.begin(), files.end());
    std::vector<platform::zip::ZipInput> entries;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        platform::zip::ZipInput input;
        input.name = fs::relative(file, resFolder).generic_string();
        input.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        entries.push_back(std::move(input));
    }
    fs::create_directories(packageFolder, ec);
    if (!platform::zip::WriteZip(packageFolder + "/Assetbundle.zip", entries, password, error))
        return false;
    if (!FileManager::SaveFile(packageFolder + "/VersionFile.json", VersionFile::ToJson(version), error))
        return false;
    // Runs last because it is given the package folder, where the archive must already be in
    // place.
    return MD5Utils::CreatMD5Json(packageFolder, packageFolder, nullptr, error);
}

}  // namespace bundler
