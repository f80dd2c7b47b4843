// ChatDataManager: every chat line the client holds. The world channel is kept in memory for the
// run; private conversations are kept in memory (UserChat) and their history on disk, in the chat
// database of the logged-in player ("chat" + uid + ".db", see SqliteHelper), one table per partner
// named "u" + the partner's uid with the columns id INTEGER (the sender's uid), name TEXT, msg TEXT.
// Rows are only appended and are read back in stored order.
//
// The store belongs to one account: at every operation it compares UserData's uid with the uid it
// was loaded for, and when another account has logged in it drops the conversations, the world
// lines and its table list and reads the table list of the new account's database.
//
// Each operation that touches the database opens it, works and closes it; a database error ends the
// operation and is thrown to the caller as SqliteException (rows stored before it stay stored),
// except in the batch insert of an offline chat (rolled back and logged) and in StoreReceivedLine
// and SaveCachedChat, which log it and keep the line in memory.
//
// Thread: main thread only; no lock. Lifetime: Instance() lives for the run; conversations are
// handed out as shared pointers and stay valid after the store has dropped them.
#pragma once

#include <any>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "net/protocol/SprotoTypeFwd.h"
#include "social/ChatData.h"

class SqliteHelper;

class ChatDataManager {
public:
    // The lines of an offline chat as the reply carries them (null when the field was absent).
    using ChatList = std::vector<std::shared_ptr<SprotoType::Chat>>;

    // The store of the run, made (and Init run) on the first call, over SqliteHelper::Instance().
    static ChatDataManager& Instance();

    // A store over the given access object; runs Init().
    explicit ChatDataManager(SqliteHelper& db);

    // Empties the three lists and reads the table list of the current account; always true.
    bool Init();
    // Appends the name of every table of the chat database to the table list.
    void GetDbTables();
    // Whether the table list holds the name (exact); no database access.
    bool IsTableExist(const std::string& strTable) const;
    // Creates the partner table of id unless the database holds it already.
    void CreateTable(std::int64_t id);
    // Stores one line sent by id2 in the partner table of id (made first when missing).
    void InsertDbDataByID(std::int64_t id, std::int64_t id2, const std::string& strName,
                          const std::string& strMSG);
    // Stores the lines of an offline chat sent by id2, in list order, in one transaction; an empty
    // or missing list stores nothing. A failure rolls the whole batch back and is logged, not thrown.
    void InsertDbDataByID(std::int64_t id, std::int64_t id2, const std::string& strName,
                          const ChatList* chatList);
    // Adds one line to the conversation of id in memory (made when missing) and marks it new.
    void AddMsgByID(std::int64_t id, std::int64_t id2, std::string strName, std::string strMsg);
    // Adds every stored line of id to its conversation in memory (marking it new).
    void GetDbDataByID(std::int64_t id);
    // GetDbDataByID(id), then the conversation of id; null when there is none.
    std::shared_ptr<UserChat> GetUserMsgByID(std::int64_t id);
    // Replaces the conversation of id in memory by one page of at most 4 stored lines starting at
    // row index1 (a negative offset counts as 0); index2 is not used. The other conversations and
    // their unread marks stay as they are.
    void GetDbTenData(std::int64_t id, int index1, int index2);
    // The conversation of id in memory; null when there is none. No database access.
    std::shared_ptr<UserChat> GetTenMsgById(std::int64_t id);
    // Empties the lines of the conversation of id in memory.
    void CleanMsgByID(std::int64_t id);
    // Appends one world line.
    void AddWordMsg(std::int64_t id, bool bSex, std::int64_t nIcon, std::string strName, std::string strMsg);
    // The world lines themselves, oldest first.
    std::vector<ChatData>& GetWorldMsgs();
    // The unread mark of the conversation of id; false when there is none.
    bool HasNewMsg(std::int64_t id);

    // A private line that arrived for the conversation of id from id2: added in memory, then
    // stored. A database error is logged and the line stays in memory; true when it was stored.
    bool StoreReceivedLine(std::int64_t id, std::int64_t id2, const std::string& strName,
                           const std::string& strMsg);
    // Empties a cache of private-chat notices (std::shared_ptr<SprotoType::chatmsgnotice::request>,
    // oldest first) into the store, each through StoreReceivedLine(role.uid, role.uid, role.name,
    // msg). An item of another type or without its role is logged and dropped.
    void SaveCachedChat(std::deque<std::any>& cache);

    // The uid of the account the store holds.
    std::int64_t AccountUid() const { return m_AccountUid; }
    // The names of the partner tables known to exist.
    const std::vector<std::string>& DbTables() const { return m_dbTableList; }

private:
    static std::string TableName(std::int64_t id);
    // Resets the store when another account has logged in since it was loaded.
    void CheckAccount();
    // Makes the partner table of id when the table list does not hold it.
    void EnsureTable(std::int64_t id);
    std::shared_ptr<UserChat> Find(std::int64_t id) const;

    SqliteHelper& m_Db;
    std::int64_t m_AccountUid = 0;
    std::vector<ChatData> m_WordChatList;
    std::vector<std::shared_ptr<UserChat>> m_chatList;
    std::vector<std::string> m_dbTableList;
};
