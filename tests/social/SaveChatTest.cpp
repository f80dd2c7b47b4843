/*
 * Checks how chat notices parked in GlobalData::ChatCache() reach ChatDataManager and the SQLite
 * file behind it. The first test calls GlobalManager::SaveChat() itself, once without a chat
 * service and once with it; the second gets there by moving the game status to Login. Both work on
 * process-wide singletons, so each sets a fresh data folder and its own uid before it fills the
 * cache, and puts the earlier values back at the end.
 */
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

#include "data/SqliteHelper.h"
#include "data/UserData.h"
#include "foundation/ChatService.h"
#include "foundation/GlobalData.h"
#include "foundation/GlobalManager.h"
#include "net/protocol/SprotoType.h"
#include "social/ChatDataManager.h"
#include "social/SocialServices.h"

namespace {

// Sets just the sender's uid and name and the text. The uid decides which conversation a notice is
// stored under.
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

TEST(SaveChatTest, LeavingARoomStoresTheNoticesParkedDuringTheBattle) {
    // The random suffix keeps runs apart, so a database left by another run cannot add rows to
    // this one.
    const auto folder =
        std::filesystem::temp_directory_path() / ("save-chat-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    const std::string savedPath = engine::Application::PersistentDataPath();
    const std::int64_t savedUid = UserData::GetInstance().Uid();
    engine::Application::SetPersistentDataPath(folder.string());
    // The uid becomes part of the database name opened below, chat6000000007.db. It is above
    // 4,294,967,295, so cutting it to 32 bits would give another file.
    UserData::GetInstance().SetUid(6'000'000'007);
    // Takes the service out and keeps the one that was there, which goes back in at the end.
    IChatService* before = ChatService::Install(nullptr);

    GlobalData::ChatCache().clear();
    // The senders alternate (1, 2, 1), so sorting by sender has to keep "one" before "three".
    GlobalData::ChatCache().push_back(Notice(3'000'000'001, "a", "one"));
    GlobalData::ChatCache().push_back(Notice(3'000'000'002, "b", "two"));
    GlobalData::ChatCache().push_back(Notice(3'000'000'001, "a", "three"));

    // Nothing installed: the notices stay parked.
    GlobalManager::SaveChat();
    EXPECT_EQ(GlobalData::ChatCache().size(), 3u);

    InstallSocialServices();
    GlobalManager::SaveChat();
    EXPECT_TRUE(GlobalData::ChatCache().empty());

    ChatDataManager& store = ChatDataManager::Instance();
    EXPECT_TRUE(store.HasNewMsg(3'000'000'001));
    EXPECT_TRUE(store.HasNewMsg(3'000'000'002));
    const auto chat = store.GetTenMsgById(3'000'000'001);
    ASSERT_NE(chat, nullptr);
    ASSERT_EQ(chat->m_chatList.size(), 2u);
    EXPECT_EQ(chat->m_chatList[1].Msg(), "three");

    SqliteHelper db;
    // A second connection reads the file itself, which shows that the messages were written to
    // disk and not just kept in memory.
    db.OpenDBAt(folder / "chat6000000007.db");
    // One table per sender, named "u" plus the uid. The id column holds the sender's uid, so it is
    // the same in both rows.
    SqliteReaderPtr reader = db.Select("u3000000001", {"id", "msg"});
    ASSERT_TRUE(reader->Read());
    EXPECT_EQ(reader->GetInt64(0), 3'000'000'001);
    EXPECT_EQ(reader->GetString(1), "one");
    ASSERT_TRUE(reader->Read());
    EXPECT_EQ(reader->GetString(1), "three");
    EXPECT_FALSE(reader->Read());
    // Reader first, then database, then the folder: Windows refuses to delete a file that is still
    // open.
    reader->Close();
    db.CloseDB();

    // An empty cache does nothing.
    GlobalManager::SaveChat();

    ChatService::Install(before);
    UserData::GetInstance().SetUid(savedUid);
    engine::Application::SetPersistentDataPath(savedPath);
    std::filesystem::remove_all(folder);
}

}  // namespace

namespace {

// Notices that arrive after the leave request went out, while the status is not yet Login, are
// stored as soon as the status returns to Login.
TEST(SaveChatTest, ReturningToTheLobbyStoresWhatArrivedSinceTheRoomWasLeft) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("save-chat-return-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    const std::string savedPath = engine::Application::PersistentDataPath();
    const std::int64_t savedUid = UserData::GetInstance().Uid();
    engine::Application::SetPersistentDataPath(folder.string());
    UserData::GetInstance().SetUid(6'000'000'008);
    InstallSocialServices();
    GlobalData::ChatCache().clear();

    GlobalManager::SetGameStatus(GameStatus::Fight);
    GlobalData::ChatCache().push_back(Notice(3'000'000'003, "c", "late one"));
    GlobalManager::SetGameStatus(GameStatus::Loading);
    EXPECT_EQ(GlobalData::ChatCache().size(), 1u) << "only the lobby stores";
    GlobalManager::SetGameStatus(GameStatus::Login);
    EXPECT_TRUE(GlobalData::ChatCache().empty());
    EXPECT_TRUE(ChatDataManager::Instance().HasNewMsg(3'000'000'003));
    // The store outlives a single test, so the last message is checked rather than the size of the
    // list.
    auto chat = ChatDataManager::Instance().GetUserMsgByID(3'000'000'003);
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->m_chatList.back().Msg(), "late one");

    // Leaves Login again, so that the status does not carry over into whatever runs next in this
    // process.
    GlobalManager::SetGameStatus(GameStatus::None);
    UserData::GetInstance().SetUid(savedUid);
    engine::Application::SetPersistentDataPath(savedPath);
    std::filesystem::remove_all(folder);
}

}  // namespace
