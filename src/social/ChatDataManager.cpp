/*
 * Files private chat lines by partner, in memory and in one database table per partner, and world
 * lines in memory only. A received line goes through AddMsgByID into its conversation and then
 * through InsertDbDataByID, where EnsureTable makes the table on first use. Reading goes the other
 * way: GetDbDataByID or GetDbTenData feeds stored rows back through AddMsgByID. m_dbTableList
 * decides whether a partner has a table, so a name must enter it only once the table exists. To
 * show a page, call GetDbTenData first and then GetTenMsgById, which looks in memory only.
 */
#include "social/ChatDataManager.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Log.h"

#include "data/SqliteHelper.h"
#include "data/UserData.h"
#include "net/protocol/SprotoType.h"

namespace {

const std::vector<std::string> kColumns = {"id", "name", "msg"};
const std::vector<std::string> kTypes = {"INTEGER", "TEXT", "TEXT"};

// One open-work-close bracket; closes on every way out.
class DbSession {
public:
    // If OpenDB throws, the object was never constructed and CloseDB does not run; later
    // exceptions do pass through the destructor.
    explicit DbSession(SqliteHelper& db) : m_Db(db) { m_Db.OpenDB(); }
    ~DbSession() { m_Db.CloseDB(); }
    DbSession(const DbSession&) = delete;
    DbSession& operator=(const DbSession&) = delete;

private:
    SqliteHelper& m_Db;
};

}  // namespace

// When the constructor throws, the static stays unset and the next call constructs it again, so a
// failed start is not final.
ChatDataManager& ChatDataManager::Instance() {
    static ChatDataManager instance(SqliteHelper::Instance());
    return instance;
}

ChatDataManager::ChatDataManager(SqliteHelper& db) : m_Db(db) {
    Init();
}

std::string ChatDataManager::TableName(std::int64_t id) {
    return fmt::format("u{0}", id);
}

// The lists are emptied first because GetDbTables only appends; old names left in place would make
// EnsureTable skip tables the new database lacks.
bool ChatDataManager::Init() {
    m_WordChatList.clear();
    m_chatList.clear();
    m_dbTableList.clear();
    m_AccountUid = UserData::GetInstance().Uid();
    GetDbTables();
    return true;
}

void ChatDataManager::CheckAccount() {
    const std::int64_t uid = UserData::GetInstance().Uid();
    if (uid == m_AccountUid) {
        return;
    }
    engine::Log::Info(fmt::format("ChatDataManager: account {} replaces {}; the chat store starts again", uid,
                                  m_AccountUid));
    Init();
}

void ChatDataManager::GetDbTables() {
    DbSession session(m_Db);
    SqliteReaderPtr reader = m_Db.GetAllTables();
    while (reader->Read()) {
        m_dbTableList.push_back(reader->GetString(0));
    }
    reader->Close();
}

bool ChatDataManager::IsTableExist(const std::string& strTable) const {
    return std::find(m_dbTableList.begin(), m_dbTableList.end(), strTable) != m_dbTableList.end();
}

void ChatDataManager::CreateTable(std::int64_t id) {
    CheckAccount();
    DbSession session(m_Db);
    const std::string name = TableName(id);
    if (!m_Db.IsTableExist(name)) {
        m_Db.CreateTable(name, kColumns, kTypes);
    }
}

void ChatDataManager::EnsureTable(std::int64_t id) {
    const std::string name = TableName(id);
    if (IsTableExist(name)) {
        return;
    }
    CreateTable(id);
    // Listed only after CreateTable has returned, so after an exception the next insert tries
    // again.
    m_dbTableList.push_back(name);
}

void ChatDataManager::InsertDbDataByID(std::int64_t id, std::int64_t id2, const std::string& strName,
                                       const std::string& strMSG) {
    CheckAccount();
    // Runs before this method opens its own session, because CreateTable opens one and closes the
    // database on leaving.
    EnsureTable(id);
    DbSession session(m_Db);
    m_Db.Insert(TableName(id), kColumns, {SqliteValue(id2), SqliteValue(strName), SqliteValue(strMSG)});
}

void ChatDataManager::InsertDbDataByID(std::int64_t id, std::int64_t id2, const std::string& strName,
                                       const ChatList* chatList) {
    CheckAccount();
    EnsureTable(id);
    std::vector<SqliteStatement> inserts;
    if (chatList != nullptr) {
        for (const auto& chat : *chatList) {
            if (chat == nullptr) {
                continue;
            }
            inserts.push_back(SqliteHelper::MakeInsert(TableName(id), kColumns, {id2, strName, chat->msg()}));
        }
    }
    // Null entries were skipped above, so a list of nothing but nulls also ends here.
    if (inserts.empty()) {
        return;
    }
    DbSession session(m_Db);
    try {
        m_Db.BatchInsert(inserts);
    } catch (const SqliteException& e) {
        engine::Log::Error(
            fmt::format("ChatDataManager: the offline chat of {} was not stored: {}", id, e.what()));
    }
}

std::shared_ptr<UserChat> ChatDataManager::Find(std::int64_t id) const {
    for (const auto& chat : m_chatList) {
        if (chat->UID == id) {
            return chat;
        }
    }
    return nullptr;
}

void ChatDataManager::AddMsgByID(std::int64_t id, std::int64_t id2, std::string strName, std::string strMsg) {
    CheckAccount();
    bool found = false;
    for (const auto& chat : m_chatList) {
        if (chat->UID == id) {
            chat->HasNewMsg = true;
            // Copies, since the loop does not stop at the first match; the branch below can move
            // because nothing uses the strings afterwards.
            chat->AddMsg(id2, strName, strMsg);
            found = true;
        }
    }
    if (!found) {
        auto chat = std::make_shared<UserChat>(id);
        chat->HasNewMsg = true;
        chat->AddMsg(id2, std::move(strName), std::move(strMsg));
        m_chatList.push_back(std::move(chat));
    }
}

// Rows are added behind the lines memory already holds, with no check for duplicates: 2 lines held
// and 3 rows stored give 5.
void ChatDataManager::GetDbDataByID(std::int64_t id) {
    CheckAccount();
    const std::string name = TableName(id);
    if (!IsTableExist(name)) {
        return;
    }
    DbSession session(m_Db);
    SqliteReaderPtr reader = m_Db.Select(name, kColumns);
    while (reader->Read()) {
        AddMsgByID(id, reader->GetInt64(0), reader->GetString(1), reader->GetString(2));
    }
    reader->Close();
}

std::shared_ptr<UserChat> ChatDataManager::GetUserMsgByID(std::int64_t id) {
    GetDbDataByID(id);
    return Find(id);
}

void ChatDataManager::GetDbTenData(std::int64_t id, int index1, int index2) {
    CheckAccount();
    // Dropped before the table check: with no table, or a page without rows, AddMsgByID never runs
    // and GetTenMsgById then returns null. A pointer handed out earlier keeps the old lines and
    // does not see the new page.
    std::erase_if(m_chatList, [id](const std::shared_ptr<UserChat>& chat) { return chat->UID == id; });
    const std::string name = TableName(id);
    if (!IsTableExist(name)) {
        engine::Log::Info("\n 当前表 不存在!");
        return;
    }
    DbSession session(m_Db);
    SqliteReaderPtr reader = m_Db.SelectTenData(name, index1, index2);
    while (reader->Read()) {
        AddMsgByID(id, reader->GetInt64(0), reader->GetString(1), reader->GetString(2));
    }
    reader->Close();
}

std::shared_ptr<UserChat> ChatDataManager::GetTenMsgById(std::int64_t id) {
    CheckAccount();
    return Find(id);
}

void ChatDataManager::CleanMsgByID(std::int64_t id) {
    CheckAccount();
    for (const auto& chat : m_chatList) {
        if (chat->UID == id) {
            chat->CleanAllMsg();
        }
    }
}

void ChatDataManager::AddWordMsg(std::int64_t id, bool bSex, std::int64_t nIcon, std::string strName,
                                 std::string strMsg) {
    CheckAccount();
    m_WordChatList.emplace_back(id, bSex, nIcon, std::move(strName), std::move(strMsg));
}

// Hands out the member itself, so a later AddWordMsg can reallocate it and invalidate references
// to its elements, and an account change empties it.
std::vector<ChatData>& ChatDataManager::GetWorldMsgs() {
    CheckAccount();
    return m_WordChatList;
}

bool ChatDataManager::HasNewMsg(std::int64_t id) {
    CheckAccount();
    const auto chat = Find(id);
    return chat != nullptr && chat->HasNewMsg;
}

bool ChatDataManager::StoreReceivedLine(std::int64_t id, std::int64_t id2, const std::string& strName,
                                        const std::string& strMsg) {
    // Outside the try: if CheckAccount fails while reloading, the exception reaches the caller
    // before the line is added, and OnChatNotice can park it without doubling it. Once the line is
    // added, a failed insert costs only the stored copy.
    AddMsgByID(id, id2, strName, strMsg);
    try {
        InsertDbDataByID(id, id2, strName, strMsg);
        return true;
    } catch (const SqliteException& e) {
        engine::Log::Error(
            fmt::format("ChatDataManager: a line from {} is kept in memory only: {}", id2, e.what()));
        return false;
    }
}

void ChatDataManager::SaveCachedChat(std::deque<std::any>& cache) {
    using Notice = SprotoType::chatmsgnotice::request;
    while (!cache.empty()) {
        std::any item = std::move(cache.front());
        cache.pop_front();
        // The pointer form of any_cast gives null on a type mismatch instead of throwing; the item
        // must hold exactly this shared_ptr type, as OnChatNotice queues it.
        const auto* notice = std::any_cast<std::shared_ptr<Notice>>(&item);
        if (notice == nullptr || *notice == nullptr) {
            engine::Log::Error("ChatDataManager: a cached chat notice of an unknown type is dropped");
            continue;
        }
        const auto& role = (*notice)->role();
        if (role == nullptr) {
            engine::Log::Error("ChatDataManager: a cached chat notice without its sender is dropped");
            continue;
        }
        // The sender of a received line is also the partner, hence the same uid twice.
        StoreReceivedLine(role->uid(), role->uid(), role->name(), (*notice)->msg());
    }
}
