/*
 * Runs the SQLite wrapper against a real database file in a temporary folder made for each test.
 * The fixture opens the file, the tests send their statements through the fixture's helper, and
 * rows come back through readers that are stepped with Read and then closed. The helper holds one
 * current result, so a new operation ends the previous reader; readers are therefore closed first,
 * except where that takeover is what is tested. A log capture beside the helper shows what the
 * statements wrote to the log.
 */
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

#include "data/SqliteHelper.h"
#include "data/UserData.h"

namespace {

const std::vector<std::string> kColumns = {"id", "name", "msg"};
const std::vector<std::string> kTypes = {"INTEGER", "TEXT", "TEXT"};

// The defaulted comparison covers all three fields, so a whole result can be checked with one
// EXPECT_EQ, including the order of its rows.
struct Row {
    int id;
    std::string name;
    std::string msg;
    bool operator==(const Row&) const = default;
};

class SqliteHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random number and the test's name together keep parallel or repeated runs from
        // meeting in the same folder.
        m_Folder = std::filesystem::temp_directory_path() /
                   ("sqlite-helper-" + std::to_string(std::random_device{}()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Folder);
        m_Db.OpenDBAt(File());
    }
    void TearDown() override {
        // Closing comes first because some platforms, such as Windows, do not delete a file that
        // is still open.
        m_Db.CloseDB();
        std::filesystem::remove_all(m_Folder);
    }
    std::filesystem::path File() const { return m_Folder / "chat7.db"; }

    void CreateChatTable(const std::string& name) { m_Db.CreateTable(name, kColumns, kTypes); }

    // Drains the reader and closes it. Cells are read by position, so the query must deliver id,
    // name and msg in this order, as a Select with kColumns does.
    std::vector<Row> ReadRows(SqliteReaderPtr reader) {
        std::vector<Row> rows;
        while (reader->Read()) {
            rows.push_back({reader->GetInt32(0), reader->GetString(1), reader->GetString(2)});
        }
        reader->Close();
        return rows;
    }
    std::vector<Row> AllRows(const std::string& table) { return ReadRows(m_Db.Select(table, kColumns)); }

    std::vector<std::string> Tables() {
        std::vector<std::string> names;
        SqliteReaderPtr reader = m_Db.GetAllTables();
        while (reader->Read()) {
            names.push_back(reader->GetString(0));
        }
        reader->Close();
        return names;
    }

    std::filesystem::path m_Folder;
    SqliteHelper m_Db;
    engine::LogCapture m_Log;
};

TEST_F(SqliteHelperTest, TextRoundTripsUnchanged) {
    CreateChatTable("u42");
    // These texts would change or break the statement if they were pasted into it. The explicit
    // length of 10 in the last one keeps the part after the zero byte, which a plain C string
    // would lose.
    const std::vector<std::string> texts = {
        "it's \"quoted\"",
        "a, b,, c",
        "'); DROP TABLE u42; --",
        "SELECT * FROM sqlite_master WHERE 1=1 OR name LIKE '%'",
        "你好，世界 ? ?1 :name @x $y",
        "",
        std::string("nul\0inside", 10),
    };
    std::vector<Row> expected;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The msg column takes the list backwards: with seven texts, row 0 gets the quoted text as
        // name and the one with the zero byte as msg, and row 3 has the same text in both.
        Row row{static_cast<int>(i), texts[i], texts[texts.size() - 1 - i]};
        SqliteReaderPtr reader = m_Db.Insert("u42", kColumns, {row.id, row.name, row.msg});
        ASSERT_NE(reader, nullptr);
        // An insert yields no rows, so the very first Read is false, yet the reader exists and has
        // to be closed.
        EXPECT_FALSE(reader->Read());
        reader->Close();
        expected.push_back(row);
    }
    EXPECT_EQ(AllRows("u42"), expected);
    // The chat store names its table in single quotes; that is the same table.
    EXPECT_EQ(AllRows("'u42'"), expected);
    // Values never reach the log, only the statement with its placeholders.
    EXPECT_TRUE(m_Log.Contains("INSERT INTO u42 (id, name, msg) VALUES (?1, ?2, ?3)"));
    // The third text contains this phrase, so finding it in the log would mean that a bound value
    // had been written there.
    EXPECT_FALSE(m_Log.Contains("DROP TABLE u42"));
}

TEST_F(SqliteHelperTest, PagesOfFour) {
    CreateChatTable("u1");
    for (int i = 0; i < 10; ++i) {
        m_Db.Insert("u1", kColumns, {i, "n" + std::to_string(i), "m"})->Close();
    }
    struct Case {
        int index1;
        int index2;
        std::vector<int> ids;
    };
    // Only index1 steers the page: it is the number of rows to skip, and a page has at most four
    // rows. So {0, 99} still gives 0 to 3 and {3, 0} gives 3 to 6. With ten rows, {8, 11} ends at
    // 9 and {10, 13} is an empty page, not an error.
    const std::vector<Case> cases = {
        {0, 3, {0, 1, 2, 3}},  {4, 7, {4, 5, 6, 7}}, {8, 11, {8, 9}},
        {0, 99, {0, 1, 2, 3}}, {10, 13, {}},         {3, 0, {3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        std::vector<int> ids;
        for (const Row& row : ReadRows(m_Db.SelectTenData("u1", c.index1, c.index2))) {
            ids.push_back(row.id);
        }
        EXPECT_EQ(ids, c.ids) << "offset " << c.index1;
    }
}

TEST_F(SqliteHelperTest, BatchCommitsAllOrNothing) {
    CreateChatTable("u5");
    m_Db.BatchInsert({SqliteHelper::MakeInsert("u5", kColumns, {1, "a", "x"}),
                      SqliteHelper::MakeInsert("u5", kColumns, {2, "b", "y"})});
    const std::vector<Row> before = {{1, "a", "x"}, {2, "b", "y"}};
    EXPECT_EQ(AllRows("u5"), before);

    // The second statement names a missing table: nothing of the batch stays, and the caller hears of it.
    std::vector<SqliteStatement> batch = {
        SqliteHelper::MakeInsert("u5", kColumns, {3, "c", "z"}),
        {"INSERT INTO u6 (id, name, msg) VALUES (?1, ?2, ?3)", {4, "d", "w"}},
        SqliteHelper::MakeInsert("u5", kColumns, {5, "e", "v"})};
    EXPECT_THROW(m_Db.BatchInsert(batch), SqliteException);
    EXPECT_EQ(AllRows("u5"), before);
    EXPECT_EQ(Tables(), std::vector<std::string>{"u5"});
    EXPECT_GE(m_Log.Count(engine::LogLevel::Error), 1u);

    // The connection is usable afterwards (no transaction left open).
    m_Db.BatchInsert({SqliteHelper::MakeInsert("u5", kColumns, {3, "c", "z"})});
    // Reading through a new connection proves that the last batch was committed; a row in a
    // transaction left open would be gone, and the count would be 2.
    m_Db.CloseDB();
    m_Db.OpenDBAt(File());
    EXPECT_EQ(AllRows("u5").size(), 3u);
}

TEST_F(SqliteHelperTest, RefusesNamesThatAreNotPlainIdentifiers) {
    CreateChatTable("x");
    // The last two cover the quoted form: 'x lacks its closing quote and '' has nothing inside. A
    // complete pair around a plain name is accepted, as with 'u42' above.
    const std::vector<std::string> badNames = {
        "u1; DROP TABLE x", "u1 --", "", "u'1", "a b", "x)", "'x", "''"};
    for (const std::string& bad : badNames) {
        SCOPED_TRACE(bad);
        // SQLite cannot bind a table or column name as a parameter, so names become part of the
        // statement text. That is why the bad name is tried in each of these positions.
        EXPECT_THROW(m_Db.CreateTable(bad, kColumns, kTypes), SqliteException);
        EXPECT_THROW(m_Db.CreateTable("ok", {bad}, {"TEXT"}), SqliteException);
        EXPECT_THROW(m_Db.Insert(bad, kColumns, {1, "a", "b"}), SqliteException);
        EXPECT_THROW(m_Db.Insert("x", {"id", bad}, {1, "a"}), SqliteException);
        EXPECT_THROW(m_Db.Select(bad, kColumns), SqliteException);
        EXPECT_THROW(m_Db.Select("x", {bad}), SqliteException);
        EXPECT_THROW(m_Db.SelectTenData(bad, 0, 3), SqliteException);
        EXPECT_THROW(m_Db.Delete(bad, {{"id", 1}}), SqliteException);
        EXPECT_THROW(m_Db.Update("x", {{bad, 1}}, {{"id", 1}}), SqliteException);
    }
    // A column type goes into the statement text too. Several plain words are allowed, as the next
    // line shows, but punctuation is not.
    EXPECT_THROW(m_Db.CreateTable("ok", {"id"}, {"INTEGER); DROP TABLE x; --"}), SqliteException);
    // Creating an existing table throws, so this call also shows that none of the refused ones
    // left an "ok" table behind.
    EXPECT_NO_THROW(m_Db.CreateTable("ok", {"id"}, {"INTEGER PRIMARY KEY"}));
    EXPECT_EQ(Tables(), (std::vector<std::string>{"ok", "x"}));
    // A name is a value when it is only looked up.
    EXPECT_FALSE(m_Db.IsTableExist("u1; DROP TABLE x"));
    EXPECT_TRUE(m_Db.IsTableExist("x"));
}

TEST_F(SqliteHelperTest, TablesAndStatementFailures) {
    EXPECT_TRUE(Tables().empty());
    // The result is false for a successful creation as well; a failure is reported by an
    // exception, as for the second u9 below.
    EXPECT_FALSE(m_Db.CreateTable("u9", kColumns, kTypes));
    EXPECT_FALSE(m_Db.CreateTable("u10", kColumns, kTypes));
    // The names come back in text order, not in order of creation: "u10" sorts before "u9" because
    // '1' comes before '9'.
    EXPECT_EQ(Tables(), (std::vector<std::string>{"u10", "u9"}));
    EXPECT_THROW(m_Db.CreateTable("u9", kColumns, kTypes), SqliteException);
    EXPECT_THROW(m_Db.Select("missing", kColumns), SqliteException);
    EXPECT_THROW(m_Db.Insert("missing", kColumns, {1, "a", "b"}), SqliteException);

    // A value without a placeholder is a failing statement, and the next operation starts clean.
    engine::LogCapture log;
    EXPECT_THROW(m_Db.BatchInsert({{"INSERT INTO u9 (id) VALUES (?1)", {1, 2}}}), SqliteException);
    EXPECT_TRUE(AllRows("u9").empty());
    // AllRows just ran a new operation, which would have logged this warning if the failed batch
    // had still held its statement.
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "previous result"));

    // Lists of different lengths: nothing runs, nothing comes back.
    EXPECT_EQ(m_Db.Insert("u9", {"id", "name"}, {1, "a", "b"}), nullptr);
    EXPECT_TRUE(AllRows("u9").empty());
}

TEST_F(SqliteHelperTest, DeleteAndUpdateMatchAnyCondition) {
    CreateChatTable("u3");
    for (int i = 0; i < 4; ++i) {
        m_Db.Insert("u3", kColumns, {i, "n" + std::to_string(i), "m"})->Close();
    }
    // Conditions are joined with OR: id 1 matches the second row and name "n3" the fourth, so both
    // are changed. With AND no row would match.
    m_Db.Update("u3", {{"msg", "changed"}, {"name", "z"}}, {{"id", 1}, {"name", "n3"}})->Close();
    m_Db.Delete("u3", {{"id", 0}, {"msg", "it's"}})->Close();
    // An empty condition list deletes nothing, although SQL without a WHERE clause would clear the
    // table. The reader still comes back and is closed.
    m_Db.Delete("u3", {})->Close();
    const std::vector<Row> expected = {{1, "z", "changed"}, {2, "n2", "m"}, {3, "z", "changed"}};
    EXPECT_EQ(AllRows("u3"), expected);
}

TEST_F(SqliteHelperTest, ReadersNeverOutliveTheirResult) {
    CreateChatTable("u2");
    m_Db.Insert("u2", kColumns, {1, "a", "b"})->Close();
    m_Db.Insert("u2", kColumns, {2, "c", "d"})->Close();

    SqliteReaderPtr first = m_Db.Select("u2", kColumns);
    ASSERT_TRUE(first->Read());
    // The row has columns 0 to 2. Asking beyond them throws and does not pass for an empty text.
    EXPECT_THROW(first->GetString(3), SqliteException);
    // The next operation takes the statement object over: the old reader reads no more.
    SqliteReaderPtr second = m_Db.GetAllTables();
    EXPECT_FALSE(first->Read());
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Warning, "previous result"));
    m_Db.CloseDB();
    // Closing the database ends the open reader as well: Read answers false, while a new operation
    // on the closed helper throws.
    EXPECT_FALSE(second->Read());
    EXPECT_THROW(m_Db.GetAllTables(), SqliteException);

    // A second open of the file sees what was written.
    m_Db.OpenDBAt(File());
    EXPECT_EQ(AllRows("u2").size(), 2u);
}

TEST_F(SqliteHelperTest, OpenDBUsesThePlayersFileInThePersistentFolder) {
    // Both settings must be in place before OpenDB, which builds the file path from them: uid 77
    // gives chat77.db inside this folder.
    engine::Application::SetPersistentDataPath(m_Folder.string());
    UserData::GetInstance().SetUid(77);
    SqliteHelper helper;
    helper.OpenDB();
    helper.CreateTable("u8", kColumns, kTypes);
    helper.CloseDB();
    EXPECT_TRUE(std::filesystem::exists(m_Folder / "chat77.db"));
    EXPECT_TRUE(m_Log.Contains("\nPath:" + m_Folder.string()));
    // The uid and the data path belong to the whole process, so they are put back for the tests
    // that follow. A failed EXPECT does not leave the test, so these lines still run after one.
    UserData::GetInstance().SetUid(0);
    engine::Application::ResetForTests();
}

}  // namespace
