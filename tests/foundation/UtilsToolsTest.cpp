// The general tools among the shared helpers: the serialising deep copy, the text digests, the
// fixed-point conversions, and the folder and numbered-file helpers over real files.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "foundation/FileUtils.h"
#include "foundation/FixedPoint.h"
#include "foundation/Utils.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// A loadout with nested containers and a cache its serialisation leaves out.
struct Loadout {
    std::string name;
    std::vector<std::vector<int>> slots;
    std::map<std::string, double> stats;
    int cache = 0;  // not serialised
};
// The JSON library finds this function and from_json by argument-dependent lookup, so both must
// stay in the namespace of Loadout. A key added here needs its line in from_json, or Clone drops
// the value silently.
void to_json(nlohmann::json& json, const Loadout& loadout) {
    json = {{"name", loadout.name}, {"slots", loadout.slots}, {"stats", loadout.stats}};
}
// at() throws when a key is missing, so a key that to_json stops writing makes the copy fail
// instead of leaving a default. Nothing here touches cache, which therefore keeps its initialiser
// 0.
void from_json(const nlohmann::json& json, Loadout& loadout) {
    json.at("name").get_to(loadout.name);
    json.at("slots").get_to(loadout.slots);
    json.at("stats").get_to(loadout.stats);
}

// A raw pointer member with no to_json or from_json beside it gives the JSON library no way to
// convert the type, which is what the negated assertion below relies on.
struct Unwritable {
    int* where = nullptr;
};

// These are checked while compiling, so a break shows as a build error and not as a failed test.
static_assert(Serialisable<Loadout>);
static_assert(Serialisable<std::vector<std::map<std::string, std::int64_t>>>);
static_assert(!Serialisable<Unwritable>, "a type the JSON library cannot write is refused at compile time");

TEST(UtilsClone, TheCopyIsDeepExactAndHoldsWhatTheSerialisationWrites) {
    // The values are picked to expose loss: 0.1 has no finite binary form, 1e-300 and -1.5e300 lie
    // near the ends of the double range, the name is not ASCII, and the cache is 42 so that a 0 in
    // the copy cannot come from the original.
    Loadout original{"皮肤 A", {{1, 2}, {3}}, {{"speed", 0.1}, {"tiny", 1e-300}, {"big", -1.5e300}}, 42};
    const Loadout copy = Utils::Clone(original);
    EXPECT_EQ(copy.name, original.name);
    EXPECT_EQ(copy.slots, original.slots);
    EXPECT_EQ(copy.stats, original.stats) << "doubles come back bit for bit";
    EXPECT_EQ(copy.cache, 0) << "what to_json leaves out is not copied";

    // Changing the original after the copy shows whether the two share storage. The checks that
    // follow compare with literals, because the original no longer holds the old values.
    original.slots[0].push_back(9);
    original.stats["speed"] = 2.0;
    original.name = "changed";
    EXPECT_EQ(copy.slots, (std::vector<std::vector<int>>{{1, 2}, {3}}));
    EXPECT_EQ(copy.stats.at("speed"), 0.1);
    EXPECT_EQ(copy.name, "皮肤 A");

    // The 64-bit extremes need more than the 53 bits of precision a double has, so a copy that
    // passed integers through doubles would fail here.
    const std::vector<std::int64_t> ids{std::numeric_limits<std::int64_t>::min(), 0,
                                        std::numeric_limits<std::int64_t>::max()};
    EXPECT_EQ(Utils::Clone(ids), ids);
}

TEST(UtilsDigests, LowerCaseHexOfTheUtf8Bytes) {
    struct Case {
        std::string text;
        std::string md5;
        std::string sha1;
    };
    // The digests are taken over bytes: "玩家123" counts as 3 + 3 + 3 = 9 UTF-8 bytes. The text with
    // an embedded NUL is built with an explicit length of 3, since from the bare literal the
    // string would stop at "a", and it shows that hashing does not end at the NUL.
    const std::vector<Case> cases = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"玩家123", "cd1086231388963cc58fc70b18882626", "d3d037d1054f5473f4b2a030a2dd1d35b79fb2a2"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6",
         "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
        {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b",
         "4a3dec2d1f8245280855c42db0ee4239f917fdb8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utils::GetMD5Str(c.text), c.md5);
        EXPECT_EQ(Utils::SHA1Encrypt(c.text), c.sha1);
    }
}

TEST(UtilsFixedPoint, DoublesBecomeHashCodesAndRawValuesBecomeDoubles) {
    // The raw value is the number times 2^32, cut towards zero, and the hash is its low 32 bits
    // XORed with its high 32 bits. For 3.25 the high half is 3 and the low half is 2^30, so the
    // hash is 3 ^ (1 << 30). For -0.5 the raw bits are 0xFFFFFFFF80000000, which gives 0x7FFFFFFF.
    struct ToHash {
        double value;
        std::int64_t raw;
        std::int32_t hash;
    };
    // Values too large for the format clamp to these limits instead of wrapping. Different numbers
    // can share a hash: 0.5, 1e30 and -1e30 all give 0x80000000.
    const std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const std::vector<ToHash> toHash = {
        {0.0, 0, 0},
        {1.0, FixedPoint::kOne, 1},
        {0.5, std::int64_t{1} << 31, std::numeric_limits<std::int32_t>::min()},
        {-1.0, -FixedPoint::kOne, -1},
        {3.25, 3 * FixedPoint::kOne + (std::int64_t{1} << 30), 3 ^ (1 << 30)},
        {-0.5, -(std::int64_t{1} << 31), static_cast<std::int32_t>(0x80000000u ^ 0xFFFFFFFFu)},
        {1e-12, 0, 0},  // below the step: dropped towards zero
        {-1e-12, 0, 0},
        {std::nan(""), 0, 0},
        {1e30, kMax, static_cast<std::int32_t>(0xFFFFFFFFu ^ 0x7FFFFFFFu)},
        {-1e30, kMin, static_cast<std::int32_t>(0x00000000u ^ 0x80000000u)},
    };
    for (const ToHash& c : toHash) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FixedPoint::FromDouble(c.value).RawValue(), c.raw);
        EXPECT_EQ(Utils::Double2FixedPoint(c.value), c.hash);
    }

    struct ToDouble {
        std::int64_t raw;
        double value;
    };
    // The way back divides the signed raw value by 2^32, so -1 becomes -2^-32 and the lowest raw
    // value becomes -2^31. Each expected value is exactly representable as a double, which is why
    // plain equality is enough.
    const std::vector<ToDouble> toDouble = {
        {0, 0.0},
        {FixedPoint::kOne, 1.0},
        {std::int64_t{1} << 31, 0.5},
        {1, std::ldexp(1.0, -32)},
        {-FixedPoint::kOne, -1.0},
        {-1, -std::ldexp(1.0, -32)},
        {kMin, -2147483648.0},
        {100 * FixedPoint::kOne + (FixedPoint::kOne >> 2), 100.25},
    };
    for (const ToDouble& c : toDouble) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(Utils::FixedPoint2Float(c.raw), c.value);
    }
    // The fraction 0.0625 is 2^-4, a whole number of 2^-32 steps, so nothing is cut off on the way
    // in.
    EXPECT_EQ(FixedPoint::FromDouble(-1234.0625).ToDouble(), -1234.0625) << "representable values round-trip";
}

// An ofstream does not create folders, so the parents come first. The stream is a temporary that
// closes at the end of its statement, so the byte is on the file before the caller goes on.
void Touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

TEST(FileUtilsFolders, DeleteDirectoryEmptiesTheTreeReportsPerFolderAndKeepsOrDropsTheRoot) {
    // Both modes start from a newly built tree, as the deletion uses up the one before it.
    for (const bool dself : {false, true}) {
        SCOPED_TRACE(dself);
        testsupport::TempDir temp("file-utils-");
        const fs::path root = temp.Path() / "Res";
        Touch(root / "a.txt");
        Touch(root / "b.txt");
        Touch(root / "sub/c.txt");
        Touch(root / "sub/deeper/d.txt");
        fs::create_directories(root / "empty");
        Touch(temp.Path() / "outside/keep.txt");
        // The link sits inside the tree but points outside it, so a deletion that followed it
        // would remove keep.txt.
        fs::create_directory_symlink(temp.Path() / "outside", root / "link");

        std::vector<float> reports;
        // Each report is the share of a folder's own files handled before the current one, so Res
        // gives 0/3, 1/3 and 2/3, and each subfolder starts again at 0/1. The folder "empty" has
        // no files and adds no report.
        EXPECT_TRUE(FileUtils::DeleteDirectory(root.string(), dself, [&](float f) { reports.push_back(f); }));
        // Res: a, b, link (3 entries that are not folders), then sub: c, then sub/deeper: d.
        EXPECT_EQ(reports, (std::vector<float>{0.0f, 1.0f / 3, 2.0f / 3, 0.0f, 0.0f}));
        EXPECT_EQ(fs::exists(root), !dself);
        if (!dself) {
            EXPECT_TRUE(fs::is_empty(root));
        }
        EXPECT_TRUE(fs::exists(temp.Path() / "outside/keep.txt")) << "a link's target is not followed";
    }
    testsupport::TempDir temp("file-utils-");
    int calls = 0;
    // A missing folder returns false without a single progress call, even when the root itself is
    // to be dropped.
    EXPECT_FALSE(
        FileUtils::DeleteDirectory((temp.Path() / "missing").string(), true, [&](float) { ++calls; }));
    EXPECT_EQ(calls, 0);
    Touch(temp.Path() / "plain.txt");
    EXPECT_FALSE(FileUtils::DeleteDirectory((temp.Path() / "plain.txt").string(), true));
    EXPECT_TRUE(fs::exists(temp.Path() / "plain.txt")) << "a file given as the folder is left alone";
}

TEST(FileUtilsFolders, IsDicExistMakesAMissingFolderWithItsParents) {
    testsupport::TempDir temp("file-utils-");
    const fs::path nested = temp.Path() / "a/b/c";
    // Despite its name the call creates what is missing, and true means that the folder is there
    // afterwards.
    EXPECT_TRUE(FileUtils::IsDicExist(nested.string()));
    EXPECT_TRUE(fs::is_directory(nested));
    Touch(nested / "kept.txt");
    EXPECT_TRUE(FileUtils::IsDicExist(nested.string()));
    EXPECT_TRUE(fs::exists(nested / "kept.txt")) << "an existing folder is left as it is";
    Touch(temp.Path() / "file");
    EXPECT_FALSE(FileUtils::IsDicExist((temp.Path() / "file").string())) << "a file is in the way";
}

TEST(FileUtilsFolders, IsFileExistGivesTheFirstFreeNumberedName) {
    struct Case {
        std::vector<std::string> present;
        std::int32_t expected;
    };
    // The result is 0 when skin.asset is free, otherwise the lowest n from 1 up for which
    // skin_n.asset is free. A gap is therefore filled: with skin.asset and skin_2.asset present
    // the answer is 1. The numbered files do not matter while the plain name is free.
    const std::vector<Case> cases = {
        {{}, 0},
        {{"skin_1.asset"}, 0},
        {{"skin.asset"}, 1},
        {{"skin.asset", "skin_1.asset"}, 2},
        {{"skin.asset", "skin_2.asset"}, 1},
        {{"skin.asset", "skin_1.asset", "skin_2.asset", "skin_3.asset"}, 4},
    };
    for (const Case& c : cases) {
        testsupport::TempDir temp("file-utils-");
        for (const std::string& name : c.present)
            Touch(temp.Path() / name);
        // The path is passed without an extension; the helper adds ".asset" itself.
        EXPECT_EQ(FileUtils::IsFileExist((temp.Path() / "skin").string()), c.expected) << c.present.size();
    }
}

}  // namespace
