// File helpers of the update: reading, writing and moving the version file and the checksum list,
// and the build-side folder walks.
//
// Paths are full file paths. Every failure is reported to the caller (none / false, with a reason in
// *why when given) and logged once by the caller; ReadFile also logs a missing file itself as
// "the file is inexistent=" + path.
//
// Thread: any thread (no shared state); the client calls them on the main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FileManager {
public:
    FileManager() = delete;

    // The whole file as UTF-8 text: a UTF-8 byte-order mark is dropped, UTF-16 (either byte order,
    // by its mark) is converted; anything else is taken as UTF-8. None when the file cannot be read.
    static std::optional<std::string> ReadFile(const std::string& path, std::string* why = nullptr);
    // Creates or truncates the file and writes the text as UTF-8 without a byte-order mark, through a
    // temporary file renamed over it (the old file stays whole when the write fails).
    static bool SaveFile(const std::string& path, std::string_view text, std::string* why = nullptr);
    // Deletes outfile if it exists, then moves infile to outfile (creating outfile's folder).
    static bool MoveFile(const std::string& infile, const std::string& outfile, std::string* why = nullptr);
    // The path minus the extension of its last component (see AssetsPath::GetPathWithoutExtension).
    static std::string GetPathWithoutExtension(std::string_view path);

    // Build side. Every folder walk lists a folder's entries in name order and hands out paths with
    // '/' for '\'.

    // action(file path) for every file below path whose extension is neither ".meta" nor
    // ".DS_Store": a folder's files first, then each subfolder in turn. Nothing if path is missing.
    static void GetDirectoryFiles(const std::string& path,
                                  const std::function<void(const std::string&)>& action);
    // Appends every folder below path to list, each before its own subfolders.
    static void GetAllDirectory(const std::string& path, std::vector<std::string>& list);
    // The entries (files and folders) directly inside path; empty if it does not exist.
    static std::vector<std::string> GetSubDirectory(const std::string& path);
    // Copies every file GetDirectoryFiles(res) yields to des + its path after res (folders made, files
    // overwritten); after the i-th copy (from 0) of n reports i / n.
    static void CopyToDirectory(const std::string& res, const std::string& des,
                                const std::function<void(float)>& action = nullptr);
    // If path is missing reports 1; else deletes every file directly in it (reporting i / n after the
    // i-th of those n), then empties and deletes each subfolder; path itself remains, empty.
    static void DeleteDirectory(const std::string& path, const std::function<void(float)>& action = nullptr);
};
