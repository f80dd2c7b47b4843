/*
 * Tests the archive layer beneath the bundles: which entry names are accepted, how entries are
 * read from a file or from memory, and how damaged input is refused. The zips are made with
 * WriteZip, which also writes names that the reader must reject. Opening checks the whole archive,
 * and Read then returns either an entry's exact bytes or nothing.
 */
#include <gtest/gtest.h>

#include "engine/assets/BundleArchive.h"
#include "engine/assets/BundleTestSupport.h"

#include "bundler/BundleWriter.h"

namespace {

using testsupport::TempDir;

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(BundleArchiveTest, EntryNamesAreChecked) {
    struct Case {
        const char* name;
        bool safe;
    };
    // Accepted names are relative paths with forward slashes. Empty, "." and ".." segments are
    // refused, as are backslashes, drive colons and control characters including 0x7f. Dots inside
    // a segment and UTF-8 bytes are fine.
    const Case cases[] = {
        {"index.json", true}, {"assets/a.png", true}, {"a.b/c", true},   {"", false},
        {"../evil", false},   {"a/../b", false},      {"/etc/x", false}, {"a\\b", false},
        {"C:evil", false},    {"a//b", false},        {"./a", false},    {"a/", false},
        {"a\tb", false},      {"a\nb", false},        {"a\x7f", false},  {"\xe4\xb8\xad.png", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::IsSafeEntryName(c.name), c.safe) << c.name;
    }
}

TEST(BundleArchiveTest, ReadsEntriesFromFileAndMemory) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(bundler::WriteZip(
        dir / "b", {{"a.txt", Bytes("alpha")}, {"sub/b.bin", Bytes(std::string(5000, 'x'))}}, &error))
        << error;

    auto fromFile = engine::BundleArchive::OpenFile(dir / "b", &error);
    ASSERT_TRUE(fromFile) << error;
    EXPECT_EQ(fromFile->EntryNames(), (std::vector<std::string>{"a.txt", "sub/b.bin"}));
    EXPECT_EQ(fromFile->Read("a.txt", &error), Bytes("alpha"));
    EXPECT_EQ(fromFile->Read("sub/b.bin", &error)->size(), 5000u);
    EXPECT_FALSE(fromFile->Read("missing", &error));

    auto bytes = engine::ReadWholeFile(dir / "b", 1 << 20, &error);
    // The buffer is moved into the archive, so "bytes" must not be used after this line.
    auto fromMemory = engine::BundleArchive::OpenMemory(std::move(*bytes), &error);
    ASSERT_TRUE(fromMemory) << error;
    EXPECT_EQ(fromMemory->Read("a.txt", &error), Bytes("alpha"));
}

TEST(BundleArchiveTest, RefusesUnsafeNamesAndDamagedFiles) {
    TempDir dir;
    std::string error;
    for (const char* bad : {"../up.txt", "/abs.txt", "back\\slash.txt"}) {
        // A single bad name spoils the whole archive, even though "ok.txt" beside it is fine.
        ASSERT_TRUE(bundler::WriteZip(dir / "bad", {{"ok.txt", Bytes("x")}, {bad, Bytes("y")}}, &error))
            << error;
        // Cleared so that the search below sees the message from this pass and not one from the
        // pass before.
        error.clear();
        EXPECT_FALSE(engine::BundleArchive::OpenFile(dir / "bad", &error)) << bad;
        EXPECT_NE(error.find("refused"), std::string::npos) << error;
    }

    EXPECT_FALSE(engine::BundleArchive::OpenMemory({}, &error));
    EXPECT_FALSE(engine::BundleArchive::OpenMemory(Bytes("not a zip at all"), &error));
    EXPECT_FALSE(engine::BundleArchive::OpenFile(dir / "missing", &error));

    // A flipped byte in stored data: the open or the read fails, nothing wrong is handed out.
    ASSERT_TRUE(bundler::WriteZip(dir / "good", {{"a.txt", Bytes(std::string(2000, 'q'))}}, &error));
    auto bytes = *engine::ReadWholeFile(dir / "good", 1 << 20, &error);
    for (std::size_t at = 40; at < 60; ++at) {
        // Works on a new copy each time, so exactly one byte is wrong per pass. XOR with a nonzero
        // value guarantees that the byte really changes.
        auto damaged = bytes;
        damaged[at] ^= 0x5a;
        auto archive = engine::BundleArchive::OpenMemory(damaged, &error);
        if (archive) {
            auto read = archive->Read("a.txt", &error);
            // Both outcomes are allowed, no data or the original 2000 bytes. Only altered data is
            // a failure.
            EXPECT_TRUE(!read || *read == Bytes(std::string(2000, 'q'))) << "byte " << at;
        }
    }
    // Truncated files never open.
    for (std::size_t keep : {std::size_t(10), bytes.size() / 2, bytes.size() - 1}) {
        // A zip is found through the record at its very end, so losing even the last byte must be
        // enough to refuse it.
        EXPECT_FALSE(engine::BundleArchive::OpenMemory({bytes.begin(), bytes.begin() + keep}, &error))
            << keep;
    }
}

}  // namespace
