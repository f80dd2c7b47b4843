/*
 * Feeds hand-built chat notices to the callbacks in UserHelper's two chat slots, with no network
 * involved, and checks where each line ends up. Results are read from the chat store, the cache of
 * parked lines and a view that writes down what it hears. The receiver, store, cache, game status
 * and uid are process-wide, so the fixture gives each test its own folder and uid and puts the
 * shared values back afterwards. The game status has to be set before a push, because it decides
 * whether a private line is stored or parked.
 */
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

#include "data/UserData.h"
#include "foundation/GlobalData.h"
#include "foundation/GlobalManager.h"
#include "net/UserHelper.h"
#include "net/protocol/SprotoType.h"
#include "social/ChatDataManager.h"
#include "social/ChatNoticeReceiver.h"

namespace {

// Sex and icon are fixed at true and 4, so that a test can look for them in the stored line.
std::shared_ptr<SprotoType::Role> Sender(std::int64_t uid, std::string name) {
    auto role = std::make_shared<SprotoType::Role>();
    role->SetUid(uid);
    role->SetName(std::move(name));
    role->SetSex(true);
    role->SetIcon(4);
    return role;
}

UserHelper::Body Private(std::int64_t uid, std::string name, std::string msg) {
    auto notice = std::make_shared<SprotoType::chatmsgnotice::request>();
    notice->SetRole(Sender(uid, std::move(name)));
    notice->SetMsg(std::move(msg));
    return notice;
}

UserHelper::Body World(std::int64_t uid, std::string name, std::string msg) {
    auto notice = std::make_shared<SprotoType::worldchatnotice::request>();
    notice->SetRole(Sender(uid, std::move(name)));
    notice->SetMsg(std::move(msg));
    return notice;
}

// Both kinds of line go into one list, which lets a test compare the order across the channels:
// "world x" for a world line, "3000000005 x" for a private line of that partner.
class RecordingView final : public IChatNoticeView {
public:
    void OnWorldChat(const ChatData& line) override { heard.push_back("world " + line.Msg()); }
    void OnPrivateChat(std::int64_t partner, const ChatData& line) override {
        heard.push_back(std::to_string(partner) + " " + line.Msg());
    }
    std::vector<std::string> heard;
};

class ChatNoticeReceiverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random number keeps two runs at the same time apart, and the test name keeps the
        // tests of one run apart.
        m_Folder = std::filesystem::temp_directory_path() /
                   ("chat-receiver-" + std::to_string(std::random_device{}()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Folder);
        m_SavedPath = engine::Application::PersistentDataPath();
        m_SavedUid = UserData::GetInstance().Uid();
        engine::Application::SetPersistentDataPath(m_Folder.string());
        // A uid of its own per test, so the run's store starts again on its own file.
        static std::int64_t next = 7'000'000'000;
        // The counter is static and raised before use: the first test plays as 7000000001, the
        // next as 7000000002.
        UserData::GetInstance().SetUid(++next);
        GlobalData::ChatCache().clear();
        ChatNoticeReceiver::GetInstance().Start();
    }
    void TearDown() override {
        UserHelper::GetInstance().RemoveCallBack(EmitType::SYNC_CHAT);
        UserHelper::GetInstance().RemoveCallBack(EmitType::SYNC_WORLDCHAT);
        GlobalManager::SetGameStatus(GameStatus::None);
        GlobalData::ChatCache().clear();
        UserData::GetInstance().SetUid(m_SavedUid);
        engine::Application::SetPersistentDataPath(m_SavedPath);
        // The persistent path already points back to the old folder here, so it never names a
        // deleted one.
        std::filesystem::remove_all(m_Folder);
    }
    // What UserHelper runs for a push that reached the slot.
    static void Push(EmitType slot, UserHelper::Body body) {
        // std::any remembers the exact type put into it, so the body goes in as UserHelper::Body
        // and not as a pointer to the concrete request.
        UserHelper::GetInstance().GetCallBack(slot)(std::any(std::move(body)));
    }

    std::filesystem::path m_Folder;
    std::string m_SavedPath;
    std::int64_t m_SavedUid = 0;
    engine::LogCapture m_Log;
};

TEST_F(ChatNoticeReceiverTest, LinesAreStoredInTheLobbyAndParkedElsewhere) {
    auto view = std::make_shared<RecordingView>();
    ChatNoticeReceiver::GetInstance().Attach(view);
    ChatNoticeReceiver::GetInstance().Attach(view);  // once only

    GlobalManager::SetGameStatus(GameStatus::Login);
    Push(EmitType::SYNC_CHAT, Private(3'000'000'005, "a", "in the lobby"));
    Push(EmitType::SYNC_WORLDCHAT, World(3'000'000'006, "w", "hello all"));
    // From here on a private line goes to ChatCache instead of the store, while views are still
    // told at once.
    GlobalManager::SetGameStatus(GameStatus::Fight);
    Push(EmitType::SYNC_CHAT, Private(3'000'000'005, "a", "during the battle"));

    ChatDataManager& store = ChatDataManager::Instance();
    EXPECT_TRUE(store.HasNewMsg(3'000'000'005));
    ASSERT_EQ(GlobalData::ChatCache().size(), 1u);
    ASSERT_EQ(store.GetWorldMsgs().size(), 1u);
    EXPECT_EQ(store.GetWorldMsgs()[0].Icon(), 4);
    EXPECT_TRUE(store.GetWorldMsgs()[0].Sex());
    // All three lines are heard once each, in push order, although the view was attached twice and
    // the last line was only parked.
    EXPECT_EQ(view->heard, (std::vector<std::string>{"3000000005 in the lobby", "world hello all",
                                                     "3000000005 during the battle"}));

    // Leaving the room stores the parked line after the first.
    store.SaveCachedChat(GlobalData::ChatCache());
    store.GetDbTenData(3'000'000'005, 0, 3);
    const auto chat = store.GetTenMsgById(3'000'000'005);
    ASSERT_NE(chat, nullptr);
    ASSERT_EQ(chat->m_chatList.size(), 2u);
    EXPECT_EQ(chat->m_chatList[0].Msg(), "in the lobby");
    EXPECT_EQ(chat->m_chatList[1].Msg(), "during the battle");
}

TEST_F(ChatNoticeReceiverTest, ViewsThatAreGoneOrDetachedHearNothing) {
    GlobalManager::SetGameStatus(GameStatus::Login);
    auto kept = std::make_shared<RecordingView>();
    auto detached = std::make_shared<RecordingView>();
    auto gone = std::make_shared<RecordingView>();
    auto& receiver = ChatNoticeReceiver::GetInstance();
    receiver.Attach(kept);
    receiver.Attach(detached);
    receiver.Attach(gone);
    receiver.Detach(detached.get());
    // This was the only owner of the view. The count of 1 below therefore also shows that the
    // receiver keeps no view alive and does not count a dead one, even without a Detach.
    gone.reset();
    EXPECT_EQ(receiver.ViewCount(), 1u);

    Push(EmitType::SYNC_WORLDCHAT, World(1, "w", "x"));
    EXPECT_EQ(kept->heard, (std::vector<std::string>{"world x"}));
    EXPECT_TRUE(detached->heard.empty());
    receiver.Detach(kept.get());
    EXPECT_EQ(receiver.ViewCount(), 0u);
}

TEST_F(ChatNoticeReceiverTest, ANoticeWithoutItsSenderIsDropped) {
    GlobalManager::SetGameStatus(GameStatus::Login);
    // A default-made request has neither role nor text; the callback has to log and return before
    // it reads the sender.
    Push(EmitType::SYNC_CHAT, std::make_shared<SprotoType::chatmsgnotice::request>());
    Push(EmitType::SYNC_WORLDCHAT, std::make_shared<SprotoType::worldchatnotice::request>());
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Error, "private line without its sender"));
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Error, "world line without its sender"));
    EXPECT_TRUE(ChatDataManager::Instance().GetWorldMsgs().empty());
    EXPECT_TRUE(GlobalData::ChatCache().empty());
}

}  // namespace
