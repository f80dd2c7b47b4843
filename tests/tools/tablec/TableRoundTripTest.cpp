// The compiled sample tables decode back to the rows of their sources, field by field.
#include <functional>
#include <map>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "TableCompiler.h"
#include "TableSamples.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;
using S = std::string;

// Turns the decoded tables back into the text of their sources and compares the two row by row, so
// a dropped, swapped or altered column shows as a difference between strings. Str, Pairs and Ints
// spell a value as a source cell does, Render applies a table's field function to its rows, and
// Decoded collects the results under the table names. Expected prepares the source side, where
// only float cells need a change. The test joins both sides by table name and row index.
S Str(std::int32_t v) {
    return std::to_string(v);
}

// Pairs are joined with '|' and their two numbers with ',': (1, 50) and (2, 5) give "1,50|2,5".
// The separator depends on whether text has been written yet, so the first pair gets none and an
// empty list gives an empty cell.
S Pairs(const std::vector<PropertyData>& list) {
    S text;
    for (const PropertyData& p : list) {
        text += fmt::format("{}{},{}", text.empty() ? "" : "|", p.Type(), p.Value());
    }
    return text;
}

// Joins with ',' in the same way. Each element is written as a number, so a cell with an empty
// element, such as "3,,3", cannot be rebuilt in that spelling.
S Ints(const std::vector<std::int32_t>& list) {
    S text;
    for (std::int32_t v : list) {
        text += fmt::format("{}{}", text.empty() ? "" : ",", v);
    }
    return text;
}

// Callers must name Row themselves: it cannot be deduced from a lambda passed where a
// std::function is expected. The rows keep the order of the list, which the comparison by index
// relies on.
template <class Row>
Rows Render(const RowList<Row>& list, std::function<std::vector<S>(const Row&)> fields) {
    Rows rows;
    for (const auto& row : list) {
        rows.push_back(fields(*row));
    }
    return rows;
}

// Each table's rows as its source writes them, in source column order.
std::map<std::string, Rows> Decoded(const GameConfigManager& c) {
    // The keys must equal the layout names, since the test looks tables up by them. A new table
    // needs an entry here, and a new column needs a cell at the same position as in the source, or
    // the row comparison fails.
    std::map<std::string, Rows> t;
    t["item"] = Render<ItemData>(c.ItemDataList(), [](const ItemData& r) -> std::vector<S> {
        return {Str(r.Id()),   Str(r.Type()),     Str(r.Value()), Str(r.Up_limit()),
                Str(r.Rare()), Str(r.Money_id()), Str(r.Money())};
    });
    t["ability"] = Render<AbilityData>(c.AbilityDataList(), [](const AbilityData& r) -> std::vector<S> {
        return {Str(r.Id()), r.Name(), Str(r.Init_value()), Str(r.Max_levelup()), Str(r.Add_value())};
    });
    t["convert"] = Render<ConvertData>(c.ConvertDataList(), [](const ConvertData& r) -> std::vector<S> {
        return {Str(r.Resource()), Str(r.Coin())};
    });
    t["map"] = Render<MapData>(c.MapDataList(), [](const MapData& r) -> std::vector<S> {
        return {Str(r.Id()),          Str(r.X()),      Str(r.Y()),
                Str(r.X_zone()),      Str(r.Y_zone()), Str(r.Resource_point()),
                Str(r.Reborn_point())};
    });
    // Explosionvalue is the one cell here formatted as a float. It goes through the same fmt
    // format as in Expected, so equal floats give equal text.
    t["weapon"] = Render<WeaponData>(c.GetWeaponData(), [](const WeaponData& r) -> std::vector<S> {
        return {Str(r.Id()),
                Str(r.Hurt()),
                Str(r.Debuffid()),
                Str(r.Distance()),
                Str(r.Range()),
                Str(r.Trajectory()),
                Str(r.Explosiontype()),
                fmt::format("{}", r.Explosionvalue()),
                r.Bullet(),
                r.Texture(),
                r.Effect(),
                r.Cn_des(),
                r.En_des()};
    });
    t["level"] = Render<LevelData>(c.LevelDataList(), [](const LevelData& r) -> std::vector<S> {
        return {Str(r.Level()), Str(r.Exp()), Str(r.Speed()), Str(r.Size())};
    });
    t["shop"] = Render<ShopData>(c.GetShopData(), [](const ShopData& r) -> std::vector<S> {
        return {Str(r.Item_id()), Str(r.Money_id()), Str(r.Money())};
    });
    // Property is decoded into a list of pairs, so it has to be put together again to match its
    // single source cell.
    t["buff"] = Render<BuffData>(c.BuffDataList(), [](const BuffData& r) -> std::vector<S> {
        return {Str(r.Id()),        r.Name(),      Str(r.Positive()), Pairs(r.Property()),
                Str(r.Infection()), Str(r.Time()), r.Effect()};
    });
    t["pay"] = Render<PayData>(c.PayDataList(), [](const PayData& r) -> std::vector<S> {
        return {Str(r.Id()),       Str(r.Type()), Str(r.Num()), Str(r.Packid()), Str(r.Money()),
                Str(r.Platform()), r.Storeid(),   r.Texture(),  r.Descript()};
    });
    t["coin"] = Render<CoinData>(c.CoinDataList(), [](const CoinData& r) -> std::vector<S> {
        return {Str(r.Id()),      Str(r.Type()),     Str(r.Num()), Str(r.Present()),
                Str(r.Diamond()), Str(r.Platform()), r.Texture(),  r.Descript()};
    });
    t["event"] = Render<EventData>(c.EventDataList(), [](const EventData& r) -> std::vector<S> {
        return {Str(r.Event_type()), Str(r.Sub_event_type()), Str(r.Target_type()), Str(r.Count()),
                Str(r.Pack_id())};
    });
    // The abilities come back as a list of numbers and are joined into one cell; the other columns
    // are plain numbers and texts.
    t["skin"] = Render<SkinData>(c.GetSkinData(), [](const SkinData& r) -> std::vector<S> {
        return {Str(r.Id()), Str(r.Type()), Ints(r.AbilityList()), Str(r.Star()),
                r.Name(),    r.Deathid(),   r.Skinname(),          r.Describe()};
    });
    t["pack"] = Render<PackData>(c.PackDataList(), [](const PackData& r) -> std::vector<S> {
        return {Str(r.Id()), Pairs(r.Item())};
    });
    t["rank"] = Render<RData>(c.RankDataList(), [](const RData& r) -> std::vector<S> {
        return {Str(r.Rank()), Str(r.Levelup_stars()), Str(r.Increased_ranking()), Str(r.Decreased_ranking()),
                Str(r.Diamond())};
    });
    t["skill"] = Render<SData>(c.SkillDataList(), [](const SData& r) -> std::vector<S> {
        return {Str(r.Id()),      r.Name(),       Str(r.Selfeffect()), Str(r.Buffid()), Str(r.Trapid()),
                Str(r.Trapnum()), Str(r.Range()), Str(r.Bomb()),       r.Effect()};
    });
    t["string"] = Render<StringData>(c.StringDataList(), [](const StringData& r) -> std::vector<S> {
        return {Str(r.Id()), r.Chinese(), r.English(), r.Texture()};
    });
    t["trap"] = Render<TrapData>(c.TrapDataList(), [](const TrapData& r) -> std::vector<S> {
        return {Str(r.Id()),   r.Name(),      Str(r.Damage()), Str(r.Buffid()),
                Str(r.Time()), Str(r.Once()), r.Effect()};
    });
    t["increment"] =
        Render<IncrementData>(c.IncrementDataList(), [](const IncrementData& r) -> std::vector<S> {
            return {Str(r.Type()), Str(r.Num()), Str(r.Money_id()), Str(r.Money())};
        });
    t["debris"] = Render<DebrisData>(c.DebrisDataList(), [](const DebrisData& r) -> std::vector<S> {
        return {Str(r.Id()), Str(r.Item_id()), r.Texture()};
    });
    t["packshop"] = Render<PackShopData>(c.PackShopDataList(), [](const PackShopData& r) -> std::vector<S> {
        return {Str(r.Packid()), Str(r.Money_id()), Str(r.Money()), r.Descript()};
    });
    return t;
}

// A source row as the decoder gives it back: floats as the float they narrow to.
std::vector<S> Expected(const tablec::SourceTable& table, std::vector<S> row) {
    // Cells and layout columns share one index, so the row must have no more cells than the layout
    // has columns. The row is a copy, and the source table stays as it was read.
    for (std::size_t c = 0; c < row.size(); ++c) {
        if (table.layout->columns[c].kind == TableColumnKind::Float) {
            // Brings different spellings of a number to one form: "1.50" becomes the float 1.5 and
            // then "1.5", which is what the decoded side prints for the same float.
            row[c] = fmt::format("{}", std::stof(row[c]));
        }
    }
    return row;
}

TEST(TableRoundTrip, CompiledTablesDecodeToTheSourceRows) {
    GameConfigManager config;
    int completions = 0;
    DecodeCompiledTables(config, completions);
    // The decoder must report completion exactly once, neither zero times nor once per table.
    EXPECT_EQ(completions, 1);
    const auto sources = tablec::ReadTableSources(TABLE_SOURCES_DIR);
    // Decoded has 20 tables, and const, which has no entry there, makes 21.
    EXPECT_EQ(sources.size(), 21u) << "every table has a source";
    const auto decoded = Decoded(config);
    for (const tablec::SourceTable& source : sources) {
        const std::string name(source.layout->name);
        SCOPED_TRACE(name);
        // Must come before the lookup below, which would fail for const because Decoded gives no
        // rows for it.
        if (name == "const") {
            continue;  // decoded and dropped
        }
        // Stops the test before at() would throw for a table without an entry in Decoded.
        ASSERT_TRUE(decoded.count(name));
        const Rows& rows = decoded.at(name);
        // Equal counts are required first, because the loop uses one index for both sides; a
        // source with fewer rows would otherwise be read past its end.
        ASSERT_EQ(rows.size(), source.rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // The whole row is compared at once, so a failure prints all its cells. The number
            // counts data rows from 0 and is not a line of the source file.
            EXPECT_EQ(rows[r], Expected(source, source.rows[r])) << "row " << r;
        }
    }
}

}  // namespace
