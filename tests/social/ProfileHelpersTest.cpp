// The screen helpers shared by the profile, social and rank screens: the typed-text checks, the
// find field's id, the portrait path, the three star rows and the star row filling that drops stale
// arrivals.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/WordCheck.h"
#include "social/DanTier.h"
#include "social/ProfileHelpers.h"
#include "ui/ScreenTestSupport.h"

namespace {

// Checks the small functions behind the profile, social and rank screens, mostly as tables of
// input and expected result where each row sits on one side of a limit. The text checks need a
// word list, which their fixture sets before each test. The star row tests need a canvas and the
// holding loader instead, because FillStarRow asks for one load per star and the stars may arrive
// after the row was refilled or destroyed. An ArrivalToken shared between fills is what lets late
// stars be told from current ones.
std::string Repeat(const std::string& unit, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += unit;
    return out;
}

class ProfileHelpersText : public ::testing::Test {
protected:
    // Two forbidden words, separated by a comma. The checker is shared by the process, so the list
    // is set again for each test.
    void SetUp() override { WordCheck::GetInstance().SetWordFile(std::string("badword,坏词")); }
};

TEST_F(ProfileHelpersText, NicknameTable) {
    struct Case {
        std::string name;
        TextCheck expected;
    };
    // Limits depend on the characters: seven 中 pass and eight do not, while plain Latin letters
    // pass up to 12. One Latin letter is too short, but one 中 is enough. A blank inside a name is
    // illegal, and a forbidden word is found in the middle of a longer name too.
    const std::vector<Case> cases = {
        {Repeat("中", 7), TextCheck::Accepted},
        {Repeat("中", 8), TextCheck::TooLong},
        {"a中", TextCheck::Accepted},
        {"中", TextCheck::Accepted},
        {"ab", TextCheck::Accepted},
        {"a", TextCheck::TooShort},
        {"", TextCheck::TooShort},
        {Repeat("x", 12), TextCheck::Accepted},
        {Repeat("x", 13), TextCheck::TooLong},
        {"two words", TextCheck::Illegal},
        {"mybadwordname", TextCheck::Illegal},
        {"坏词", TextCheck::Illegal},
        {"\xF0\x9F\x98\x80", TextCheck::Accepted},  // one emoji: two UTF-16 units
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckNickname(c.name), c.expected) << c.name;
}

TEST_F(ProfileHelpersText, SignatureTable) {
    struct Case {
        std::string text;
        TextCheck expected;
    };
    // Empty is allowed here, unlike for a nickname. Plain Latin text may have 90 characters, but
    // with one 中 in it the limit falls to 46 in all: 中 plus 45 letters passes, 中 plus 46 does not.
    const std::vector<Case> cases = {
        {"", TextCheck::Accepted},
        {"中" + Repeat("a", 45), TextCheck::Accepted},
        {"中" + Repeat("a", 46), TextCheck::TooLong},
        {Repeat("a", 90), TextCheck::Accepted},
        {Repeat("a", 91), TextCheck::TooLong},
        {"say badword", TextCheck::Illegal},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckSignature(c.text), c.expected) << c.text;
}

TEST(ProfileHelpers, TrimTakesBlanksAtBothEndsOnly) {
    EXPECT_EQ(TrimBlank("  ab c \t\n"), "ab c");
    // The full-width blank U+3000 counts as a blank too, and a plain character loop over ASCII
    // blanks would miss it.
    EXPECT_EQ(TrimBlank("\u3000名字\u3000"), "名字");
    EXPECT_EQ(TrimBlank("   "), "");
}

TEST(ProfileHelpers, PlayerIdTable) {
    struct Case {
        std::string text;
        std::optional<std::int64_t> expected;
    };
    // Only ASCII digits are taken: no sign, no blank, no digits of other scripts. The largest
    // 64-bit value passes and the next one gives nothing instead of wrapping round. 4294967296 is
    // 2 to the 32nd and would come out as 0 if it were cut to 32 bits.
    const std::vector<Case> cases = {
        {"20001", 20001},
        {"0007", 7},
        {"0", 0},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"4294967296", 4294967296LL},
        {"", std::nullopt},
        {" 12", std::nullopt},
        {"12a", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"\xEF\xBC\x91\xEF\xBC\x92", std::nullopt},  // full-width 1 2
        {"\xD9\xA1\xD9\xA2", std::nullopt},          // Arabic-Indic 1 2
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParsePlayerId(c.text), c.expected) << c.text;
}

TEST(ProfileHelpers, PortraitPathTakesTheLowBitsPlusOne) {
    EXPECT_EQ(PortraitPath(0), "Textures/ui/avatar/portrait_01.png");
    EXPECT_EQ(PortraitPath(7), "Textures/ui/avatar/portrait_08.png");
    // The number is 3 with further bits set from bit 32 up. Those are ignored, so the result is 3
    // + 1, portrait 04.
    EXPECT_EQ(PortraitPath((std::int64_t{5} << 32) | 3), "Textures/ui/avatar/portrait_04.png");
}

TEST(ProfileHelpers, StarRowsTable) {
    struct Case {
        std::int64_t count;
        StarRow tier, tierTop, rank, best;
    };
    // The rows part at 9 and 10. At 9 the best-tier row already becomes one star with the flag
    // set, while the others still draw nine. At 10 the 超神 row becomes one flagged star, the rank
    // row keeps nine and sets the flag, and the 王者 row stays at nine without it. Zero and negative
    // counts give an empty row.
    const std::vector<Case> cases = {
        {-2, {}, {}, {}, {}},
        {0, {}, {}, {}, {}},
        {8, {8, false}, {8, false}, {8, false}, {8, false}},
        {9, {9, false}, {9, false}, {9, false}, {1, true}},
        {10, {9, false}, {1, true}, {9, true}, {1, true}},
        {12, {9, false}, {1, true}, {9, true}, {1, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TierStarRow(c.count, "王者"), c.tier) << c.count;
        EXPECT_EQ(TierStarRow(c.count, "超神"), c.tierTop) << c.count;
        EXPECT_EQ(RankStarRow(c.count), c.rank) << c.count;
        EXPECT_EQ(BestTierStarRow(c.count), c.best) << c.count;
    }
}

TEST(ProfileHelpers, TierIndexIsNoneOutsideTheTable) {
    EXPECT_EQ(DanTierIndex(0), 0u);
    EXPECT_EQ(DanTierIndex(11), 11u);
    EXPECT_EQ(DanTierIndex(12), std::nullopt);
    EXPECT_EQ(DanTierIndex(-1), std::nullopt);
    EXPECT_EQ(DanTierIndex(5000000000LL), std::nullopt);
}

class StarRowFill : public ScreenTest {};

TEST_F(StarRowFill, ASecondFillWhileStarsLoadLeavesOnlyItsOwnStars) {
    engine::GameObject* row = engine::GameObject::Create("Content", &m_Canvas->GetTransform());
    auto token = std::make_shared<ArrivalToken>();
    FillStarRow(row, 5, token);
    ASSERT_EQ(m_Loader.PendingCount(), 5u);
    m_Loader.Release(0);  // one of the first stars arrives in time
    FillStarRow(row, 2, token);
    // Four loads of the first fill and two of the second are still open, and all six arrive here.
    // Only the last two may stay, and the star that arrived in time must have been cleared by the
    // second fill.
    m_Loader.ReleaseAll();
    Tick();
    EXPECT_EQ(row->GetTransform().ChildCount(), 2u);
    EXPECT_EQ(engine::GameObject::Find("ImgStar(Clone)")->Parent(), row) << "no stale star is left over";
}

TEST_F(StarRowFill, StarsForARowThatIsGoneAreDestroyed) {
    engine::GameObject* row = engine::GameObject::Create("Content", &m_Canvas->GetTransform());
    auto token = std::make_shared<ArrivalToken>();
    FillStarRow(row, 3, token);
    engine::Object::Destroy(row);
    Tick();
    // Drops the test's own reference as well, so the late stars find neither their row nor a
    // holder of the token and must not be left in the scene.
    token.reset();
    m_Loader.ReleaseAll();
    Tick();
    EXPECT_EQ(engine::GameObject::Find("ImgStar(Clone)"), nullptr);
}

TEST_F(StarRowFill, KeptChildStaysAndScaleIsApplied) {
    engine::GameObject* row = engine::GameObject::Create("Content", &m_Canvas->GetTransform());
    engine::GameObject::Create("img_start", &row->GetTransform());
    engine::GameObject::Create("old", &row->GetTransform());
    auto token = std::make_shared<ArrivalToken>();
    m_Loader.Synchronous = true;
    // The named child survives the clearing while "old" goes, and the new star is placed after it.
    // The scale of 0 is read back from the star's z.
    FillStarRow(row, 1, token, 0.0f, "img_start");
    Tick();
    ASSERT_EQ(row->GetTransform().ChildCount(), 2u);
    EXPECT_EQ(row->GetTransform().GetChild(0)->GetGameObject().Name(), "img_start");
    EXPECT_EQ(row->GetTransform().GetChild(1)->LocalScale().z, 0.0f);
}

}  // namespace
