// Unpacking password-protected archives one entry per step into a temporary folder.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/zip/ZipExtractor.h"
#include "platform/zip/ZipWriter.h"

#include "support/TempDir.h"

using platform::zip::ZipEncryption;
using platform::zip::ZipExtractor;
using platform::zip::ZipInput;
namespace fs = std::filesystem;

namespace {

// A temporary folder for one test.
class TempFolder : public testsupport::TempDir {
public:
    // The prefix only makes this suite's folders recognisable; creating and removing the folder is
    // left to the base class.
    TempFolder() : TempDir("h5-zip-") {}
};

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// A path that cannot be opened gives an empty string instead of an exception, so a missing file
// shows up as a content mismatch in the calling test.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The same seed gives the same bytes on every run, so a failure can be repeated. Random bytes
// hardly compress, which keeps an entry close to n bytes inside the archive; the damage test
// relies on that for its offsets.
std::string Noise(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string out(n, '\0');
    for (char& c : out)
        c = static_cast<char>(random());
    return out;
}

// Must return void, because ASSERT_TRUE leaves the function with a bare return. A failure here
// ends only this helper: the calling test is marked failed but runs on with no usable archive.
void MakeZip(const fs::path& path, const std::vector<ZipInput>& entries, const std::string& password,
             ZipEncryption encryption = ZipEncryption::Aes256) {
    std::string error;
    ASSERT_TRUE(platform::zip::WriteZip(path.string(), entries, password, &error, encryption)) << error;
}

}  // namespace

TEST(ZipExtractorTest, UnpacksOneEntryPerStepWithProgressReachingExactlyOne) {
    // Both encryptions must behave the same. The folder is created inside the loop, so files
    // unpacked in the first pass cannot satisfy the checks of the second.
    for (ZipEncryption encryption : {ZipEncryption::Aes256, ZipEncryption::TraditionalPkware}) {
        TempFolder dir;
        const fs::path zip = dir.Path() / "Assetbundle.zip";
        const std::string big = Noise(200000, 7);
        // Four entries, the folder "atlas/" being one of them, so it takes a step of its own and
        // counts in EntryCount().
        MakeZip(zip,
                {{"json", Bytes("bundle of tables")},
                 {"atlas/", {}},
                 {"atlas/common", Bytes(big)},
                 {"AssetBundle", Bytes("manifest")}},
                "908172", encryption);
        fs::create_directories(dir.Path() / "Res");
        // A stale file under the name of the first entry, to show that unpacking overwrites. The
        // temporary stream closes at the end of the statement, so the text is on disk before Open
        // runs.
        std::ofstream(dir.Path() / "Res/json") << "old";

        std::string error;
        auto extractor = ZipExtractor::Open(zip.string(), "908172", (dir.Path() / "Res").string(), &error);
        ASSERT_TRUE(extractor) << error;
        EXPECT_EQ(extractor->EntryCount(), 4u);
        std::vector<float> progress;
        ZipExtractor::StepResult result = ZipExtractor::StepResult::More;
        // Progress is sampled after the step that returns Done too. Four entries must therefore
        // give exactly four samples: the last entry's own step reports Done, with no extra step to
        // find the end.
        while (result == ZipExtractor::StepResult::More) {
            result = extractor->Step();
            progress.push_back(extractor->Progress());
        }
        ASSERT_EQ(result, ZipExtractor::StepResult::Done) << extractor->Error();
        ASSERT_EQ(progress.size(), 4u);
        // Equal neighbours are accepted, since a folder entry has no bytes and need not move the
        // progress.
        for (std::size_t i = 1; i < progress.size(); ++i)
            EXPECT_GE(progress[i], progress[i - 1]);
        // Sample 2 follows the 200000-byte entry, when only the 8-byte manifest is left. It must
        // still be under 1, and the last sample must be 1 exactly, so a caller may compare with 1
        // to detect the end.
        EXPECT_LT(progress[2], 1.0f);
        EXPECT_EQ(progress.back(), 1.0f);
        EXPECT_EQ(Read(dir.Path() / "Res/json"), "bundle of tables");  // replaced
        EXPECT_EQ(Read(dir.Path() / "Res/atlas/common"), big);
        EXPECT_EQ(Read(dir.Path() / "Res/AssetBundle"), "manifest");
        // Stepping after the end is allowed and keeps answering Done.
        EXPECT_EQ(extractor->Step(), ZipExtractor::StepResult::Done);
    }
}

TEST(ZipExtractorTest, AnEntryThatWouldLandOutsideTheFolderIsRefusedBeforeAnythingOfItIsWritten) {
    // Five ways out of the folder: a parent step, an absolute path, a climb that first goes down,
    // a drive prefix, and backslashes as separators.
    const char* hostile[] = {"../evil.txt", "/tmp/evil.txt", "a/../../evil.txt", "C:evil.txt",
                             "a\\..\\evil.txt"};
    for (const char* name : hostile) {
        TempFolder dir;
        const fs::path zip = dir.Path() / "bad.zip";
        // The bad name sits between two harmless entries, so one archive shows that the entry
        // before it is kept and the one after it is not unpacked.
        MakeZip(zip, {{"good.txt", Bytes("ok")}, {name, Bytes("evil")}, {"after.txt", Bytes("x")}}, "pw");
        // Two levels deep on purpose: from sub/Res, "../evil.txt" would land in sub and one more
        // climb in the temporary folder itself, both places the test can look at.
        const fs::path res = dir.Path() / "sub/Res";
        std::string error;
        auto extractor = ZipExtractor::Open(zip.string(), "pw", res.string(), &error);
        ASSERT_TRUE(extractor) << error;
        EXPECT_EQ(extractor->Step(), ZipExtractor::StepResult::More);
        // Open accepted the archive, so names are judged only when their entry's turn comes.
        EXPECT_EQ(extractor->Step(), ZipExtractor::StepResult::Failed) << name;
        EXPECT_NE(extractor->Error().find("refused"), std::string::npos) << extractor->Error();
        // A failure is final: another step must not skip the refused entry and carry on with
        // after.txt.
        EXPECT_EQ(extractor->Step(), ZipExtractor::StepResult::Failed);
        EXPECT_EQ(Read(res / "good.txt"), "ok");
        EXPECT_FALSE(fs::exists(res / "after.txt"));
        EXPECT_FALSE(fs::exists(dir.Path() / "sub/evil.txt"));
        EXPECT_FALSE(fs::exists(dir.Path() / "evil.txt"));
        EXPECT_FALSE(fs::exists("/tmp/evil.txt"));
    }
}

TEST(ZipExtractorTest, WrongPasswordDamageAndNonArchivesFailWithAReason) {
    TempFolder dir;
    const fs::path zip = dir.Path() / "a.zip";
    MakeZip(zip, {{"a.bin", Bytes(Noise(100000, 3))}}, "908172");

    std::string error;
    // Open succeeds even with the wrong password; the mismatch surfaces only on extraction.
    auto wrong = ZipExtractor::Open(zip.string(), "111111", (dir.Path() / "out1").string(), &error);
    ASSERT_TRUE(wrong) << error;
    EXPECT_FALSE(wrong->ExtractAll());
    EXPECT_EQ(wrong->Error().find("111111"), std::string::npos) << "the password is never in an error";
    // Neither the final name nor the ".part" name may be left behind by a failed entry.
    EXPECT_FALSE(fs::exists(dir.Path() / "out1/a.bin"));
    EXPECT_FALSE(fs::exists(dir.Path() / "out1/a.bin.part"));

    const fs::path plain = dir.Path() / "plain.zip";
    MakeZip(plain, {{"a.bin", Bytes(Noise(100000, 3))}}, "");
    std::string bytes = Read(plain);
    // XOR with a non-zero mask changes every byte it touches. The archive holds about 100000 bytes
    // of noise, so offsets 200 to 299 exist.
    for (std::size_t i = 200; i < 300; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);  // inside the compressed data
    std::ofstream(dir.Path() / "damaged.zip", std::ios::binary) << bytes;
    auto damaged =
        ZipExtractor::Open((dir.Path() / "damaged.zip").string(), "", (dir.Path() / "out2").string(), &error);
    ASSERT_TRUE(damaged) << error;
    EXPECT_FALSE(damaged->ExtractAll());
    EXPECT_FALSE(damaged->Error().empty());
    EXPECT_FALSE(fs::exists(dir.Path() / "out2/a.bin"));

    std::ofstream(dir.Path() / "text.zip") << "not an archive";
    // Unlike a wrong password or damaged data, a file that is no archive is rejected by Open
    // itself, with the reason in error.
    EXPECT_FALSE(ZipExtractor::Open((dir.Path() / "text.zip").string(), "", dir.Path().string(), &error));
    EXPECT_FALSE(error.empty());
    // Only the result is checked here, because error still holds the text of the call before.
    EXPECT_FALSE(ZipExtractor::Open((dir.Path() / "missing.zip").string(), "", dir.Path().string(), &error));
}

TEST(ZipExtractorTest, AnEmptyArchiveIsDoneAtOnceAndLimitsBoundEntries) {
    TempFolder dir;
    const fs::path empty = dir.Path() / "empty.zip";
    MakeZip(empty, {}, "pw");
    std::string error;
    auto extractor = ZipExtractor::Open(empty.string(), "pw", dir.Path().string(), &error);
    ASSERT_TRUE(extractor) << error;
    // With no entries the very first step is Done, and progress reads 1 although there is nothing
    // to measure it against.
    EXPECT_EQ(extractor->Step(), ZipExtractor::StepResult::Done);
    EXPECT_EQ(extractor->Progress(), 1.0f);
    const fs::path big = dir.Path() / "big.zip";
    MakeZip(big, {{"a", Bytes(std::string(5000, 'a'))}}, "");
    platform::zip::ZipLimits limits;
    // The entry unpacks to 5000 bytes against a limit of 1000. Open still succeeds; the size limit
    // stops the extraction.
    limits.MaxEntryBytes = 1000;
    auto limited = ZipExtractor::Open(big.string(), "", (dir.Path() / "out").string(), &error, limits);
    ASSERT_TRUE(limited) << error;
    EXPECT_FALSE(limited->ExtractAll());
    EXPECT_NE(limited->Error().find("larger than allowed"), std::string::npos);
    // Resetting drops the byte limit, so the refusal below can come only from the entry count: one
    // entry against a maximum of 0, rejected already by Open.
    limits = {};
    limits.MaxEntries = 0;
    EXPECT_FALSE(ZipExtractor::Open(big.string(), "", dir.Path().string(), &error, limits));
}
