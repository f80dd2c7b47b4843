/*
 * Checks the fragment rules of the shop: which item a fragment belongs to, whether the bag covers
 * an item's price, what surplus fragments are worth, and which frame picture a rarity gets. The
 * code under test is a single shared instance that reads the global tables and the global bag and
 * leaves the result of its last price check in two public fields. Tests therefore set the bag
 * first, call the method, and read those fields before the next call overwrites them.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

#include "ShopTestSupport.h"
#include "data/UserData.h"
#include "shop/FragmentExchange.h"

namespace {

using shoptest::Entry;

class FragmentExchangeTest : public ::testing::Test {
protected:
    // The tables are loaded once for the suite, while the bag is reset before each test because
    // the tests change it.
    static void SetUpTestSuite() { shoptest::LoadSampleTables(); }
    void SetUp() override { shoptest::SetBag({{1, 0}, {2, 0}}); }

    FragmentExchange& fx = FragmentExchange::GetInstance();
    UserData& user = UserData::GetInstance();
    engine::LogCapture log;
};

TEST_F(FragmentExchangeTest, OneInstanceKeepsTheLastCheck) {
    shoptest::SetBag({{801, 12}});
    // Item 702 costs 30 of fragment 801 and the bag holds 12. Both numbers stay in the instance
    // and are read back through the second reference.
    fx.isFragmentEnough(702);
    FragmentExchange& again = FragmentExchange::GetInstance();
    EXPECT_EQ(&again, &fx);
    EXPECT_EQ(again.m_propsNum, 12);
    EXPECT_EQ(again.m_propsCount, 30);
}

TEST_F(FragmentExchangeTest, TargetOfAFragment) {
    const struct {
        std::int32_t piece;
        // 702 is an item that fragments lead to, not a fragment, so it gives 0, as does id 0.
        std::int32_t target;
    } cases[] = {{801, 702}, {806, 614}, {818, 714}, {702, 0}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(fx.onFragmentToPropsId(c.piece), c.target) << c.piece;
}

TEST_F(FragmentExchangeTest, EnoughByPriceCurrency) {
    // 702 costs 30 of fragment 801; 715 costs 3000 coins; 719 costs 60 diamonds.
    const struct {
        const char* name;
        std::vector<Entry> bag;
        std::int32_t item;
        bool enough;
        std::int32_t held;
        std::int32_t price;
    } cases[] = {
        {"one piece short", {{801, 29}}, 702, false, 29, 30},
        {"exactly the price", {{801, 30}}, 702, true, 30, 30},
        {"above the price", {{801, 31}}, 702, true, 31, 30},
        {"no pieces", {}, 702, false, 0, 30},
        {"coins exactly", {{1, 3000}}, 715, true, 3000, 3000},
        {"diamonds short", {{2, 59}}, 719, false, 59, 60},
    };
    for (const auto& c : cases) {
        // Replaces the whole bag: "no pieces" follows a case with 31 pieces and must find 0.
        shoptest::SetBag(c.bag);
        EXPECT_EQ(fx.isFragmentEnough(c.item), c.enough) << c.name;
        EXPECT_EQ(fx.m_propsNum, c.held) << c.name;
        EXPECT_EQ(fx.m_propsCount, c.price) << c.name;
    }
    // Written by the first case, which holds 29 of the 30 pieces.
    EXPECT_TRUE(log.Contains("兑换道具所需碎片数量: 30, 当前碎片数量: 29"));
}

TEST_F(FragmentExchangeTest, ItemWithoutShopRowIsNeverEnoughAndLogs) {
    // Coins and diamonds are plentiful, so the refusal can only come from the missing shop row.
    // The price then reads 0, and a price of 0 must not count as affordable.
    shoptest::SetBag({{1, 999999}, {2, 999999}});
    for (std::int32_t item : {0, 1101, 999999}) {
        EXPECT_FALSE(fx.isFragmentEnough(item)) << item;
        EXPECT_EQ(fx.m_propsCount, 0);
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "item 1101 has no shop row"));
}

TEST_F(FragmentExchangeTest, SurplusPiecesAreCreditedInTheirCurrency) {
    // 801 is worth 50 coins a piece, 806 2 diamonds; 701 is no fragment (no currency), 424242 no item.
    const struct {
        std::int32_t piece;
        std::int64_t num;
        std::int64_t credited;
        std::int64_t coins;
        std::int64_t diamonds;
    } cases[] = {
        {801, 3, 150, 150, 0},
        {806, 5, 10, 0, 10},
        {801, 0, 0, 0, 0},
        {701, 4, 0, 0, 0},
        {424242, 4, 0, 0, 0},
        // The product does not wrap at 32 bits.
        {811, 40000000, 3200000000LL, 3200000000LL, 0},
    };
    for (const auto& c : cases) {
        // The bag holds 7 pieces whatever number is exchanged. The credit follows c.num alone, and
        // the method does not take the pieces away; that is left to its caller.
        shoptest::SetBag({{1, 0}, {2, 0}, {c.piece, 7}});
        EXPECT_EQ(fx.onFragmentExchange(c.piece, c.num), c.credited) << c.piece;
        EXPECT_EQ(user.Coin(), c.coins) << c.piece;
        EXPECT_EQ(user.Diamond(), c.diamonds) << c.piece;
        EXPECT_EQ(user.GetItemCountByID(c.piece), 7) << "the pieces themselves stay";
    }
}

TEST_F(FragmentExchangeTest, CreditAppendsAMissingCurrency) {
    // The bag has no diamond entry. Three pieces at 2 diamonds make 6, appended as a new entry at
    // the end, and no coin entry appears.
    shoptest::SetBag({{702, 1}});
    EXPECT_EQ(fx.onFragmentExchange(806, 3), 6);
    EXPECT_EQ(user.Diamond(), 6);
    EXPECT_EQ(shoptest::Bag(), (std::vector<Entry>{{702, 1}, {2, 6}}));
}

// The frame number is the rarity less one, so rarity 2 uses quality_1. Rarity 1 and unknown items
// have no frame and give an empty path.
TEST_F(FragmentExchangeTest, QualityFrameByRarity) {
    const struct {
        std::int32_t item;
        const char* path;
    } cases[] = {
        {701, ""},                                         // rarity 1
        {702, "Textures/ui/common/qulity/quality_1.png"},  // 2
        {614, "Textures/ui/common/qulity/quality_2.png"},  // 3
        {630, "Textures/ui/common/qulity/quality_3.png"},  // 4
        {817, "Textures/ui/common/qulity/quality_4.png"},  // 5
        {424242, ""},                                      // no row
    };
    for (const auto& c : cases)
        EXPECT_EQ(fx.onImgQuarityPath(c.item), c.path) << c.item;
}

}  // namespace
