// The texts some cells hold: pair lists and the skin's ability text.
#include <gtest/gtest.h>

#include "engine/core/Log.h"

#include "data/BuffData.h"
#include "data/DataBase.h"
#include "data/PackData.h"
#include "data/SkinData.h"

namespace {

using Pairs = std::vector<PropertyData>;

TEST(TableParsers, PairLists) {
    struct Case {
        const char* text;
        Pairs pairs;
        bool logged;
    };
    // A third number in a pair is ignored without an error, whereas an empty, incomplete or
    // non-numeric entry is dropped, logged, and the rest still parsed. 2147483648 is one above the
    // int32 maximum and is refused. The minimum is written as -2147483647 - 1 because the literal
    // 2147483648 does not fit an int.
    const std::vector<Case> cases = {
        {"1,100|730,2", {{1, 100}, {730, 2}}, false},
        {" 5 , 6 ", {{5, 6}}, false},
        {"1,2,3", {{1, 2}}, false},
        {"-3,+4", {{-3, 4}}, false},
        {"2147483647,-2147483648", {{2147483647, -2147483647 - 1}}, false},
        {"", {}, true},
        {"1,2|", {{1, 2}}, true},
        {"1,2||3,4", {{1, 2}, {3, 4}}, true},
        {"1,2|7|3,4", {{1, 2}, {3, 4}}, true},
        {"1,x|3,4", {{3, 4}}, true},
        {"2147483648,1", {}, true},
        {"+-1,1", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new capture for each case starts the count at zero; every failing text has exactly one
        // bad entry, hence one error.
        engine::LogCapture log;
        EXPECT_EQ(DataBase::StrToList(c.text), c.pairs);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), c.logged ? 1u : 0u);
    }
}

TEST(TableParsers, SkinAbilityText) {
    struct Case {
        const char* text;
        std::vector<std::int32_t> list;
        SkinData::AbilityCounts counts;
    };
    // The list keeps order and repeats, and the counts are taken from the entries that survive:
    // "2,oops,2" drops the word and counts 2 twice.
    const std::vector<Case> cases = {
        {"7", {7}, {{7, 1}}},
        {"7,7", {7, 7}, {{7, 2}}},
        {"3,,3,5", {3, 3, 5}, {{3, 2}, {5, 1}}},
        {"", {}, {}},
        {"5,1,5", {5, 1, 5}, {{5, 2}, {1, 1}}},
        {"2,oops,2", {2, 2}, {{2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SkinData skin(613, 1, "name", 1, c.text, "d", "s", "x");
        EXPECT_EQ(skin.AbilityList(), c.list);
        EXPECT_EQ(skin.AbilityDic(), c.counts);
    }
    const SkinData skin(613, 1, "name", 1, "3,,3,5", "d", "s", "x");
    EXPECT_EQ(skin.AbilityCount(3), 2);
    // An ability the skin lacks counts as 0.
    EXPECT_EQ(skin.AbilityCount(4), 0);
}

TEST(TableParsers, RowsWithListsParseTheirCell) {
    const PackData pack(5, "1,100|730,2");
    EXPECT_EQ(pack.Item(), (Pairs{{1, 100}, {730, 2}}));
    const BuffData buff(3, "减速", 0, "2,-30", 0, 5, "slow");
    EXPECT_EQ(buff.Property(), (Pairs{{2, -30}}));
    EXPECT_EQ(buff.Positive(), 0);
}

}  // namespace
