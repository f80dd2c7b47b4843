/*
 * Checks how received goods are booked into the player's bag, balances and fragment exchange. Each
 * test sets the whole bag, books one or more goods, then reads the outcome from the returned
 * Booking, from UserData, or from both. UserData is a single shared instance, so the SetBag call
 * that opens each test also wipes what the test before it left. The item, weapon and fragment rows
 * come from sample tables loaded once for the suite; expected numbers such as the price of 30
 * pieces depend on them.
 */
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "ShopTestSupport.h"
#include "data/GameConfigManager.h"
#include "data/UserData.h"
#include "shop/FragmentExchange.h"
#include "shop/ItemBooking.h"

namespace {

using shoptest::Entry;

class ItemBookingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shoptest::LoadSampleTables(); }

    UserData& user = UserData::GetInstance();
};

TEST_F(ItemBookingTest, CurrenciesAndBagItems) {
    shoptest::SetBag({{1, 10}, {2, 20}, {730, 1}});
    ItemBooking::Book(1, 100);
    ItemBooking::Book(2, 5);
    ItemBooking::Book(730, 2);   // an axe adds to its entry
    ItemBooking::Book(613, 3);   // a skin is one new entry of 1, whatever the count
    ItemBooking::Book(1101, 0);  // nothing
    // The comparison covers order as well as amounts: existing entries grow in place, the skin is
    // appended last, and a count of 0 leaves no entry behind.
    EXPECT_EQ(shoptest::Bag(), (std::vector<Entry>{{1, 110}, {2, 25}, {730, 3}, {613, 1}}));
}

TEST_F(ItemBookingTest, CurrencyThePlayerHoldsNoneOfIsAppended) {
    shoptest::SetBag({});
    ItemBooking::Book(2, 7);
    EXPECT_EQ(user.Diamond(), 7);
}

// Fragment 801 belongs to weapon 702, priced 30 pieces; one surplus piece is worth 50 coins.
TEST_F(ItemBookingTest, FragmentRules) {
    // converted counts pieces, not coins. With 28 held and 5 received the sum is 33, so 30 stay
    // and 3 are converted for 150 coins. For an owned item the 4 held pieces stay and the 5
    // received are converted. At exactly 30, exchanged is true although nothing was converted.
    const struct {
        const char* name;
        FragmentRule rule;
        bool owned;
        std::int64_t held;
        std::int64_t received;
        std::int64_t bagAfter;
        bool exchanged;
        std::int64_t converted;
    } cases[] = {
        {"surplus: below the price", FragmentRule::ConvertSurplus, false, 20, 5, 25, false, 0},
        {"surplus: exactly the price", FragmentRule::ConvertSurplus, false, 25, 5, 30, true, 0},
        {"surplus: above the price", FragmentRule::ConvertSurplus, false, 28, 5, 30, true, 3},
        {"surplus: owned item", FragmentRule::ConvertSurplus, true, 4, 5, 4, true, 5},
        {"all: below the price", FragmentRule::ConvertAll, false, 20, 5, 25, false, 0},
        {"all: price already held", FragmentRule::ConvertAll, false, 30, 5, 30, true, 5},
        {"all: owned item", FragmentRule::ConvertAll, true, 4, 5, 4, true, 5},
        {"keep: owned item", FragmentRule::Keep, true, 4, 5, 9, false, 0},
    };
    for (const auto& c : cases) {
        // Coins start at an explicit 0, so the final balance equals the amount credited by this
        // one booking.
        std::vector<Entry> bag{{1, 0}, {801, c.held}};
        if (c.owned)
            bag.push_back({702, 1});
        shoptest::SetBag(bag);
        const Booking b = ItemBooking::Book(801, c.received, c.rule);
        EXPECT_EQ(user.GetItemCountByID(801), c.bagAfter) << c.name;
        EXPECT_EQ(b.exchanged, c.exchanged) << c.name;
        EXPECT_EQ(b.converted, c.converted) << c.name;
        EXPECT_EQ(b.credited, c.converted * 50) << c.name;
        EXPECT_EQ(user.Coin(), c.converted * 50) << c.name;
        EXPECT_EQ(b.currency, c.exchanged ? 1 : 0) << c.name;
        // Under Keep the flag is false even for a fragment id, since the fragment rules were not
        // applied.
        EXPECT_EQ(b.fragment, c.rule != FragmentRule::Keep) << c.name;
    }
}

TEST_F(ItemBookingTest, DiamondFragmentNamesDiamonds) {
    // 806 belongs to skin 614 and is worth 2 diamonds a piece.
    shoptest::SetBag({{2, 1}, {614, 1}});
    // The skin is owned, so all 4 pieces convert: 4 * 2 = 8 diamonds on top of the 1 held. No
    // piece reaches the bag, so 806 gets no entry at all.
    const Booking b = ItemBooking::Book(806, 4, FragmentRule::ConvertAll);
    EXPECT_EQ(b.currency, 2);
    EXPECT_EQ(b.credited, 8);
    EXPECT_EQ(user.Diamond(), 9);
    EXPECT_FALSE(user.IsItemExits(806));
    EXPECT_EQ(ItemBooking::ConversionText(8, 2), "该碎片已集满或已兑换过商品，将自动兑换成钻石: 8 颗钻石");
    EXPECT_EQ(ItemBooking::ConversionText(250, 1),
              "该碎片已集满或已兑换过商品，将自动兑换成金币: 250 枚金币");
}

TEST_F(ItemBookingTest, FragmentWithoutItsRowsGoesIntoTheBag) {
    // A fragment item that no debris row names (added beside the sample rows, which it does not touch).
    GameConfigManager& tables = GameConfigManager::GetInstance();
    // The tables are a shared instance that can outlive this test, so the row is added just when
    // the lookup does not find it.
    if (tables.GetItemDataByID(899) == nullptr) {
        auto grid = std::make_shared<TableGrid>(1, 7);
        const std::int32_t row[] = {899, 9, 0, 999, 2, 1, 50};
        for (int c = 0; c < 7; ++c)
            grid->SetInt(0, c, row[c]);
        tables.AddData("item", grid, 1);
    }
    shoptest::SetBag({{1, 0}});
    const Booking b = ItemBooking::Book(899, 6, FragmentRule::ConvertAll);
    EXPECT_FALSE(b.fragment);
    EXPECT_EQ(user.GetItemCountByID(899), 6);
    EXPECT_EQ(user.Coin(), 0);
}

TEST_F(ItemBookingTest, ServerBalancesWinOverLocalArithmetic) {
    shoptest::SetBag({{1, 100}, {2, 50}, {702, 1}});
    auto items = shoptest::Items({{1, 300}, {801, 2}, {2, 10}});
    // Local arithmetic gives 100 + 300 + 2 * 50 = 500 coins before the reply's 5000 replaces it.
    // An empty optional means the reply named no balance, which differs from a balance of 0.
    // Results come back in the order of the items.
    const auto booked =
        ItemBooking::BookAll(items, FragmentRule::ConvertSurplus, {.coin = 5000, .diamond = std::nullopt});
    ASSERT_EQ(booked.size(), 3u);
    EXPECT_EQ(booked[1].credited, 100);  // the owned weapon's pieces became coins locally ...
    EXPECT_EQ(user.Coin(), 5000);        // ... but the reply's balance stands
    EXPECT_EQ(user.Diamond(), 60);       // no diamond balance in the reply: local arithmetic stays
    EXPECT_EQ(ItemBooking::BookAll(nullptr, FragmentRule::Keep).size(), 0u);
}

TEST_F(ItemBookingTest, CountsBeyond32BitsAreClamped) {
    shoptest::SetBag({{730, 0}});
    ItemBooking::Book(730, 5000000000LL, FragmentRule::Keep);
    EXPECT_EQ(user.GetItemCountByID(730), 2147483647);
    shoptest::SetBag({{1, 0}});
    ItemBooking::Book(1, 5000000000LL);  // currencies are 64-bit
    EXPECT_EQ(user.Coin(), 5000000000LL);
}

}  // namespace
