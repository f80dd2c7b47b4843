// tablec: the sources' checks and the exact bytes of what it writes.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TableCompiler.h"

namespace {

// Compiles short table sources held in strings or scratch folders and compares the results with
// exact bytes, texts and error messages. Most tests call ParseTableSource with a layout from
// Layout, whose name must be a known table, and hand the result to CompileTables. The folder tests
// go through ReadTableSources instead, then WriteCompiledTables or the tablec program itself. Each
// folder test builds its own scratch folder and removes it at the end.
const TableLayout& Layout(std::string_view name) {
    return *FindTableLayout(name);
}

TEST(TableCompiler, ShopSourceCompilesToTheGoldenBlock) {
    // The source also holds a comment line, a CRLF ending and a blank line; none of them may leave
    // a trace in the compiled bytes.
    const auto table = tablec::ParseTableSource(
        Layout("shop"), "# prices\nItem_id\tMoney_id\tMoney\r\n\n701\t1\t100\n", "shop.tsv");
    const auto compiled = tablec::CompileTables({table});
    const std::vector<std::uint8_t> golden = {0x00, 0x04, 0x73, 0x68, 0x6F, 0x70, 0x00, 0x00, 0x00,
                                              0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x02, 0xBD,
                                              0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x64};
    // The whole block is compared, so a change of field order, number width or byte order fails
    // here.
    EXPECT_EQ(compiled.configBytes, golden);
    EXPECT_TRUE(compiled.completionFiles.empty());
}

TEST(TableCompiler, CompletionColumnsGoToTheirElements) {
    const auto table = tablec::ParseTableSource(
        Layout("skin"),
        "Id\tType\tAbility\tStar\tName\tDeathid\tSkinname\tDescribe\n613\t1\t3,,3\t2\t小\"蓝\"\td\ts\tx\n",
        "skin.tsv");
    const auto compiled = tablec::CompileTables({table});
    ASSERT_EQ(compiled.completionFiles.size(), 1u);
    EXPECT_EQ(compiled.completionFiles[0].first, "skin.json");
    // The element starts with the id and leaves out Type and Ability. Name comes before Star
    // although the source has them the other way round, so the order is not that of the source
    // columns. Quotes are escaped, while the Chinese characters stay as UTF-8.
    EXPECT_EQ(compiled.completionFiles[0].second,
              "[\n  [613, \"小\\\"蓝\\\"\", 2, \"d\", \"s\", \"x\"]\n]\n");
    // The table file carries every column: ints as int32, the rest as texts.
    tablec::TableFileWriter expected;
    expected.BlockHeader("skin", 1, 8);
    expected.Int32(613);
    expected.Int32(1);
    // The list cell is stored as its text, with the empty middle element kept.
    expected.Text("3,,3");
    expected.Int32(2);
    expected.Text("小\"蓝\"");
    expected.Text("d");
    expected.Text("s");
    expected.Text("x");
    EXPECT_EQ(compiled.configBytes, expected.Bytes());
}

TEST(TableCompiler, EmptyTableWritesAnEmptyCompletionArray) {
    const auto table = tablec::ParseTableSource(Layout("debris"), "Id\tItem_id\tTexture\n", "debris.tsv");
    const auto compiled = tablec::CompileTables({table});
    // A header without rows is a valid source. The completion file is still produced, as an empty
    // array rather than nothing.
    EXPECT_EQ(compiled.completionFiles[0].second, "[]\n");
}

TEST(TableCompiler, BadSourcesAreRejectedWithFileAndLine) {
    struct Case {
        const char* table;
        const char* text;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"shop", "Item_id\tMoney\n", "t.tsv:1: the header must name the columns"},
        {"shop", "", "t.tsv: no header line"},
        {"shop", "Item_id\tMoney_id\tMoney\n701\t1\n", "t.tsv:2: 2 fields, the table has 3 columns"},
        {"shop", "Item_id\tMoney_id\tMoney\n701\t1\t1e2\n", "column Money \"1e2\" is not a decimal int32"},
        {"shop", "Item_id\tMoney_id\tMoney\n701\t1\t2147483648\n", "is not a decimal int32"},
        {"shop", "Item_id\tMoney_id\tMoney\n701\t1\t 5\n", "is not a decimal int32"},
        {"pack", "Id\tItem\n1\t1,2|\n", "column Item \"1,2|\" is not a pair list"},
        {"pack", "Id\tItem\n1\t\n", "is not a pair list"},
        {"skin", "Id\tType\tAbility\tStar\tName\tDeathid\tSkinname\tDescribe\n1\t1\t1,x\t1\tn\td\ts\tx\n",
         "column Ability \"1,x\" is not a comma-separated list"},
        {"weapon",
         "Id\tHurt\tDebuffid\tDistance\tRange\tTrajectory\tExplosiontype\tExplosionvalue\tBullet\tTexture\tEf"
         "fect\tCn_"
         "des\tEn_des\n701\t1\t0\t1\t1\t1\t1\t2\tb\tt\te\tc\te\n",
         "column Explosionvalue \"2\" is not a number written with '.', 'e' or 'E'"},
        {"ability", "Id\tName\tInit_value\tMax_levelup\tAdd_value\n1\tH\xFFP\t1\t1\t1\n",
         "is not valid UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            tablec::ParseTableSource(Layout(c.table), c.text, "t.tsv");
            ADD_FAILURE() << "accepted";
        } catch (const tablec::CompileError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

// A fresh scratch folder with an empty "src" folder in it.
std::filesystem::path ScratchFolder(const std::string& name) {
    // The process id keeps test processes running at the same time apart, and remove_all clears
    // what an aborted run with the same id may have left.
    const auto folder = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "src");
    return folder;
}

TEST(TableCompiler, FolderWithAnUnknownTableIsRejectedAndOutputsAreWritten) {
    const auto folder = ScratchFolder("tablec_test");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // folder is read.
    std::ofstream(folder / "src" / "shop.tsv") << "Item_id\tMoney_id\tMoney\n701\t1\t100\n";
    std::ofstream(folder / "src" / "packshop.tsv")
        << "Packid\tMoney_id\tMoney\tDescript\n50\t2\t10\t一元礼包\n";

    const auto tables = tablec::ReadTableSources(folder / "src");
    ASSERT_EQ(tables.size(), 2u);
    // By file name packshop would come before shop, so finding shop first shows that the order is
    // not alphabetical.
    EXPECT_EQ(tables[0].layout->name, "shop") << "table-file order, not folder order";
    // Neither out nor Json exists yet, so the writer has to create the folders.
    tablec::WriteCompiledTables(tablec::CompileTables(tables), folder / "out" / "Json");
    // Shop takes 6 bytes of name, 8 of counts and 12 for three ints: 26. The text of packshop is
    // 14 bytes: a 2-byte length and four characters of 3 bytes each.
    EXPECT_EQ(std::filesystem::file_size(folder / "out" / "Json" / "config.dat.bytes"), 26u + 44u)
        << "shop, then packshop: name 10, counts 8, ints 12, text 14";
    EXPECT_TRUE(std::filesystem::exists(folder / "out" / "Json" / "packshop.json"));
    EXPECT_FALSE(std::filesystem::exists(folder / "out" / "Json" / "packshop.json.tmp"));

    // One unknown table name must refuse the whole folder, even though the two good sources are
    // still beside it.
    std::ofstream(folder / "src" / "shops.tsv") << "x\n";
    EXPECT_THROW(tablec::ReadTableSources(folder / "src"), tablec::CompileError);
    std::filesystem::remove_all(folder);
}

// Gives an empty string when the file cannot be opened, so a missing file shows up as a failed
// comparison.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A wrong or empty source folder must not replace good compiled tables with empty ones.
TEST(TableCompiler, FolderWithoutTableSourcesIsRefusedAndLeavesTheOldFiles) {
    const auto folder = ScratchFolder("tablec_empty");
    std::ofstream(folder / "src" / "README.txt") << "not a table\n";
    std::filesystem::create_directories(folder / "out");
    std::ofstream(folder / "out" / "config.dat.bytes") << "good tables";
    std::ofstream(folder / "out" / "skin.json") << "[]\n";

    EXPECT_THROW(tablec::ReadTableSources(folder / "src"), tablec::CompileError);
    // Runs the real program, since the exit status and the untouched output folder can only be
    // seen that way. The single quotes keep paths with spaces in one piece for the shell. The
    // error text goes outside out, so that it does not add to the files counted there.
    const std::string command = "'" TABLEC_PATH "' '" + (folder / "src").string() + "' '" +
                                (folder / "out").string() + "' 2> '" + (folder / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code. WIFEXITED rules out a process ended by
    // a signal before the code is compared with 1.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(ReadFile(folder / "err.txt").find("no table sources"), std::string::npos)
        << ReadFile(folder / "err.txt");
    EXPECT_EQ(ReadFile(folder / "out" / "config.dat.bytes"), "good tables");
    EXPECT_EQ(ReadFile(folder / "out" / "skin.json"), "[]\n");
    // The braces make a default directory_iterator, which is the end position. The two entries are
    // the files written above.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "out"), {}), 2)
        << "no temporary or new file";
    std::filesystem::remove_all(folder);
}

}  // namespace
