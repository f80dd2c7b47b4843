// The table file decoder: golden blocks, the one-table-per-frame timing, progress and the
// completion callback, and the handling of unaccepted names and malformed or truncated files.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include "data/GameConfigManager.h"
#include "data/PieceData.h"
#include "data/TableFileBuilder.h"
#include "data/TableLayouts.h"

namespace {

// Lets byte lists be written as plain int literals. Values have to lie between 0 and 255, since
// the cast would silently cut off the rest.
std::vector<std::uint8_t> Hex(std::initializer_list<int> bytes) {
    std::vector<std::uint8_t> out;
    for (int b : bytes) {
        out.push_back(static_cast<std::uint8_t>(b));
    }
    return out;
}

// The 26-byte golden "shop" block and the 37-byte golden "ability" block.
const std::vector<std::uint8_t> kShopBlock =
    Hex({0x00, 0x04, 0x73, 0x68, 0x6F, 0x70, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
         0x03, 0x00, 0x00, 0x02, 0xBD, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x64});
const std::vector<std::uint8_t> kAbilityBlock =
    Hex({0x00, 0x07, 0x61, 0x62, 0x69, 0x6C, 0x69, 0x74, 0x79, 0x00, 0x00, 0x00, 0x01,
         0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x48, 0x50, 0x00,
         0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x05});

// The first list is taken by value, so the shared constants passed in stay unchanged.
std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Records what a decoding run reports.
struct DecodeRun {
    // One entry for each table that was decoded, in file order.
    std::vector<float> progress;
    int completions = 0;
};

// Both callbacks hold a reference to run, so it must outlive the task. The bytes are moved into
// the task, which needs them across several steps.
TableDecodeTask MakeTask(GameConfigManager& config, std::vector<std::uint8_t> bytes, DecodeRun& run) {
    return config.DecodeInto(
        std::move(bytes), [&run] { ++run.completions; }, [&run](float p) { run.progress.push_back(p); });
}

// Runs a task to its end the way the frame loop does; returns the number of steps.
int RunToEnd(TableDecodeTask& task) {
    // Starts at 1 to count the final MoveNext too, the one that returns false. A good file with n
    // tables therefore takes n + 1 steps: one for each table and one for the completion.
    int steps = 1;
    while (task.MoveNext()) {
        ++steps;
    }
    return steps;
}

TEST(TableDecoder, GoldenShopBlockGivesOneRowProgressOneThenCompletionNextStep) {
    GameConfigManager config;
    DecodeRun run;
    engine::LogCapture log;
    TableDecodeTask task = MakeTask(config, kShopBlock, run);
    EXPECT_TRUE(config.GetShopData().empty()) << "DecodeData does no work before the task is started";

    // The first step decodes the only table and reports progress, but returns true because the
    // completion is still to come. The second step runs the completion and returns false, and a
    // further call does nothing.
    EXPECT_TRUE(task.MoveNext());
    ASSERT_EQ(config.GetShopData().size(), 1u);
    const ShopData& row = *config.GetShopData()[0];
    EXPECT_EQ(row.Item_id(), 701);
    EXPECT_EQ(row.Money_id(), 1);
    EXPECT_EQ(row.Money(), 100);
    // Progress is the share of bytes read so far; with a single block it is 26 of 26.
    EXPECT_EQ(run.progress, std::vector<float>{1.0f});
    EXPECT_EQ(run.completions, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "table name:shop"));

    EXPECT_FALSE(task.MoveNext());
    EXPECT_EQ(run.completions, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "table: shop read end..."));
    EXPECT_FALSE(task.MoveNext());
    EXPECT_EQ(run.completions, 1) << "the completion runs once";
}

TEST(TableDecoder, DecodeDataFillsTheOneInstance) {
    GameConfigManager& instance = GameConfigManager::GetInstance();
    EXPECT_EQ(&instance, &GameConfigManager::GetInstance());
    bool done = false;
    // The static call fills the instance shared by the whole process, so these rows remain for
    // tests that run later. The other decoding tests here use a config of their own.
    TableDecodeTask task = GameConfigManager::DecodeData(
        kShopBlock, [&] { done = true; }, [](float) {});
    RunToEnd(task);
    EXPECT_TRUE(done);
    ASSERT_NE(instance.GetShopDataByItemID(701), nullptr);
    EXPECT_EQ(instance.GetShopDataByItemID(701)->Money(), 100);
}

TEST(TableDecoder, GoldenAbilityBlockReadsColumnOneAsText) {
    GameConfigManager config;
    DecodeRun run;
    TableDecodeTask task = MakeTask(config, kAbilityBlock, run);
    RunToEnd(task);
    const AbilityData* row = config.GetAbilityDataByID(1);
    ASSERT_NE(row, nullptr);
    // The text has a variable length, so the three values checked below would be read from the
    // wrong place if column 1 were taken for an int cell.
    EXPECT_EQ(row->Name(), "HP");
    EXPECT_EQ(row->Init_value(), 100);
    EXPECT_EQ(row->Max_levelup(), 10);
    EXPECT_EQ(row->Add_value(), 5);
}

// A component to run the task on, as the start-up does.
class DecodeHost : public engine::Component {};

TEST(TableDecoder, RunsOneTablePerFrameOnAComponent) {
    engine::Engine world;
    auto* host = engine::GameObject::Create("Drive")->AddComponent<DecodeHost>();
    GameConfigManager config;
    DecodeRun run;
    // 26 + 37 = 63 bytes, the total that the progress values below are measured against.
    const auto bytes = Concat(kShopBlock, kAbilityBlock);

    // The start call runs the first step itself. Two ticks are then enough for the rest: one
    // decodes the ability table and one runs the completion.
    ASSERT_NE(host->StartTask(MakeTask(config, bytes, run).AsStep()), 0u);
    EXPECT_EQ(config.GetShopData().size(), 1u) << "the first table is decoded inside the start call";
    EXPECT_TRUE(config.AbilityDataList().empty());

    world.Tick(1.0f / 30);
    EXPECT_EQ(config.AbilityDataList().size(), 1u);
    EXPECT_EQ(run.completions, 0);

    world.Tick(1.0f / 30);
    EXPECT_EQ(run.completions, 1) << "the completion comes one frame after the last table";
    ASSERT_EQ(run.progress.size(), 2u);
    // After the shop block 26 of the 63 bytes are read, about 0.41; after the ability block all of
    // them are, which gives exactly 1.
    EXPECT_FLOAT_EQ(run.progress[0], 26.0f / 63.0f);
    EXPECT_EQ(run.progress[1], 1.0f);
}

TEST(TableDecoder, EmptyFileCompletesAtOnceWithoutProgress) {
    GameConfigManager config;
    DecodeRun run;
    TableDecodeTask task = MakeTask(config, {}, run);
    // With no table to decode, the completion does not wait for a second step: the first one runs
    // it and already returns false.
    EXPECT_FALSE(task.MoveNext());
    EXPECT_EQ(run.completions, 1);
    EXPECT_TRUE(run.progress.empty());
}

TEST(TableDecoder, UnacceptedNameMidFileKeepsEarlierTablesAndCompletes) {
    // "Shop" differs from an accepted name only in its capital letter, so it also shows that names
    // are compared with their case. The empty name is refused in the same way.
    for (const char* name : {"Shop", "unknown", ""}) {
        SCOPED_TRACE(name);
        GameConfigManager config;
        DecodeRun run;
        engine::LogCapture log;
        TableFileBuilder after;
        after.Block(name, 1, 3, {1, 2, 3});
        const auto bytes = Concat(Concat(kShopBlock, after.Bytes()), kAbilityBlock);
        TableDecodeTask task = MakeTask(config, bytes, run);
        // The first step decodes the shop table. The second meets the unaccepted name and runs the
        // completion at once, without a step of its own for it.
        EXPECT_EQ(RunToEnd(task), 2);
        EXPECT_EQ(config.GetShopData().size(), 1u);
        EXPECT_TRUE(config.AbilityDataList().empty()) << "nothing after the unaccepted name is read";
        EXPECT_EQ(run.completions, 1);
        EXPECT_EQ(run.progress.size(), 1u) << "no progress for the unaccepted block";
        // The name is logged before it is refused, so the log tells where the reading ended.
        EXPECT_TRUE(log.Contains(engine::LogLevel::Info, std::string("table name:") + name));
    }
}

TEST(TableDecoder, DecodesExtraColumnsConstBlocksDuplicatesAndEmptyRows) {
    TableFileBuilder file;
    // Five blocks in a row: const cells that are stepped over without becoming rows, a weapon
    // block with all 13 columns but no rows, two ability blocks that share id 2, and a level block
    // with no rows. A wrong length in any of them would put the following block out of place.
    file.Block("const", 1, 4, {std::string("1,2"), 10, 20, 30})
        .Block("weapon", 0, 13, {})
        .Block("ability", 1, 5, {2, std::string(""), 7, 1, 3})
        .Block("ability", 1, 5, {2, std::string("second"), 8, 1, 3})
        .Block("level", 0, 4, {});
    GameConfigManager config;
    int requests = 0;
    // The path check inside the loader also shows that weapon is the only one of these tables to
    // ask for a file.
    config.SetTextLoader([&](const std::string& path, GameConfigManager::TextAnswer answer) {
        EXPECT_EQ(path, "Json/weapon.json");
        ++requests;
        answer("[]");
    });
    DecodeRun run;
    TableDecodeTask task = MakeTask(config, file.Bytes(), run);
    // Five tables and the completion step make six; only the five tables report progress.
    EXPECT_EQ(RunToEnd(task), 6);
    EXPECT_EQ(requests, 1) << "a completion table with no rows still asks for its file";
    EXPECT_TRUE(config.GetWeaponData().empty());
    ASSERT_EQ(config.AbilityDataList().size(), 2u);
    // Both rows stay in the list, and the lookup by id returns the first that matches.
    EXPECT_EQ(config.GetAbilityDataByID(2)->Name(), "") << "the first block's row wins";
    EXPECT_EQ(config.AbilityDataList()[1]->Name(), "second");
    EXPECT_EQ(run.progress.size(), 5u);
    EXPECT_EQ(run.progress.back(), 1.0f);
    for (std::size_t i = 1; i < run.progress.size(); ++i) {
        EXPECT_LE(run.progress[i - 1], run.progress[i]);
    }
}

TEST(TableDecoder, WeaponColumnSevenIsATextCell) {
    // Column 7 (the explosion value) is a length-prefixed text cell, like the string columns.
    TableFileBuilder file;
    // The shop block behind the weapon row is the real check. The text "1.5" takes 2 + 3 = 5 bytes
    // where an int cell takes 4, so a decoder that read column 7 as an int would look for the next
    // block at the wrong offset.
    file.Block("weapon", 1, 8, {701, 10, 0, 5, 6, 1, 2, std::string("1.5")})
        .Block("shop", 1, 3, {701, 1, 100});
    GameConfigManager config;
    config.SetTextLoader([](const std::string&, GameConfigManager::TextAnswer answer) {
        answer(R"([[701, 1, 2, 1.5, "b", "t", "e", "中文", "en"]])");
    });
    DecodeRun run;
    TableDecodeTask task = MakeTask(config, file.Bytes(), run);
    RunToEnd(task);
    ASSERT_NE(config.GetWeaponDataByType(701), nullptr);
    EXPECT_EQ(config.GetWeaponDataByType(701)->Cn_des(), "中文");
    EXPECT_EQ(config.GetShopData().size(), 1u);
}

TEST(TableDecoder, InvalidUtf8BecomesReplacementCharacters) {
    TableFileBuilder file;
    // The byte FF can never occur in UTF-8, and E4 B8 is the start of a three-byte character that
    // is cut off. Each of the two faults gives one replacement character, so the two cut bytes
    // yield one and not two. The literals are split before the B, which would otherwise be read as
    // a further hex digit.
    file.Block("ability", 1, 5,
               {1,
                std::string("A\xFF"
                            "B\xE4\xB8"),
                1, 1, 1});
    GameConfigManager config;
    DecodeRun run;
    TableDecodeTask task = MakeTask(config, file.Bytes(), run);
    RunToEnd(task);
    ASSERT_EQ(config.AbilityDataList().size(), 1u);
    EXPECT_EQ(config.AbilityDataList()[0]->Name(),
              "A\xEF\xBF\xBD"
              "B\xEF\xBF\xBD");
}

// Malformed blocks after a good one: each is logged with the table name and offset, decoding stops
// there, the good table stays and the completion still runs.
TEST(TableDecoder, MalformedBlockStopsKeepsEarlierTablesAndCompletes) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> block;
        const char* logged;
    };
    // Builds a block from single writer calls and not through Block, so that lengths and counts
    // can contradict the data that follows.
    auto block = [](auto build) {
        TableFileBuilder b;
        build(b);
        return b.Bytes();
    };
    // The good shop block is 26 bytes long, so a fault in the name is reported at offset 26. The
    // name "shop" takes 2 + 4 bytes, which puts the counts behind it at offset 32. The column
    // messages give the accepted range, which for shop is exactly 3.
    const std::vector<Case> cases = {
        {"negative name length", block([](auto& b) { b.Int16(-1).Int32(0); }), "offset 26"},
        {"name past the end", block([](auto& b) { b.Int16(0x7FFF).Int32(0); }), "offset 26"},
        {"negative rows", block([](auto& b) { b.Text("shop").Int32(-1).Int32(3); }),
         "\"shop\" at offset 32: negative row count -1"},
        {"too few columns", block([](auto& b) { b.Text("shop").Int32(1).Int32(2).Int32(1).Int32(1); }),
         "2 columns (must be 3 to 3)"},
        {"too many columns", block([](auto& b) { b.Text("item").Int32(1).Int32(8); }),
         "8 columns (must be 7 to 7)"},
        {"rows that cannot fit", block([](auto& b) { b.Text("shop").Int32(0x7FFFFFFF).Int32(3).Int32(1); }),
         "rows need at least"},
        {"negative text length", block([](auto& b) {
             // The row has 4 + 2 + 12 = 18 bytes, the least an ability row can take. It therefore
             // gets past the check that the rows fit and fails only at the text length, in row 0,
             // column 1.
             b.Text("ability").Int32(1).Int32(5).Int32(1).Int16(-5).Int32(0).Int32(0).Int32(0);
         }),
         "text cell (0, 1)"},
        {"text past the end", block([](auto& b) {
             // The same row size as above, but here the length 0x7000, or 28672, is valid as a
             // number and reaches far beyond the end of the file.
             b.Text("ability").Int32(1).Int32(5).Int32(1).Int16(0x7000).Int32(0).Int32(0).Int32(0);
         }),
         "text cell (0, 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameConfigManager config;
        DecodeRun run;
        engine::LogCapture log;
        // The ability block at the end is well formed. That it is not decoded shows that the
        // reader does not look for a new start after a fault.
        TableDecodeTask task = MakeTask(config, Concat(Concat(kShopBlock, c.block), kAbilityBlock), run);
        RunToEnd(task);
        EXPECT_EQ(config.GetShopData().size(), 1u);
        EXPECT_TRUE(config.AbilityDataList().empty());
        EXPECT_EQ(run.completions, 1);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.logged)) << log.Lines().back().second;
    }
}

TEST(TableDecoder, TruncatedFileDecodesTheWholeBlocksAtEveryCut) {
    const auto file = Concat(kShopBlock, kAbilityBlock);
    // Tries the lengths 0 to 62; the complete file of 63 bytes is left out, so the ability table
    // can never be whole.
    for (std::size_t cut = 0; cut < file.size(); ++cut) {
        SCOPED_TRACE(cut);
        GameConfigManager config;
        DecodeRun run;
        engine::LogCapture log;
        TableDecodeTask task =
            MakeTask(config, std::vector<std::uint8_t>(file.begin(), file.begin() + cut), run);
        RunToEnd(task);
        EXPECT_EQ(config.GetShopData().size(), cut >= kShopBlock.size() ? 1u : 0u);
        EXPECT_TRUE(config.AbilityDataList().empty());
        EXPECT_EQ(run.completions, 1);
        // Cuts at 0 and 26 fall exactly between blocks, and such a file counts as complete. The
        // other 61 cuts leave part of a block and log one error each.
        EXPECT_EQ(log.Count(engine::LogLevel::Error), cut == 0 || cut == kShopBlock.size() ? 0u : 1u);
    }
}

// A grid handed straight to AddData with fewer columns than its builder reads adds nothing.
TEST(TableDecoder, AddDataRefusesAGridNarrowerThanItsRows) {
    struct Case {
        const char* name;
        std::int32_t columns;
        std::size_t errors;
    };
    // No column of const is read, so even a grid without columns is accepted there and adds
    // nothing. A shop grid with three columns is just wide enough.
    const std::vector<Case> cases = {{"shop", 2, 1}, {"ability", 0, 1}, {"const", 0, 0}, {"shop", 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.columns));
        GameConfigManager config;
        engine::LogCapture log;
        config.AddData(c.name, std::make_shared<TableGrid>(2, c.columns), 2);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), c.errors);
        EXPECT_TRUE(config.AbilityDataList().empty());
        // Rows appear only for the shop grid with three columns: two, one for each grid row,
        // although no cell was set. The check on columns is needed because const has no error
        // either.
        EXPECT_EQ(config.GetShopData().size(), c.errors == 0 && c.columns == 3 ? 2u : 0u);
    }
}

TEST(TableDecoder, ColumnTypesAndAcceptedNames) {
    EXPECT_TRUE(GameConfigManager::IsTableExits("packshop"));
    EXPECT_TRUE(GameConfigManager::IsTableExits("const"));
    EXPECT_FALSE(GameConfigManager::IsTableExits("Item"));
    EXPECT_FALSE(GameConfigManager::IsTableExits("piece"));
    EXPECT_TRUE(GameConfigManager::IsInt("ability", 0));
    EXPECT_FALSE(GameConfigManager::IsInt("ability", 1));
    EXPECT_FALSE(GameConfigManager::IsInt("weapon", 7));
    EXPECT_FALSE(GameConfigManager::IsInt("skin", 2));
    EXPECT_TRUE(GameConfigManager::IsInt("skin", 3));
    EXPECT_FALSE(GameConfigManager::IsInt("const", 0));
    // False is also the answer for an unknown table or a column outside the list, so it does not
    // by itself mean a text cell.
    EXPECT_FALSE(GameConfigManager::IsInt("nothing", 0));
    EXPECT_FALSE(GameConfigManager::IsInt("item", 7)) << "outside the list";
    // PieceData answers for its own columns, although "piece" is not an accepted table name.
    EXPECT_TRUE(PieceData::IsInt(3));

    const std::vector<std::uint8_t> b = {0xFF, 0xFE, 0x02, 0xBD};
    // The high byte comes first. The first two bytes give 0xFFFE, which is -2 as a signed 16-bit
    // number, and the bytes after them are ignored. The 32-bit read takes all four.
    EXPECT_EQ(GameConfigManager::BytesToInt16(b), -2);
    EXPECT_EQ(GameConfigManager::BytesToInt32(b), static_cast<std::int32_t>(0xFFFE02BD));
    EXPECT_EQ(GameConfigManager::BytesToStr(std::vector<std::uint8_t>{'H', 'P'}), "HP");
}

// The one layout of each table gives the file format's column type lists, read columns and
// completion files (i int cell, s text cell, f the float column, a text cell too).
TEST(TableDecoder, LayoutsGiveEachTablesTypesReadColumnsAndCompletionFile) {
    struct Case {
        const char* name;
        const char* types;
        int read;
        const char* completion;
    };
    // The number is how many leading columns must be in the table file. It is the full width for
    // tables without a completion file, except const, of which nothing is read. For the others the
    // remaining columns come from the JSON: weapon has 13 columns, 5 from the table file and 8
    // from Json/weapon.json.
    const std::vector<Case> cases = {
        {"item", "iiiiiii", 7, ""},
        {"ability", "isiii", 5, ""},
        {"convert", "ii", 2, ""},
        {"map", "iiiiiii", 7, ""},
        {"weapon", "iiiiiiifsssss", 5, "Json/weapon.json"},
        {"level", "iiii", 4, ""},
        {"shop", "iii", 3, ""},
        {"buff", "isisiis", 7, ""},
        {"const", "siii", 0, ""},
        {"pay", "iiiiiisss", 7, "Json/pay.json"},
        {"coin", "iiiiiiss", 6, "Json/coin.json"},
        {"event", "iiiii", 5, ""},
        {"skin", "iisissss", 3, "Json/skin.json"},
        {"pack", "is", 2, ""},
        {"rank", "iiiii", 5, ""},
        {"skill", "isiiiiiis", 9, ""},
        {"string", "isss", 4, ""},
        {"trap", "isiiiis", 7, ""},
        {"increment", "iiii", 4, ""},
        {"debris", "iis", 2, "Json/debris.json"},
        {"packshop", "iiis", 3, "Json/packshop.json"},
    };
    // An ASSERT, because the loop below uses one index for both lists and would run past the end
    // of the shorter one.
    ASSERT_EQ(kTableLayouts.size(), cases.size());
    for (std::size_t t = 0; t < cases.size(); ++t) {
        const Case& c = cases[t];
        SCOPED_TRACE(c.name);
        // Position counts as well as content, so a table added to the layouts needs its case at
        // the same place in the list above.
        EXPECT_EQ(kTableLayouts[t]->name, c.name) << "table-file order";
        const TableLayout* layout = FindTableLayout(c.name);
        ASSERT_NE(layout, nullptr);
        std::string types;
        for (const TableColumn& column : layout->columns) {
            types += column.TypeLetter();
        }
        EXPECT_EQ(types, c.types);
        EXPECT_EQ(layout->ReadColumns(), c.read);
        EXPECT_EQ(layout->completionFile, c.completion);
        for (int column = 0; column < static_cast<int>(types.size()); ++column) {
            // Ties the public type query to the same layout: only the letter i may answer true,
            // and both s and f must answer false.
            EXPECT_EQ(GameConfigManager::IsInt(c.name, column), types[column] == 'i') << column;
        }
    }
    EXPECT_EQ(ItemData::IsInt(6), true);
    EXPECT_EQ(SkinData::IsInt(2), false);
    EXPECT_EQ(WeaponData::IsInt(7), false);
}

}  // namespace
