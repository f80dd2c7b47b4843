// The update's files: reading, writing and moving them, the checksum list and the version file.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/assets/BundleTestSupport.h"

#include "foundation/FileManager.h"
#include "foundation/MD5Utils.h"

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
namespace fs = std::filesystem;

// Each input file is written byte by byte, and the expected result is the same text in UTF-8 with
// the mark removed, whichever encoding the file used.
TEST(FileManagerTest, ReadsTextWhateverItsByteOrderMarkAndReportsAMissingFile) {
    TempDir dir;
    WriteFile(dir.Path() / "plain", "{\"Version\":1.2}");
    WriteFile(dir.Path() / "utf8bom", "\xEF\xBB\xBF中文");
    // The length 6 is passed because the literal holds a zero byte, where a string built from the
    // bare literal would end. After the mark FF FE the low byte comes first, so 2D 4E is U+4E2D
    // (中) and 41 00 is U+0041 (A).
    WriteFile(dir.Path() / "utf16le", std::string("\xFF\xFE\x2D\x4E\x41\x00", 6));
    // The same two characters with the high byte first. Here the zero byte precedes 41, so without
    // the length both it and the A would be lost.
    WriteFile(dir.Path() / "utf16be", std::string("\xFE\xFF\x4E\x2D\x00\x41", 6));
    EXPECT_EQ(FileManager::ReadFile(dir / "plain"), "{\"Version\":1.2}");
    EXPECT_EQ(FileManager::ReadFile(dir / "utf8bom"), "中文");
    EXPECT_EQ(FileManager::ReadFile(dir / "utf16le"), "中A");
    EXPECT_EQ(FileManager::ReadFile(dir / "utf16be"), "中A");
    std::string why;
    // A failed read gives an empty result rather than empty text, and the reason goes to the
    // optional second argument, which the calls above leave out.
    EXPECT_FALSE(FileManager::ReadFile(dir / "missing", &why));
    EXPECT_EQ(why, "the file is missing");
}

TEST(FileManagerTest, SaveWritesWithoutMarkAndMoveReplacesTheTarget) {
    TempDir dir;
    // The folder "sub" does not exist yet, so SaveFile has to create the parent folder itself.
    ASSERT_TRUE(FileManager::SaveFile(dir / "sub/a.json", "中"));
    EXPECT_EQ(ReadFile(dir.Path() / "sub/a.json"), "中");
    ASSERT_TRUE(FileManager::SaveFile(dir / "sub/a.json", "new"));
    EXPECT_EQ(ReadFile(dir.Path() / "sub/a.json"), "new");
    // After a successful save no ".tmp" file may remain beside the target, where a later folder
    // walk could pick it up.
    EXPECT_FALSE(fs::exists(dir.Path() / "sub/a.json.tmp"));

    WriteFile(dir.Path() / "Download/MD5File.json", "staged");
    WriteFile(dir.Path() / "Res/MD5File.json", "live");
    // The target already holds "live", so the move must replace an existing file and not stop at
    // it.
    ASSERT_TRUE(FileManager::MoveFile(dir / "Download/MD5File.json", dir / "Res/MD5File.json"));
    EXPECT_EQ(ReadFile(dir.Path() / "Res/MD5File.json"), "staged");
    EXPECT_FALSE(fs::exists(dir.Path() / "Download/MD5File.json"));
    std::string why;
    // The first move took the source away, so this one fails. It must fail before touching the
    // target, which still reads "staged" afterwards.
    EXPECT_FALSE(FileManager::MoveFile(dir / "Download/MD5File.json", dir / "Res/MD5File.json", &why));
    EXPECT_EQ(ReadFile(dir.Path() / "Res/MD5File.json"), "staged");
}

TEST(FileManagerTest, FolderWalksListFilesFirstThenSubfoldersInNameOrder) {
    TempDir dir;
    // Each file holds its own relative path as content, so the copy check below can tell that the
    // right file landed in the right place. The files are created out of name order, and
    // "a.txt.meta" must not show up in either list.
    for (const char* file : {"b.txt", "a.txt", "a.txt.meta", "sub/c.txt", "sub/deep/d.txt", "z/e.txt"})
        WriteFile(dir.Path() / file, file);
    std::vector<std::string> seen;
    FileManager::GetDirectoryFiles(dir.Path().string(), [&](const std::string& path) {
        // The extra 1 drops the separator after the root, which turns a full path into
        // "sub/c.txt".
        seen.push_back(path.substr(dir.Path().string().size() + 1));
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"a.txt", "b.txt", "sub/c.txt", "sub/deep/d.txt", "z/e.txt"}));

    std::vector<std::string> listed;
    // The last argument is put in front of each path relative to the walked folder, so "sub/c.txt"
    // is listed as "Assets/sub/c.txt".
    AssetsManager::GetAllAssetsPath(dir.Path().string(), listed, "Assets/");
    EXPECT_EQ(listed, (std::vector<std::string>{"Assets/a.txt", "Assets/b.txt", "Assets/sub/c.txt",
                                                "Assets/sub/deep/d.txt", "Assets/z/e.txt"}));

    TempDir copy;
    FileManager::CopyToDirectory(dir.Path().string(), copy.Path().string());
    EXPECT_EQ(ReadFile(copy.Path() / "sub/deep/d.txt"), "sub/deep/d.txt");
    // Deleting empties the folder, nested subfolders included, but keeps the folder itself.
    FileManager::DeleteDirectory(copy.Path().string());
    EXPECT_TRUE(fs::exists(copy.Path()));
    EXPECT_TRUE(fs::is_empty(copy.Path()));
}

TEST(MD5UtilsTest, WritesTheCompactListSkippingListsAndMetaFiles) {
    // The digest text is 16 upper-case hex pairs joined by dashes. The value is the well-known MD5
    // of "abc", which the zip below reuses as its content.
    EXPECT_EQ(MD5Utils::Md5Text(std::vector<std::uint8_t>{'a', 'b', 'c'}),
              "90-01-50-98-3C-D2-4F-B0-D6-96-3F-7D-28-E1-7F-72");
    TempDir dir;
    WriteFile(dir.Path() / "Assetbundle.zip", "abc");
    // The skipped names are matched on more than the file's own ending: "x.json/inside.bin" ends
    // in .bin, yet is left out because a folder in its path carries .json.
    for (const char* skipped :
         {"a.json", "b.manifest", "c.png.meta", "x.json/inside.bin", "VersionFile.json"})
        WriteFile(dir.Path() / skipped, "skip");
    // An empty file is still listed, with the MD5 of empty input.
    WriteFile(dir.Path() / "sub/d.bin", "");
    ASSERT_TRUE(MD5Utils::CreatMD5Json(dir.Path().string(), dir.Path().string()));
    // The whole file is compared, so a space, a line break or another field order would fail. The
    // two raw strings join into one line.
    EXPECT_EQ(ReadFile(dir.Path() / "MD5File.json"),
              R"([{"name":"Assetbundle.zip","md5":"90-01-50-98-3C-D2-4F-B0-D6-96-3F-7D-28-E1-7F-72"},)"
              R"({"name":"sub/d.bin","md5":"D4-1D-8C-D9-8F-00-B2-04-E9-80-09-98-EC-F8-42-7E"}])");
    auto list = MD5Utils::ReadMD5Json(dir / "MD5File.json");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->names, (std::vector<std::string>{"Assetbundle.zip", "sub/d.bin"}));
}

TEST(FileManagerTest, FolderListsAndTheProgressReportsOfCopyAndDelete) {
    TempDir dir;
    for (const char* file : {"b.txt", "a.txt", "sub/c.txt", "sub/deep/d.txt", "z/e.txt"})
        WriteFile(dir.Path() / file, file);
    const std::string root = dir.Path().string() + "/";
    std::vector<std::string> folders;
    FileManager::GetAllDirectory(dir.Path().string(), folders);
    // The listing is recursive and puts a parent before its children, so "sub" precedes
    // "sub/deep". Paths keep the root in front.
    EXPECT_EQ(folders, (std::vector<std::string>{root + "sub", root + "sub/deep", root + "z"}));
    // Unlike GetAllDirectory this stays at one level and includes files, so "sub/deep" is absent.
    EXPECT_EQ(FileManager::GetSubDirectory(dir.Path().string()),
              (std::vector<std::string>{root + "a.txt", root + "b.txt", root + "sub", root + "z"}));
    EXPECT_TRUE(FileManager::GetSubDirectory(dir / "missing").empty());

    TempDir copy;
    std::vector<float> copied;
    FileManager::CopyToDirectory(dir.Path().string(), copy.Path().string(),
                                 [&](float f) { copied.push_back(f); });
    // Five files give index / 5 for each, from 0/5 to 4/5. The reports therefore stop at 0.8, and
    // a caller must not wait for 1.
    EXPECT_EQ(copied, (std::vector<float>{0.0f, 0.2f, 0.4f, 0.6f, 0.8f}));
    std::vector<float> deleted;
    FileManager::DeleteDirectory(copy.Path().string(), [&](float f) { deleted.push_back(f); });
    // Progress counts the two files at the top, a.txt and b.txt, giving 0/2 and 1/2. Files in
    // subfolders are deleted without a report.
    EXPECT_EQ(deleted, (std::vector<float>{0.0f, 0.5f})) << "the files directly in the folder";
    std::vector<float> missing;
    FileManager::DeleteDirectory(copy / "missing", [&](float f) { missing.push_back(f); });
    // A missing folder gives a single report of 1, so a progress display still completes.
    EXPECT_EQ(missing, std::vector<float>{1.0f});
}

TEST(MD5UtilsTest, TheWalkUsesTheGivenComputerAndReportsPerFolder) {
    TempDir dir;
    WriteFile(dir.Path() / "a.bin", "1");
    WriteFile(dir.Path() / "b.bin", "22");
    WriteFile(dir.Path() / "c.json", "skipped");
    WriteFile(dir.Path() / "sub/unreadable.bin", "x");
    WriteFile(dir.Path() / "sub/d.bin", "333");
    const MD5Utils::MD5Generator bySize = [](const std::string& path) -> std::optional<std::string> {
        if (path.find("unreadable") != std::string::npos)
            return std::nullopt;
        return "size-" + std::to_string(fs::file_size(path));
    };
    MD5Dic list;
    std::vector<float> reports;
    MD5Utils::GenerateMD5(bySize, list, dir.Path().string(), dir.Path().string(),
                          [&](float f) { reports.push_back(f); });
    // The unreadable file is left out of the list without ending the walk, so sub/d.bin is still
    // there.
    EXPECT_EQ(list.names, (std::vector<std::string>{"a.bin", "b.bin", "sub/d.bin"}));
    EXPECT_EQ(*list.Md5Of("b.bin"), "size-2");
    EXPECT_EQ(*list.Md5Of("sub/d.bin"), "size-3");
    // The root holds a.bin, b.bin and c.json, giving 0/3, 1/3 and 2/3. Then "sub" starts again at
    // zero with its two files, giving 0/2 and 1/2.
    EXPECT_EQ(reports, (std::vector<float>{0.0f, 1.0f / 3, 2.0f / 3, 0.0f, 0.5f}))
        << "by index within each folder, skipped files included";
}

TEST(MD5UtilsTest, TheReaderRefusesRepeatedAndUnsafeNamesAndBadShapes) {
    struct Case {
        const char* json;
        const char* why;  // empty: accepted
    };
    // Unknown fields are ignored and an empty array is a valid list. Inside the raw strings the
    // backslashes belong to JSON: the name a\\b.zip holds one backslash and a\nb holds a line
    // break.
    const Case cases[] = {
        {R"([{"name":"a.zip","md5":"X","extra":1}])", ""},
        {R"([])", ""},
        {R"([{"name":"a.zip","md5":"X"},{"name":"a.zip","md5":"Y"}])", "twice"},
        {R"([{"name":"../a.zip","md5":"X"}])", "unsafe"},
        {R"([{"name":"/etc/passwd","md5":"X"}])", "unsafe"},
        {R"([{"name":"a\\b.zip","md5":"X"}])", "unsafe"},
        {R"([{"name":"a\nb","md5":"X"}])", "unsafe"},
        {R"([{"name":"C:a","md5":"X"}])", "unsafe"},
        {R"([{"name":"a.zip"}])", "lacks"},
        {R"({"name":"a.zip","md5":"X"})", "not a JSON array"},
        {R"([{"name":"a.zip","md5":"X"})", "not a JSON array"},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto list = MD5Utils::ParseMD5Json(c.json, &why);
        if (std::string(c.why).empty()) {
            EXPECT_TRUE(list) << c.json << ": " << why;
        } else {
            EXPECT_FALSE(list) << c.json;
            EXPECT_NE(why.find(c.why), std::string::npos) << c.json << ": " << why;
        }
    }
}

TEST(MD5UtilsTest, TheDownloadListHoldsNewAndChangedNamesInServerOrder) {
    // "gone" exists in the live list alone, so it must never appear in a download list.
    const auto live = *MD5Utils::ParseMD5Json(
        R"([{"name":"a","md5":"AA"},{"name":"gone","md5":"GG"},{"name":"b","md5":"BB"}])");
    struct Case {
        const char* staging;
        std::vector<std::string> expected;
    };
    // In the second case b and a match their live digests despite the new order, so just "new"
    // remains. In the third, "aa" differs from "AA" because the list compares digests exactly.
    const Case cases[] = {
        {R"([{"name":"a","md5":"AA"},{"name":"b","md5":"BB"}])", {}},
        {R"([{"name":"b","md5":"BB"},{"name":"new","md5":"NN"},{"name":"a","md5":"AA"}])", {"new"}},
        {R"([{"name":"a","md5":"aa"},{"name":"b","md5":"B2"}])", {"a", "b"}},  // case counts as a change
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MD5Utils::GetDownloadList(*MD5Utils::ParseMD5Json(c.staging), live), c.expected)
            << c.staging;
    }
    // SameDigest ignores letter case, in contrast to the exact comparison in GetDownloadList.
    EXPECT_TRUE(MD5Utils::SameDigest("ab-CD", "AB-cd"));
    EXPECT_FALSE(MD5Utils::SameDigest("AB-CD", "AB-CE"));
}

TEST(VersionFileTest, ANewerVersionIsStrictlyGreaterAsANumber) {
    TempDir dir;
    struct Case {
        const char* server;
        const char* live;
        std::optional<bool> newer;
    };
    // Versions compare as numbers, so 1.10 equals 1.1 and is not newer than 1.9. A missing field,
    // a quoted number, broken JSON or an array gives no answer, which differs from false.
    const Case cases[] = {
        {R"({"Version": 1.2})", R"({"Version": 1.2})", false},
        {R"({"Version": 1.3})", R"({"Version": 1.2})", true},
        {R"({"Version": 1.10})", R"({"Version": 1.9})", false},
        {R"({"Version": 1.0})", R"({"Version": 2})", false},
        {R"({"Other": 1.0})", R"({"Version": 1})", std::nullopt},
        {R"({"Version": "1.5"})", R"({"Version": 1})", std::nullopt},
        {R"(not json)", R"({"Version": 1})", std::nullopt},
        {R"({"Version": 2})", R"([])", std::nullopt},
    };
    for (const Case& c : cases) {
        WriteFile(dir.Path() / "Download/VersionFile.json", c.server);
        WriteFile(dir.Path() / "Res/VersionFile.json", c.live);
        std::string why;
        EXPECT_EQ(VersionFile::IsNewer(dir / "Download/VersionFile.json", dir / "Res/VersionFile.json", &why),
                  c.newer)
            << c.server << " / " << c.live << ": " << why;
    }
    // This checks that the optional is empty, meaning no answer. An answer of "not newer" would
    // count as true here.
    EXPECT_FALSE(VersionFile::IsNewer(dir / "none.json", dir / "Res/VersionFile.json"));
    EXPECT_EQ(VersionFile::ParseVersion(VersionFile::ToJson("1.5")), 1.5f);
}
