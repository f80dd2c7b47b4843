/*
 * Reads, saves and moves single files, and walks, copies and deletes folder trees with
 * std::filesystem calls that report through an error code. The text side turns marked UTF-16 into
 * UTF-8 and saves through a temporary file. The folder side rests on List, which sorts and splits
 * one folder's entries: GetDirectoryFiles recurses over its result, and CopyToDirectory copies
 * what that walk hands out. Nothing is remembered between calls, so each one works from what is on
 * the disk at that moment.
 */
#include "foundation/FileManager.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"

#include "foundation/AssetsPath.h"

namespace {

namespace fs = std::filesystem;

// Called on failure paths only, so *why keeps its former content when an operation succeeds.
void SetWhy(std::string* why, std::string text) {
    if (why)
        *why = std::move(text);
}

// Swaps one character for one, so the length stays the same; CopyToDirectory counts on that when
// it cuts the root off a path.
std::string Slashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Entries of a folder in name order, split into files and folders.
void List(const fs::path& folder, std::vector<fs::path>* files, std::vector<fs::path>* folders) {
    // With ec, a missing folder gives an empty range instead of an exception, and nothing is
    // appended.
    std::error_code ec;
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        entries.push_back(entry.path());
    // Directory iteration has no specified order, so this sort is what makes repeated walks agree.
    // Names compare as text: "10.png" comes before "2.png".
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries) {
        // is_directory follows links, so a link to a folder lands among the folders.
        if (fs::is_directory(entry, ec)) {
            if (folders)
                folders->push_back(entry);
        } else if (files) {
            files->push_back(entry);
        }
    }
}

// Expects the bytes after the mark and reads them two at a time; an odd last byte is dropped. A
// surrogate without its partner becomes U+FFFD, so the output is valid UTF-8.
std::string FromUtf16(std::string_view bytes, bool bigEndian) {
    std::string out;
    auto unit = [&](std::size_t i) -> char32_t {
        // The unsigned cast stops a byte of 0x80 or more from turning negative and overwriting the
        // other half in the or below.
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t cp = unit(i);
        if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                // Each surrogate carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600. The extra step of 2 then skips the low half.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else {
                // i is not advanced here, so the unit that failed to be a low half is decoded by
                // itself in the next round.
                cp = 0xFFFD;
            }
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        engine::AppendUtf8(out, cp);
    }
    return out;
}

}  // namespace

std::optional<std::string> FileManager::ReadFile(const std::string& path, std::string* why) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        engine::Log::Error("the file is inexistent=" + path);
        SetWhy(why, "the file is missing");
        return std::nullopt;
    }
    // Binary mode prevents newline translation, which could alter bytes inside UTF-16 units.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        SetWhy(why, "the file cannot be read");
        return std::nullopt;
    }
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        return bytes.substr(3);
    if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xFE") == 0)
        return FromUtf16(std::string_view(bytes).substr(2), false);
    if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFE\xFF") == 0)
        return FromUtf16(std::string_view(bytes).substr(2), true);
    return bytes;
}

bool FileManager::SaveFile(const std::string& path, std::string_view text, std::string* why) {
    std::error_code ec;
    const fs::path target(path);
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ec);
    // The temporary lies in the target's own folder, so the rename below does not have to cross
    // file systems.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing flushes the buffer, so the test below also catches errors that appear late, such
        // as a full disk, besides a failed open or write.
        out.close();
        if (!out) {
            fs::remove(temporary, ec);
            SetWhy(why, "the file cannot be written");
            return false;
        }
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        fs::remove(temporary, ec);
        SetWhy(why, "the file cannot be replaced: " + ec.message());
        return false;
    }
    return true;
}

bool FileManager::MoveFile(const std::string& infile, const std::string& outfile, std::string* why) {
    std::error_code ec;
    if (!fs::is_regular_file(infile, ec)) {
        SetWhy(why, "the file to move is missing");
        return false;
    }
    const fs::path target(outfile);
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ec);
    // Checked ahead of the rename so that a folder at the target gets its own reason.
    if (fs::exists(target, ec) && fs::is_directory(target, ec)) {
        SetWhy(why, "a folder is in the way");
        return false;
    }
    // A rename does not copy data: if the system cannot rename between the two places, the call
    // fails and infile stays where it was.
    fs::rename(infile, target, ec);  // replaces an existing file in one step
    if (ec) {
        SetWhy(why, "the file cannot be moved: " + ec.message());
        return false;
    }
    return true;
}

std::string FileManager::GetPathWithoutExtension(std::string_view path) {
    return AssetsPath::GetPathWithoutExtension(path);
}

void FileManager::GetDirectoryFiles(const std::string& path,
                                    const std::function<void(const std::string&)>& action) {
    std::error_code ec;
    if (!fs::is_directory(path, ec))
        return;
    std::vector<fs::path> files, folders;
    List(path, &files, &folders);
    for (const auto& file : files) {
        const std::string extension = file.extension().string();
        // A file named just ".DS_Store" has an empty extension, since a leading dot starts the
        // name, so the file name is compared too.
        if (extension == ".meta" || extension == ".DS_Store" || file.filename() == ".DS_Store")
            continue;
        if (action)
            action(Slashes(file.string()));
    }
    for (const auto& folder : folders)
        GetDirectoryFiles(folder.string(), action);
}

void FileManager::GetAllDirectory(const std::string& path, std::vector<std::string>& list) {
    std::vector<fs::path> folders;
    List(path, nullptr, &folders);
    for (const auto& folder : folders) {
        list.push_back(Slashes(folder.string()));
        GetAllDirectory(folder.string(), list);
    }
}

std::vector<std::string> FileManager::GetSubDirectory(const std::string& path) {
    std::vector<fs::path> files, folders;
    List(path, &files, &folders);
    std::vector<std::string> out;
    for (const auto& entry : files)
        out.push_back(Slashes(entry.string()));
    for (const auto& entry : folders)
        out.push_back(Slashes(entry.string()));
    return out;
}

void FileManager::CopyToDirectory(const std::string& res, const std::string& des,
                                  const std::function<void(float)>& action) {
    std::vector<std::string> files;
    // The whole list is gathered before the first copy: the total is then known for the progress,
    // and files created under des cannot join the walk.
    GetDirectoryFiles(res, [&](const std::string& file) { files.push_back(file); });
    const std::string root = Slashes(res);
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Cuts root and its separator: with res "a/b", "a/b/c/d.png" loses 4 characters and leaves
        // "c/d.png"; with "a/b/" the slash is already counted. An empty res yields no files, so
        // back() is not reached on an empty string.
        const fs::path target = fs::path(des) / files[i].substr(root.size() + (root.back() == '/' ? 0 : 1));
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        fs::copy_file(files[i], target, fs::copy_options::overwrite_existing, ec);
        if (ec)
            engine::Log::Error("cannot copy " + files[i] + ": " + ec.message());
        // Reported after a failed copy as well. Four files give 0, 0.25, 0.5 and 0.75; 1 is not
        // reached.
        if (action)
            action(static_cast<float>(i) / static_cast<float>(files.size()));
    }
}

void FileManager::DeleteDirectory(const std::string& path, const std::function<void(float)>& action) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
        if (action)
            action(1.0f);
        return;
    }
    std::vector<fs::path> files, folders;
    List(path, &files, &folders);
    // Only direct files drive the progress, so a folder holding nothing but subfolders makes no
    // report at all.
    for (std::size_t i = 0; i < files.size(); ++i) {
        fs::remove(files[i], ec);
        if (action)
            action(static_cast<float>(i) / static_cast<float>(files.size()));
    }
    for (const auto& folder : folders)
        fs::remove_all(folder, ec);
}
