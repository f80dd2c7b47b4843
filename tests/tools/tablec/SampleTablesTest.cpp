// The sample table set is consistent: every id one table names exists in the table it points at,
// and the fixed ids the rest of the client relies on are there.
#include <gtest/gtest.h>

#include "TableSamples.h"

namespace {

// Checks the sample tables against each other through one GameConfigManager that is decoded before
// the first test and shared by the whole suite. SetUpTestSuite fills the object held by Config,
// and each test then reads it through the const reference c. The tests look up fixed ids, follow
// the ids stored in rows to the tables they point at, and check the lookups for events and prices.
// They change nothing in the tables, so their order does not matter.
class SampleTables : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Needed only as an argument of the decoder; these tests do not look at the count.
        int completions = 0;
        DecodeCompiledTables(Config(), completions);
    }
    static GameConfigManager& Config() {
        // A function-local static outlives the fixture objects, which gtest creates anew for each
        // test, so the tables decoded in SetUpTestSuite are still there in the later tests.
        static GameConfigManager config;
        return config;
    }
    const GameConfigManager& c = Config();

    ItemType KindOf(std::int32_t id) const { return c.getItemTypeByID(id); }
};

TEST_F(SampleTables, FixedItemsHaveTheirKindsAndRows) {
    EXPECT_EQ(KindOf(1), ItemType::COIN);
    EXPECT_EQ(KindOf(2), ItemType::DIAMOND);
    for (std::int32_t id = 613; id <= 634; ++id) {
        EXPECT_EQ(KindOf(id), ItemType::SKIN) << id;
        // ASSERT rather than EXPECT, because the next line dereferences the row; a missing one
        // ends the test instead of crashing it.
        ASSERT_NE(c.GetSkinDataByID(id), nullptr) << id;
        EXPECT_EQ(c.GetSkinDataByID(id)->Type(), 1) << id;
    }
    for (std::int32_t id = 701; id <= 723; ++id) {
        EXPECT_EQ(KindOf(id), ItemType::WEAPON) << id;
        EXPECT_NE(c.GetWeaponDataByType(id), nullptr) << id;
    }
    for (std::int32_t id : {730, 731, 732}) {
        EXPECT_EQ(KindOf(id), ItemType::AXE) << id;
    }
    for (std::int32_t id = 801; id <= 818; ++id) {
        EXPECT_EQ(KindOf(id), ItemType::FRAGMENT) << id;
        ASSERT_NE(c.GetDebrisDataByID(id), nullptr) << id;
    }
    for (std::int32_t id : {902, 903, 904, 905, 906, 907, 909, 913, 915, 916, 917, 919, 920, 921}) {
        EXPECT_EQ(KindOf(id), ItemType::STRENGTHEN) << id;
        EXPECT_NE(c.GetSkillDataByID(id), nullptr) << id;
    }
    for (std::int32_t id = 1; id <= 6; ++id) {
        EXPECT_NE(c.GetAbilityDataByID(id), nullptr) << id;
    }
    for (std::int32_t tier = 0; tier <= 11; ++tier) {
        EXPECT_NE(c.GetRankDataByRank(tier), nullptr) << tier;
    }
    for (std::int32_t level = 0; level <= 20; ++level) {
        // Both ends count, so 21 rows are required, level 0 included. The ASSERT also guarantees
        // the level 1 row that is dereferenced after the loop.
        ASSERT_NE(c.GetLevelDataByLevel(level), nullptr) << level;
    }
    // The shortcut and the row must agree on the experience of a level.
    EXPECT_EQ(c.GetExpByLevel(1), c.GetLevelDataByLevel(1)->Exp());
    EXPECT_NE(c.GetTrapDataByID(1001), nullptr);
    EXPECT_NE(c.GetTrapDataByID(1002), nullptr);
}

TEST_F(SampleTables, GoodsHaveShopRowsPricedInKnownCurrencies) {
    std::vector<std::int32_t> goods;
    for (const auto& w : c.GetWeaponData()) {
        if (w->Id() < 750) {  // from 750 on the bullets of item skills, which the shop does not sell
            goods.push_back(w->Id());
        }
    }
    // The skin table holds two kinds of goods: Type 1 must be a SKIN item and any other type a
    // FLARE. Both need a shop row, so both join the list.
    for (const auto& s : c.GetSkinData()) {
        goods.push_back(s->Id());
        EXPECT_EQ(KindOf(s->Id()), s->Type() == 1 ? ItemType::SKIN : ItemType::FLARE) << s->Id();
    }
    for (std::int32_t id : goods) {
        const ShopData* row = c.GetShopDataByItemID(id);
        ASSERT_NE(row, nullptr) << id;
        // Items 1 and 2 are the coins and diamonds. Any other price must be paid in a fragment
        // item, for example one of 801 to 818.
        const bool currency = row->Money_id() == 1 || row->Money_id() == 2;
        EXPECT_TRUE(currency || KindOf(row->Money_id()) == ItemType::FRAGMENT) << id;
    }
    // Follows a fragment to its item and back: the row's Item_id finds a shop row, and that row's
    // Money_id must be the fragment's own id. An item priced in another fragment or in coins fails
    // here.
    for (const auto& d : c.DebrisDataList()) {
        const ShopData* target = c.GetShopDataByItemID(d->Item_id());
        ASSERT_NE(target, nullptr) << d->Id();
        EXPECT_EQ(target->Money_id(), d->Id()) << "fragment " << d->Id() << " pays for its own item";
        EXPECT_TRUE(KindOf(d->Id()) == ItemType::FRAGMENT);
        const ItemData* piece = c.GetItemDataByID(d->Id());
        EXPECT_TRUE(piece->Money_id() == 1 || piece->Money_id() == 2) << "surplus pieces pay out";
    }
}

TEST_F(SampleTables, ReferencedIdsExist) {
    for (const auto& s : c.SkillDataList()) {
        // 0 in these columns means no reference, so it passes without a lookup; any other value
        // must find its row.
        EXPECT_TRUE(s->Buffid() == 0 || c.GetBuffDataByID(s->Buffid())) << s->Id();
        EXPECT_TRUE(s->Trapid() == 0 || c.GetTrapDataByID(s->Trapid())) << s->Id();
        // Bomb points into the weapon table, so the rows it names must stay there even when the
        // shop does not sell them.
        EXPECT_TRUE(s->Bomb() == 0 || c.GetWeaponDataByType(s->Bomb())) << s->Id();
    }
    for (const auto& w : c.GetWeaponData()) {
        EXPECT_TRUE(w->Debuffid() == 0 || c.GetBuffDataByID(w->Debuffid())) << w->Id();
    }
    for (const auto& t : c.TrapDataList()) {
        EXPECT_TRUE(t->Buffid() == 0 || c.GetBuffDataByID(t->Buffid())) << t->Id();
    }
    for (const auto& e : c.EventDataList()) {
        EXPECT_NE(c.GetPackDataByID(e->Pack_id()), nullptr) << e->Event_type() << "/" << e->Sub_event_type();
    }
    for (const auto& p : c.PackDataList()) {
        EXPECT_FALSE(p->Item().empty()) << p->Id();
        // The Type of a pack entry is an item id, not an ItemType, and is therefore looked up in
        // the item table.
        for (const PropertyData& entry : p->Item()) {
            EXPECT_NE(c.GetItemDataByID(entry.Type()), nullptr)
                << "pack " << p->Id() << " item " << entry.Type();
        }
    }
    for (const auto& coin : c.CoinDataList()) {
        EXPECT_NE(c.GetItemDataByID(coin->Type()), nullptr) << coin->Id();
    }
    // A pack on sale needs two rows under the same id: its price in the pack shop and its contents
    // in the pack table.
    for (std::int32_t id = 50; id <= 57; ++id) {
        ASSERT_NE(c.GetPackShopDataByID(id), nullptr) << id;
        EXPECT_NE(c.GetPackDataByID(id), nullptr) << id;
    }
    for (std::int32_t id = 7; id <= 14; ++id) {
        EXPECT_NE(c.GetPayDataByID(id), nullptr) << id;
    }
}

TEST_F(SampleTables, EventsCoverSignInTasksGiftsAndFirstTopUp) {
    // The flag selects separate sets of rows: false is asked for days 0 to 6, true for gifts 0 to
    // 2.
    for (std::int32_t day = 0; day <= 6; ++day) {
        EXPECT_NE(c.GetEventDataBySignType(day, false), nullptr) << day;
    }
    for (std::int32_t gift = 0; gift <= 2; ++gift) {
        EXPECT_NE(c.GetEventDataBySignType(gift, true), nullptr) << gift;
    }
    for (std::int32_t task = 0; task <= 14; ++task) {
        const EventData* row = c.GetEventDataByTaskType(task, false);
        ASSERT_NE(row, nullptr) << task;
        // The row's Target_type is the key of the second lookup, so a task found by its number
        // must also be reachable by its kind.
        EXPECT_NE(c.GetEventDataByTask(row->Target_type()), nullptr) << task;
    }
    // When two tasks have the same Target_type, the lookup by kind must give the lower one: kind 2
    // leads to task 1, not 2, and kind 10 to task 7, not 8.
    EXPECT_EQ(c.GetEventDataByTask(2)->Sub_event_type(), 1) << "tasks 1 and 2 share a kind";
    EXPECT_EQ(c.GetEventDataByTask(10)->Sub_event_type(), 7) << "tasks 7 and 8 share a kind";
    for (std::int32_t gift = 0; gift <= 4; ++gift) {
        EXPECT_NE(c.GetEventDataByTaskType(gift, true), nullptr) << gift;
    }
    const EventData* first = c.GetEventDataByType(5);
    ASSERT_NE(first, nullptr);
    // The order of the entries matters here: the first one must be item 1, wherever else coins
    // appear in the pack.
    EXPECT_EQ(c.GetPackDataByID(first->Pack_id())->Item()[0].Type(), 1)
        << "the first top-up gift starts with coins";
    EXPECT_FALSE(c.GetPayData().empty());
    EXPECT_FALSE(c.GetCoinData().empty());
    for (std::int32_t step = 0; step <= 10; ++step) {
        EXPECT_NE(c.GetIncrementDataByType(step, true), nullptr) << step;
        EXPECT_NE(c.GetIncrementDataByType(step, false), nullptr) << step;
    }
    // The profile prices a flower by the tier of the flowers given today: 0, 1, 3, 5, 10, 20, 100
    // (the 11th to 20th flower and every one after the 20th included).
    for (std::int32_t tier : {0, 1, 3, 5, 10, 20, 100}) {
        EXPECT_NE(c.GetIncrementDataByType(tier, true), nullptr) << "flower tier " << tier;
    }
}

}  // namespace
