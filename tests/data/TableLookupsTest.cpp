// The lookups: first match in file order, two-condition scans, the 64-bit task key, the empty store
// id, the filtered lists and the experience sums.
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "data/GameConfigManager.h"
#include "data/TableFileBuilder.h"

namespace {

using Cell = TableFileBuilder::Cell;

// Steps the task to its end on the spot, so these tests need neither a component nor frames. The
// builder belongs to the caller and outlives the loop that reads its bytes.
void Decode(GameConfigManager& config, const TableFileBuilder& file) {
    TableDecodeTask task = config.DecodeInto(file.Bytes(), nullptr, [](float) {});
    while (task.MoveNext()) {
    }
}

// A small set of tables with duplicate keys and near misses, in a known file order.
void FillSample(GameConfigManager& config) {
    // Each text has as many rows as the block of the same table below: five for pay, three for
    // coin, two for weapon and debris, one for skin and packshop.
    const std::map<std::string, std::string> json = {
        {"Json/pay.json",
         R"([[0,"a","first"],[0,"b","empty store id"],[0,"c","second empty"],[0,"d","platform 2"],[0,"e","type 2"]])"},
        {"Json/coin.json", R"([[0,"a","p1"],[0,"b","p2"],[0,"c","p1 type 3"]])"},
        {"Json/weapon.json", R"([[0,1,1,0.5,"b","t","e","c","e"],[0,1,1,0.5,"b","t","e","c","e"]])"},
        {"Json/skin.json", R"([[0,"n",1,"d","s","x"]])"},
        {"Json/debris.json", R"([[0,"t1"],[0,"t2"]])"},
        {"Json/packshop.json", R"([[0,"d"]])"},
    };
    // The lambda keeps its own copy of the map because the config holds on to the loader after
    // this function returns. It answers before returning, and a path outside the map throws from
    // at().
    config.SetTextLoader(
        [json](const std::string& path, GameConfigManager::TextAnswer answer) { answer(json.at(path)); });
    TableFileBuilder file;
    // Rows that share a key differ in the value read back, so a scan returning the last match
    // would show: item 730 has type 8 then 6, weapon 701 has 30 then 99. Each cell list must hold
    // rows times columns values, here 3 x 7 = 21 for item.
    file.Block("item", 3, 7, {1, 1, 0, 0, 0, 0, 0, /**/ 730, 8, 0, 0, 3, 2, 5, /**/ 730, 6, 0, 0, 5, 1, 1})
        .Block("event", 5, 5, {1, 3, 0, 1, 101, /* daily sign-in, day 3 */
                               2, 3, 0, 3, 201, /* cumulative sign-in 3 */
                               3, 4, 7, 1, 301, /* daily task 4, target kind 7 */
                               4, 4, 7, 5, 401, /* activity gift 4, same target kind */
                               2, 3, 0, 9, 999})
        .Block("increment", 3, 4, {1, 5, 2, 10, /**/ 2, 5, 2, 20, /**/ 2, 5, 2, 30})
        .Block("level", 4, 4, {0, 10, 0, 100, /**/ 1, 20, 0, 110, /**/ 2, 30, 0, 120, /**/ 1, 99, 0, 0})
        .Block("pay", 5, 7,
               {1, 1, 60,  0, 600,  1, std::string("d60"), /**/ 2, 1, 300, 0, 3000, 1, std::string(""),
                3, 1, 680, 0, 6800, 1, std::string(""),    /**/ 4, 1, 60,  0, 600,  2, std::string("d60"),
                5, 2, 0,   0, 100,  1, std::string("gift")})
        .Block("coin", 3, 6, {1, 1, 100, 0, 10, 1, /**/ 2, 1, 500, 0, 45, 2, /**/ 3, 3, 1, 0, 5, 1})
        .Block("weapon", 2, 5, {701, 30, 0, 8, 6, /**/ 701, 99, 0, 8, 6})
        .Block("skin", 1, 3, {613, 1, std::string("1")})
        .Block("debris", 2, 2, {801, 702, /**/ 801, 703})
        .Block("packshop", 1, 3, {9, 2, 30})
        .Block("rank", 2, 5, {0, 3, 3, 7, 0, /**/ 0, 9, 9, 9, 9})
        .Block("convert", 2, 2, {100, 5, /**/ 10, 1});
    // The loader has to be in place by now, since the completion texts are requested while
    // decoding.
    Decode(config, file);
}

// No sample field read through Key holds -1, so a missing row cannot pass for a found one.
constexpr int kNone = -1;

// Callers name Row explicitly because it cannot be deduced from a lambda or a member pointer
// passed as std::function. With Row given, both convert, and &ItemData::Type is called on the row
// like a plain function.
template <class Row>
int Key(const Row* row, std::function<int(const Row&)> field) {
    return row ? field(*row) : kNone;
}

TEST(TableLookups, FirstMatchInFileOrder) {
    GameConfigManager config;
    FillSample(config);
    const GameConfigManager& c = config;
    struct Case {
        const char* what;
        std::function<int()> actual;
        int expected;
    };
    // Money tells the three rows of step 5 apart: 10 is the like row, 20 and 30 are refresh rows,
    // so 20 shows both the type check and first-match order.
    auto money = [](const IncrementData& r) { return r.Money(); };
    // Pack ids are unique among the event rows, so the id names the row found. The second
    // cumulative row for day 3 carries 999, which no lookup should return.
    auto pack = [](const EventData& r) { return r.Pack_id(); };
    // Experience adds up rows in file order and stops at the wanted level, leaving out level 0:
    // level 2 gives 20 + 30 = 50, while level 7 is never met and gives 20 + 30 + 99 = 149. Gold
    // for 50 skips the row at 100 and takes the one at 10, giving 1. The key (1LL << 32) + 7 would
    // find the row for 7 if it were cut to 32 bits.
    const std::vector<Case> cases = {
        {"duplicate item id: the first row",
         [&] { return Key<ItemData>(c.GetItemDataByID(730), &ItemData::Type); }, 8},
        {"quality of the first row", [&] { return c.GetQualityByID(730); }, 3},
        {"quality of a missing item", [&] { return c.GetQualityByID(999); }, 0},
        {"item type", [&] { return static_cast<int>(c.getItemTypeByID(730)); },
         static_cast<int>(ItemType::AXE)},
        {"item type of a missing item", [&] { return static_cast<int>(c.getItemTypeByID(2)); }, 0},
        {"duplicate weapon id",
         [&] { return Key<WeaponData>(c.GetWeaponDataByType(701), &WeaponData::Hurt); }, 30},
        {"weapon id 0 without a row",
         [&] { return Key<WeaponData>(c.GetWeaponDataByType(0), &WeaponData::Id); }, kNone},
        {"skin id 0 without a row", [&] { return Key<SkinData>(c.GetSkinDataByID(0), &SkinData::Id); },
         kNone},
        {"duplicate fragment",
         [&] { return Key<DebrisData>(c.GetDebrisDataByID(801), &DebrisData::Item_id); }, 702},
        {"duplicate tier", [&] { return Key<RData>(c.GetRankDataByRank(0), &RData::Levelup_stars); }, 3},
        {"daily sign-in day 3", [&] { return Key<EventData>(c.GetEventDataBySignType(3, false), pack); },
         101},
        {"cumulative sign-in 3 passes over the daily row",
         [&] { return Key<EventData>(c.GetEventDataBySignType(3, true), pack); }, 201},
        {"daily task 4", [&] { return Key<EventData>(c.GetEventDataByTaskType(4, false), pack); }, 301},
        {"activity gift 4", [&] { return Key<EventData>(c.GetEventDataByTaskType(4, true), pack); }, 401},
        {"sign-in of a task id", [&] { return Key<EventData>(c.GetEventDataBySignType(4, false), pack); },
         kNone},
        {"event by type", [&] { return Key<EventData>(c.GetEventDataByType(2), pack); }, 201},
        {"task key", [&] { return Key<EventData>(c.GetEventDataByTask(7), pack); }, 301},
        {"task key above 32 bits",
         [&] { return Key<EventData>(c.GetEventDataByTask((1LL << 32) + 7), pack); }, kNone},
        {"negative task key", [&] { return Key<EventData>(c.GetEventDataByTask(-7), pack); }, kNone},
        {"like price step 5", [&] { return Key<IncrementData>(c.GetIncrementDataByType(5, true), money); },
         10},
        {"refresh price step 5 passes over the like row",
         [&] { return Key<IncrementData>(c.GetIncrementDataByType(5, false), money); }, 20},
        {"store id", [&] { return Key<PayData>(c.GetPayDataByStoreID("d60"), &PayData::Id); }, 1},
        {"store id is case-sensitive",
         [&] { return Key<PayData>(c.GetPayDataByStoreID("D60"), &PayData::Id); }, kNone},
        {"empty store id: the first empty row",
         [&] { return Key<PayData>(c.GetPayDataByStoreID(""), &PayData::Id); }, 2},
        {"pack offer", [&] { return Key<PackShopData>(c.GetPackShopDataByID(9), &PackShopData::Money); }, 30},
        {"level row", [&] { return Key<LevelData>(c.GetLevelDataByLevel(1), &LevelData::Exp); }, 20},
        {"exp of level 0", [&] { return c.GetExpByLevel(0); }, 0},
        {"exp of level 1: the first level-1 row", [&] { return c.GetExpByLevel(1); }, 20},
        {"exp of level 2", [&] { return c.GetExpByLevel(2); }, 50},
        {"exp of a missing level: every non-zero row", [&] { return c.GetExpByLevel(7); }, 149},
        {"gold by exp: first Resource below", [&] { return c.GetGoldByExp(50); }, 1},
        {"gold by exp: none below", [&] { return c.GetGoldByExp(5); }, 0},
        {"level times of 0", [&] { return c.GetLevelTimesByExp(0); }, 0},
        {"level times of 35", [&] { return c.GetLevelTimesByExp(35); }, 2},
        {"top-up list: platform 1, type 1", [&] { return static_cast<int>(c.GetPayData().size()); }, 3},
        {"coin list: platform 1, any type", [&] { return static_cast<int>(c.GetCoinData().size()); }, 2},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.actual(), k.expected) << k.what;
    }
    // Coin row 2 is left out for its platform, so id 3 moves up to index 1; its type 3 does not
    // exclude it.
    EXPECT_EQ(c.GetCoinData()[1]->Id(), 3);
}

TEST(TableLookups, FilteredListsAreNewListsOfTheSharedRows) {
    GameConfigManager config;
    FillSample(config);
    auto first = config.GetPayData();
    const auto second = config.GetPayData();
    // Emptying one result must leave both the other result and the stored table as they were.
    first.clear();
    EXPECT_EQ(second.size(), 3u);
    // Comparing addresses shows that the list points at the table's own row, not at a copy.
    EXPECT_EQ(second[0].get(), config.GetPayDataByID(1));
    // The unfiltered list still has the platform 2 and type 2 rows that GetPayData drops.
    EXPECT_EQ(config.PayDataList().size(), 5u);
}

TEST(TableLookups, NothingBeforeTheTablesAreDecoded) {
    const GameConfigManager config;
    EXPECT_EQ(config.GetItemDataByID(1), nullptr);
    // An empty id and, below, a zero key are the values a default-filled row would match, so null
    // here means there are no rows at all.
    EXPECT_EQ(config.GetPayDataByStoreID(""), nullptr);
    EXPECT_EQ(config.GetEventDataByTask(0), nullptr);
    EXPECT_EQ(config.GetQualityByID(1), 0);
    EXPECT_EQ(config.GetExpByLevel(3), 0);
    EXPECT_TRUE(config.GetPayData().empty());
    EXPECT_TRUE(config.GetCoinData().empty());
    EXPECT_TRUE(config.GetWeaponData().empty());
    EXPECT_TRUE(config.GetSkinData().empty());
}

}  // namespace
