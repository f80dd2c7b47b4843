// Two clients against the loopback server: the receiving one is this client (as the world's guest
// "rabbit", whose follows name the world's player "tester"); the sending one speaks the lobby
// protocol over a WebSocket of its own as "tester". A private line from the sender reaches the
// receiver's ticker, chat window and chat store, and is still there after the receiver restarts.
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sproto/Rpc.h"
#include "platform/websocket/WebSocketClient.h"

#include "data/SqliteHelper.h"
#include "net/RequestManager.h"
#include "social/ChatDataManager.h"
#include "social/ChatUI.h"
#include "social/LobbyScreenFixture.h"
#include "social/MessagesManager.h"
#include "social/MiniChatUI.h"
#include "ui/UIManager.h"

namespace {

constexpr std::int64_t kSender = 10001;    // the world's player
constexpr std::int64_t kReceiver = 20001;  // "rabbit", a guest of the world's chat section

// The other client: logs in and sends lobby requests; the replies and pushes it gets are counted.
class SenderClient {
public:
    explicit SenderClient(std::uint16_t port) : m_Socket("ws://127.0.0.1:" + std::to_string(port)) {
        platform::websocket::Events events;
        events.onOpen = [this] { m_Open.Open(); };
        events.onMessage = [this](std::vector<std::uint8_t>) {
            std::lock_guard lock(m_Mutex);
            ++m_Received;
        };
        m_Socket.SetEvents(events);
    }
    ~SenderClient() { m_Socket.CloseAndWait(); }

    bool Connect(const std::string& account) {
        if (!m_Socket.ConnectAsync() || !m_Open.Wait(std::chrono::milliseconds(10000)))
            return false;
        auto login = std::make_shared<SprotoType::login::request>();
        login->SetPlatform(1);
        login->SetAccount(account);
        return Send(Protocol::login::Tag, login.get());
    }
    bool Send(std::int64_t tag, const platform::sproto::SprotoTypeBase* body) {
        return m_Socket.Send(platform::sproto::EncodeRequest(Protocol::Instance(), tag, body, ++m_Session));
    }
    bool Chat(std::int64_t to, const std::string& text) {
        auto body = std::make_shared<SprotoType::chatmsg::request>();
        body->SetUid(to);
        body->SetMsg(text);
        return Send(Protocol::chatmsg::Tag, body.get());
    }
    bool World(const std::string& text) {
        auto body = std::make_shared<SprotoType::worldchat::request>();
        body->SetMsg(text);
        return Send(Protocol::worldchat::Tag, body.get());
    }

private:
    platform::websocket::WebSocketClient m_Socket;
    Gate m_Open;
    std::mutex m_Mutex;
    int m_Received = 0;
    std::int64_t m_Session = 0;
};

class ChatRelayTest : public LobbyScreenTest {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        SetUpScreens({"Prefabs/UI/Chat/ChatUI.prefab", "Prefabs/UI/Chat/MsgItem.prefab",
                      "Prefabs/UI/Chat/MsgItem2.prefab", "Prefabs/UI/Chat/MiniChatUI.prefab"});
    }
    // This client's login as the guest, as the login screen makes it.
    void LogIn() {
        Connect();
        bool done = false;
        RequestManager::LoginAndUserInfo(1, "rabbit", "token", "", "", "", [&done] { done = true; });
        ASSERT_TRUE(PumpUntil([&] { return done; }));
        ASSERT_EQ(UserData::GetInstance().Uid(), kReceiver);
        ChatNoticeReceiver::GetInstance().Start();  // after each login, as the login flow does
    }
    ChatUI* OpenChat(std::int64_t partner) {
        UIManager::GetInstance().ShowChatUI(partner);
        ChatUI* window = UIManager::GetInstance().GetUnderUI(UIType::chat)->GetComponent<ChatUI>();
        EXPECT_TRUE(PumpUntil([&] { return !window->Rows().empty(); }));
        Frame();
        return window;
    }
    static std::vector<std::string> Shown(ChatUI& window) {
        std::vector<std::string> texts;
        for (const auto& bubble : window.msgDrag->Bubbles())
            if (bubble)
                texts.push_back(TextOf(*bubble.Get(), "Text_Msg/Text"));
        return texts;
    }
    static std::vector<std::string> StoredLines(ChatDataManager& store, std::int64_t partner) {
        std::vector<std::string> lines;
        store.CleanMsgByID(partner);
        if (auto chat = store.GetUserMsgByID(partner))
            for (const ChatData& line : chat->m_chatList)
                lines.push_back(line.Msg());
        store.CleanMsgByID(partner);
        return lines;
    }
};

TEST_F(ChatRelayTest, APrivateLineReachesTheOtherClientAndSurvivesItsRestart) {
    LogIn();
    UIManager::GetInstance().ShowMiniChatUI();
    Frame();
    MiniChatUI* ticker = UIManager::GetInstance().GetUnderUI(UIType::minichat)->GetComponent<MiniChatUI>();

    SenderClient sender(server.LobbyPort());
    ASSERT_TRUE(sender.Connect(""));  // the world's player
    ASSERT_TRUE(server.WaitForRequest("login", 2, kWait));

    // In the lobby with the ticker up: the line is stored and the marker blinks.
    ASSERT_TRUE(sender.Chat(kReceiver, "meet at the bridge"));
    ASSERT_TRUE(PumpUntil([&] { return ChatDataManager::Instance().HasNewMsg(kSender); }));
    EXPECT_TRUE(ticker->Blinking());
    // World lines reach the ticker's strip.
    ASSERT_TRUE(sender.World("hello arena"));
    ASSERT_TRUE(PumpUntil([&] {
        const auto& world = ChatDataManager::Instance().GetWorldMsgs();
        return !world.empty() && world.back().Msg() == "hello arena";
    }));

    // The chat window opened on the sender shows the line, and a second one as it arrives.
    UIManager::GetInstance().HideUI(UIType::minichat);
    ChatUI* window = OpenChat(kSender);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->m_SelId, kSender);
    EXPECT_EQ(Shown(*window), (std::vector<std::string>{"meet at the bridge"}));
    ASSERT_TRUE(sender.Chat(kReceiver, "bring potions"));
    ASSERT_TRUE(PumpUntil([&] { return Shown(*window).size() == 2; }));
    EXPECT_EQ(Shown(*window).back(), "bring potions");
    EXPECT_FALSE(ChatDataManager::Instance().HasNewMsg(kSender)) << "read while shown";

    // A restart: the session closes, the screens and the store's memory go; the disk stays.
    UIManager::GetInstance().HideUI(UIType::chat);
    Frame();
    net().Shutdown();
    net().Init();
    LogIn();
    ChatDataManager::Instance().Init();  // a new run's store: nothing in memory, the tables read again
    ChatDataManager fresh(SqliteHelper::Instance());
    EXPECT_EQ(StoredLines(fresh, kSender), (std::vector<std::string>{"meet at the bridge", "bring potions"}));
    window = OpenChat(kSender);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Shown(*window), (std::vector<std::string>{"meet at the bridge", "bring potions"}));
}

}  // namespace
