/*
 * Tests the chat store against real SQLite files in a temporary folder made for each test. Stored
 * lines go to one database per player with one table per partner, while conversations and world
 * lines live in memory. The fixture sets the data path and the current uid before Store() first
 * builds the manager, because together they decide which file is used. Most tests then write
 * through the manager and check two sides: StoredRows reads the file over a second connection, and
 * LinesOf flattens a conversation in memory so it can be compared.
 */
#include <any>
#include <deque>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

#include "data/SqliteHelper.h"
#include "data/UserData.h"
#include "net/protocol/SprotoType.h"
#include "social/ChatDataManager.h"

namespace {

// Uids above 2^31, so a narrowing anywhere shows.
constexpr std::int64_t kPlayer = 4'000'000'001;
constexpr std::int64_t kOtherPlayer = 4'000'000'002;
// Fits 32 unsigned bits but not 32 signed ones: narrowed to a signed int it would turn into
// -1294967173.
constexpr std::int64_t kFriendA = 3'000'000'123;
// Above 2^32, so even an unsigned 32-bit cut shows: it would turn into 705033160.
constexpr std::int64_t kFriendB = 5'000'000'456;

// The three values a partner table holds for a line. Sex and icon are not among them, so they are
// not compared here.
struct Line {
    std::int64_t uid;
    std::string name;
    std::string msg;
    bool operator==(const Line&) const = default;
};

// A null conversation and an empty one both give an empty list, so tests that care about the
// difference check the pointer themselves.
std::vector<Line> LinesOf(const std::shared_ptr<UserChat>& chat) {
    std::vector<Line> lines;
    if (chat != nullptr) {
        for (const ChatData& data : chat->m_chatList) {
            lines.push_back({data.UID(), data.Name(), data.Msg()});
        }
    }
    return lines;
}

std::shared_ptr<SprotoType::chatmsgnotice::request> Notice(std::int64_t uid, std::string name,
                                                           std::string msg) {
    auto role = std::make_shared<SprotoType::Role>();
    role->SetUid(uid);
    role->SetName(std::move(name));
    auto notice = std::make_shared<SprotoType::chatmsgnotice::request>();
    notice->SetRole(role);
    notice->SetMsg(std::move(msg));
    return notice;
}

class ChatDataManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random number keeps parallel or repeated runs apart, and the test name tells which
        // test a left-over folder came from.
        m_Folder = std::filesystem::temp_directory_path() /
                   ("chat-store-" + std::to_string(std::random_device{}()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Folder);
        // Both values are global to the process, so they are remembered before being replaced and
        // put back in TearDown.
        m_SavedPath = engine::Application::PersistentDataPath();
        m_SavedUid = UserData::GetInstance().Uid();
        engine::Application::SetPersistentDataPath(m_Folder.string());
        UserData::GetInstance().SetUid(kPlayer);
    }
    void TearDown() override {
        // The manager goes first, while its uid and path are still in force; the folder is deleted
        // last, once nothing should be using it.
        m_Store.reset();
        UserData::GetInstance().SetUid(m_SavedUid);
        engine::Application::SetPersistentDataPath(m_SavedPath);
        std::filesystem::remove_all(m_Folder);
    }

    // Built on first use rather than in SetUp, so a test can prepare the database file before the
    // manager reads its list of tables.
    ChatDataManager& Store() {
        if (m_Store == nullptr) {
            m_Store = std::make_unique<ChatDataManager>(m_Db);
        }
        return *m_Store;
    }

    // The rows of a partner table of a player's database, read straight from the file.
    std::vector<Line> StoredRows(std::int64_t player, std::int64_t partner) {
        // Opens its own connection, so the result shows what reached the file and not what the
        // manager remembers. For kPlayer and kFriendA this reads table "u3000000123" of
        // "chat4000000001.db".
        SqliteHelper db;
        db.OpenDBAt(m_Folder / ("chat" + std::to_string(player) + ".db"));
        std::vector<Line> rows;
        // The order of the names here fixes the column numbers used in the loop below.
        SqliteReaderPtr reader = db.Select("u" + std::to_string(partner), {"id", "name", "msg"});
        while (reader->Read()) {
            rows.push_back({reader->GetInt64(0), reader->GetString(1), reader->GetString(2)});
        }
        // The reader is closed before the database it reads from.
        reader->Close();
        db.CloseDB();
        return rows;
    }

    std::filesystem::path m_Folder;
    std::string m_SavedPath;
    std::int64_t m_SavedUid = 0;
    SqliteHelper m_Db;
    std::unique_ptr<ChatDataManager> m_Store;
    engine::LogCapture m_Log;
};

TEST_F(ChatDataManagerTest, StoredLinesRoundTripWithFullUidsAndUnchangedTexts) {
    ChatDataManager& store = Store();
    // Holds both kinds of quote and a statement that would drop the very table it is written to.
    // It comes back unchanged only if the text is handled as data and not as part of the SQL.
    const std::string tricky = "it's \"x\"; DROP TABLE u3000000123; --";
    store.InsertDbDataByID(kFriendA, kFriendA, "阿蓝", "你好");
    EXPECT_EQ(store.DbTables(), (std::vector<std::string>{"u3000000123"}));
    store.InsertDbDataByID(kFriendA, kPlayer, "me'; --", tricky);
    // The first insert made the table; the second, from another sender to the same partner, reuses
    // it.
    EXPECT_EQ(store.DbTables().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(m_Folder / "chat4000000001.db"));

    // Nothing in memory until read.
    EXPECT_EQ(store.GetTenMsgById(kFriendA), nullptr);
    const std::vector<Line> want = {{kFriendA, "阿蓝", "你好"}, {kPlayer, "me'; --", tricky}};
    EXPECT_EQ(StoredRows(kPlayer, kFriendA), want);

    // Unlike GetTenMsgById, this falls back to the partner's table when memory holds nothing. A
    // conversation loaded this way counts as new.
    const auto chat = store.GetUserMsgByID(kFriendA);
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->UID, kFriendA);
    EXPECT_TRUE(chat->HasNewMsg);
    EXPECT_EQ(LinesOf(chat), want);

    // A partner with neither a table nor a conversation.
    EXPECT_EQ(store.GetUserMsgByID(kFriendB), nullptr);
    EXPECT_FALSE(store.HasNewMsg(kFriendB));
}

TEST_F(ChatDataManagerTest, ATableThatExistsAlreadyIsUsedNotCreatedAgain) {
    {
        SqliteHelper db;
        // The path follows the current uid and data path, so this is the same file the manager
        // will open.
        db.OpenDBAt(SqliteHelper::DatabasePath());
        db.CreateTable("u5000000456", {"id", "name", "msg"}, {"INTEGER", "TEXT", "TEXT"});
        db.CloseDB();
    }
    ChatDataManager& store = Store();
    EXPECT_EQ(store.DbTables(), (std::vector<std::string>{"u5000000456"}));

    // Made behind the store's back after it read its list.
    {
        SqliteHelper db;
        db.OpenDBAt(SqliteHelper::DatabasePath());
        db.CreateTable("u3000000123", {"id", "name", "msg"}, {"INTEGER", "TEXT", "TEXT"});
        db.CloseDB();
    }
    // This table is in the file but not in the list the manager read earlier, so the insert must
    // cope with finding it there.
    store.InsertDbDataByID(kFriendA, kFriendA, "a", "one");
    store.InsertDbDataByID(kFriendB, kFriendB, "b", "two");
    EXPECT_EQ(StoredRows(kPlayer, kFriendA), (std::vector<Line>{{kFriendA, "a", "one"}}));
    EXPECT_EQ(StoredRows(kPlayer, kFriendB), (std::vector<Line>{{kFriendB, "b", "two"}}));
    EXPECT_TRUE(store.IsTableExist("u3000000123"));
    // The lookup is case-sensitive, although SQLite itself treats table names that differ only in
    // case as the same.
    EXPECT_FALSE(store.IsTableExist("U3000000123"));
}

TEST_F(ChatDataManagerTest, PagesReplaceOnlyTheirOwnConversation) {
    ChatDataManager& store = Store();
    for (int i = 0; i < 6; ++i) {
        store.InsertDbDataByID(kFriendA, kFriendA, "a", "line " + std::to_string(i));
    }
    store.InsertDbDataByID(kFriendB, kFriendB, "b", "b0");
    store.InsertDbDataByID(kFriendB, kFriendB, "b", "b1");
    // An unread line of friend B in memory, and one of A that the page replaces.
    store.AddMsgByID(kFriendB, kFriendB, "b", "unread");
    store.AddMsgByID(kFriendA, kFriendA, "a", "in memory only");

    // One page request: index1 is the first row, counted from 0, and the test asks up to index1 +
    // 3, so a full page has four rows.
    struct PageCase {
        std::int64_t partner;
        int index1;
        std::vector<std::string> msgs;
    };
    // Starting at 4 asks for rows 4 to 7 and gets the two that exist; starting at 6 gets none.
    // Starting at -3 still gives both b0 and b1, so a negative start counts from the first row
    // with the page size kept. The friend B case must stay last, because its page replaces the
    // unread line the earlier cases check.
    const std::vector<PageCase> cases = {
        {kFriendA, 0, {"line 0", "line 1", "line 2", "line 3"}},
        {kFriendA, 4, {"line 4", "line 5"}},
        {kFriendA, 2, {"line 2", "line 3", "line 4", "line 5"}},
        {kFriendA, 6, {}},
        {kFriendB, -3, {"b0", "b1"}},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.index1);
        if (c.partner == kFriendA) {
            ASSERT_TRUE(store.HasNewMsg(kFriendB));
        }
        store.GetDbTenData(c.partner, c.index1, c.index1 + 3);
        std::vector<std::string> msgs;
        for (const Line& line : LinesOf(store.GetTenMsgById(c.partner))) {
            msgs.push_back(line.msg);
        }
        EXPECT_EQ(msgs, c.msgs);
        // An empty page leaves no conversation at all, so callers get null rather than an empty
        // list.
        EXPECT_EQ(store.GetTenMsgById(c.partner) != nullptr, !c.msgs.empty());
        if (c.partner == kFriendA) {
            // Friend B's conversation and its mark are untouched.
            EXPECT_TRUE(store.HasNewMsg(kFriendB));
            EXPECT_EQ(LinesOf(store.GetTenMsgById(kFriendB)), (std::vector<Line>{{kFriendB, "b", "unread"}}));
        }
    }

    // A partner without a table: logged, its conversation dropped, the others kept.
    store.AddMsgByID(7, 7, "c", "seen");
    // The line added just above is lost here: a failed page read still drops what memory held for
    // that partner.
    store.GetDbTenData(7, 0, 3);
    EXPECT_TRUE(m_Log.Contains("\n 当前表 不存在!"));
    EXPECT_EQ(store.GetTenMsgById(7), nullptr);
    EXPECT_NE(store.GetTenMsgById(kFriendB), nullptr);
}

TEST_F(ChatDataManagerTest, ConversationsInMemory) {
    ChatDataManager& store = Store();
    EXPECT_FALSE(store.HasNewMsg(kFriendA));
    store.AddMsgByID(kFriendA, kFriendA, "a", "one");
    auto chat = store.GetTenMsgById(kFriendA);
    ASSERT_NE(chat, nullptr);
    EXPECT_TRUE(store.HasNewMsg(kFriendA));
    // The pointer is the store's own object, not a copy, so clearing the mark here changes what
    // HasNewMsg reports. The next added line sets it again.
    chat->HasNewMsg = false;
    EXPECT_FALSE(store.HasNewMsg(kFriendA));

    store.AddMsgByID(kFriendA, kPlayer, "me", "two");
    EXPECT_TRUE(store.HasNewMsg(kFriendA));
    EXPECT_EQ(LinesOf(chat), (std::vector<Line>{{kFriendA, "a", "one"}, {kPlayer, "me", "two"}}));
    // AddMsgByID takes neither sex nor icon, so these keep their defaults.
    EXPECT_FALSE(chat->m_chatList[0].Sex());
    EXPECT_EQ(chat->m_chatList[0].Icon(), 0);

    store.CleanMsgByID(kFriendA);
    EXPECT_TRUE(chat->m_chatList.empty());
    // Cleaning empties the list but keeps the object, so pointers taken earlier stay connected to
    // the store.
    EXPECT_EQ(store.GetTenMsgById(kFriendA), chat);

    // World lines: memory only, in order, the list itself.
    store.AddWordMsg(kFriendB, true, 3, "b", "hello world");
    store.AddWordMsg(kPlayer, false, 0, "me", "hi");
    std::vector<ChatData>& world = store.GetWorldMsgs();
    ASSERT_EQ(world.size(), 2u);
    EXPECT_EQ(world[0].UID(), kFriendB);
    EXPECT_TRUE(world[0].Sex());
    EXPECT_EQ(world[0].Icon(), 3);
    EXPECT_EQ(world[1].Msg(), "hi");
    // Returned by reference: a caller that changes this list changes the store.
    EXPECT_EQ(&world, &store.GetWorldMsgs());
    EXPECT_EQ(store.DbTables().size(), 0u);
}

TEST_F(ChatDataManagerTest, AnotherAccountStartsTheStoreAgain) {
    ChatDataManager& store = Store();
    store.InsertDbDataByID(kFriendA, kFriendA, "a", "for the first account");
    store.AddMsgByID(kFriendA, kFriendA, "a", "unread");
    store.AddWordMsg(kFriendB, true, 1, "b", "world");

    // Nobody tells the store about the change. It notices the new uid on its next call, here
    // HasNewMsg, and drops the conversations, world lines and table list of the old account.
    UserData::GetInstance().SetUid(kOtherPlayer);
    EXPECT_FALSE(store.HasNewMsg(kFriendA));
    EXPECT_EQ(store.AccountUid(), kOtherPlayer);
    EXPECT_TRUE(store.DbTables().empty());
    EXPECT_TRUE(store.GetWorldMsgs().empty());
    EXPECT_EQ(store.GetUserMsgByID(kFriendA), nullptr);
    EXPECT_TRUE(m_Log.Contains("account 4000000002 replaces 4000000001"));

    store.InsertDbDataByID(kFriendA, kOtherPlayer, "me2", "for the second account");
    // The partner's table has the same name for both accounts; only the database file keeps their
    // lines apart.
    EXPECT_EQ(StoredRows(kOtherPlayer, kFriendA),
              (std::vector<Line>{{kOtherPlayer, "me2", "for the second account"}}));

    // Switching back finds the stored line again, but not "unread", which was only ever in memory.
    UserData::GetInstance().SetUid(kPlayer);
    EXPECT_EQ(LinesOf(store.GetUserMsgByID(kFriendA)),
              (std::vector<Line>{{kFriendA, "a", "for the first account"}}));
}

TEST_F(ChatDataManagerTest, OfflineChatIsStoredInOneBatch) {
    ChatDataManager& store = Store();
    ChatDataManager::ChatList lines;
    for (const char* msg : {"first", "second", "third"}) {
        auto chat = std::make_shared<SprotoType::Chat>();
        chat->SetMsg(msg);
        chat->SetTime(1700000000);
        lines.push_back(chat);
    }
    // The sender's uid and name are given once and written with each line of the list, in list
    // order.
    store.InsertDbDataByID(kFriendA, kFriendA, "a", &lines);
    EXPECT_EQ(
        StoredRows(kPlayer, kFriendA),
        (std::vector<Line>{{kFriendA, "a", "first"}, {kFriendA, "a", "second"}, {kFriendA, "a", "third"}}));

    // An empty list and a null one are both accepted and add no lines.
    const ChatDataManager::ChatList empty;
    store.InsertDbDataByID(kFriendB, kFriendB, "b", &empty);
    store.InsertDbDataByID(kFriendB, kFriendB, "b", nullptr);
    EXPECT_TRUE(StoredRows(kPlayer, kFriendB).empty());
    EXPECT_EQ(store.GetUserMsgByID(kFriendB), nullptr);
}

TEST_F(ChatDataManagerTest, CachedNoticesAreStoredInArrivalOrder) {
    ChatDataManager& store = Store();
    std::deque<std::any> cache;
    store.SaveCachedChat(cache);
    EXPECT_TRUE(store.DbTables().empty());

    cache.push_back(Notice(kFriendA, "a", "one"));
    // Two entries that can't be stored: one of the wrong type, and further down a notice with no
    // role set. Each logs one error and is skipped, without stopping the good ones after it.
    cache.push_back(std::string("not a notice"));
    cache.push_back(Notice(kFriendB, "b", "two"));
    cache.push_back(std::make_shared<SprotoType::chatmsgnotice::request>());
    cache.push_back(Notice(kFriendA, "a", "three"));
    store.SaveCachedChat(cache);

    // The bad entries are removed along with the stored ones, so they are not tried again.
    EXPECT_TRUE(cache.empty());
    // Friend A's two lines keep their order although friend B's line arrived between them.
    EXPECT_EQ(StoredRows(kPlayer, kFriendA),
              (std::vector<Line>{{kFriendA, "a", "one"}, {kFriendA, "a", "three"}}));
    EXPECT_EQ(StoredRows(kPlayer, kFriendB), (std::vector<Line>{{kFriendB, "b", "two"}}));
    EXPECT_TRUE(store.HasNewMsg(kFriendA));
    EXPECT_TRUE(store.HasNewMsg(kFriendB));
    EXPECT_EQ(m_Log.Count(engine::LogLevel::Error), 2u);
}

TEST_F(ChatDataManagerTest, ADatabaseErrorKeepsTheLineInMemory) {
    ChatDataManager& store = Store();
    // The database file can no longer be opened: a folder stands in its place.
    std::filesystem::remove(SqliteHelper::DatabasePath());
    // The file has to be removed first, since a folder can't be created where a file stands.
    std::filesystem::create_directories(SqliteHelper::DatabasePath());

    // False means the line did not reach the database; it is still added to the conversation in
    // memory, as checked below.
    EXPECT_FALSE(store.StoreReceivedLine(kFriendA, kFriendA, "a", "kept"));
    std::deque<std::any> cache{Notice(kFriendB, "b", "kept too")};
    store.SaveCachedChat(cache);
    // The cache is emptied even though the write failed. The line isn't lost, because it has moved
    // into the conversation in memory.
    EXPECT_TRUE(cache.empty());

    EXPECT_EQ(LinesOf(store.GetTenMsgById(kFriendA)), (std::vector<Line>{{kFriendA, "a", "kept"}}));
    EXPECT_EQ(LinesOf(store.GetTenMsgById(kFriendB)), (std::vector<Line>{{kFriendB, "b", "kept too"}}));
    EXPECT_TRUE(store.HasNewMsg(kFriendB));
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Error, "kept in memory only"));
    // Outside the push path the error reaches the caller.
    EXPECT_THROW(store.InsertDbDataByID(kFriendA, kFriendA, "a", "x"), SqliteException);
}

}  // namespace
