// The social steps with other players: the profile edited, another player liked and followed, chat in the
// world channel and in private with a second client.
//
// The second client is a lobby peer of the test's own: a WebSocket of its own that logs in as another
// account of the world ("rabbit", one of the world's chat guests) and speaks the lobby protocol
// itself, since the client's singletons allow one client per process.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Dropdown.h"
#include "engine/ui/Selectable.h"
#include "platform/sproto/Rpc.h"
#include "platform/websocket/WebSocketClient.h"

#include "WalkFixture.h"
#include "data/UserDetailInfo.h"
#include "net/protocol/Protocol.h"
#include "net/protocol/SprotoType.h"
#include "social/ChatDataManager.h"
#include "social/ChatRow.h"
#include "social/ChatUI.h"
#include "social/MessagesManager.h"
#include "social/ProfileHelpers.h"
#include "social/SocialRow.h"
#include "social/UserInfoUIMethod.h"

namespace e2e {

// The other client: its own lobby connection; what reaches it is decoded and kept.
class LobbyPeer {
public:
    struct Line {
        std::int64_t from = 0;
        std::string name;
        std::string text;
    };

    explicit LobbyPeer(std::uint16_t port) : m_Socket("ws://127.0.0.1:" + std::to_string(port)) {
        platform::websocket::Events events;
        events.onOpen = [this] {
            std::lock_guard lock(m_Mutex);
            m_Open = true;
            m_Changed.notify_all();
        };
        events.onMessage = [this](std::vector<std::uint8_t> bytes) { OnMessage(bytes); };
        m_Socket.SetEvents(events);
    }
    ~LobbyPeer() { m_Socket.CloseAndWait(); }
    LobbyPeer(const LobbyPeer&) = delete;
    LobbyPeer& operator=(const LobbyPeer&) = delete;

    // Connects and logs in; true once the login is answered.
    bool LogIn(const std::string& account) {
        if (!m_Socket.ConnectAsync() || !WaitFor([this] { return m_Open; }))
            return false;
        auto login = std::make_shared<SprotoType::login::request>();
        login->SetPlatform(1);
        login->SetAccount(account);
        return Ask(Protocol::login::Tag, login.get());
    }
    bool Follow(std::int64_t uid) {
        auto body = std::make_shared<SprotoType::follow::request>();
        body->SetUid(uid);
        body->SetFlag(true);
        return Ask(Protocol::follow::Tag, body.get());
    }
    bool Chat(std::int64_t to, const std::string& text) {
        auto body = std::make_shared<SprotoType::chatmsg::request>();
        body->SetUid(to);
        body->SetMsg(text);
        return Ask(Protocol::chatmsg::Tag, body.get());
    }
    // Waits, bounded, for a private line with that text.
    std::optional<Line> Received(const std::string& text) {
        std::optional<Line> found;
        WaitFor([&] {
            for (const Line& line : m_Private)
                if (line.text == text)
                    found = line;
            return found.has_value();
        });
        return found;
    }
    std::vector<std::string> WorldLines() {
        std::lock_guard lock(m_Mutex);
        return m_World;
    }

private:
    // Sends a request and waits, bounded, for its answer; true when it came with errno 0.
    bool Ask(std::int64_t tag, const platform::sproto::SprotoTypeBase* body) {
        std::int64_t session = 0;
        {
            std::lock_guard lock(m_Mutex);
            session = ++m_Session;
        }
        if (!m_Socket.Send(m_Rpc.Request(tag, body, session)))
            return false;
        return WaitFor([&] { return m_Answers.contains(session); }) && m_Answers[session] == 0;
    }
    template <class Done>
    bool WaitFor(Done done) {
        std::unique_lock lock(m_Mutex);
        return m_Changed.wait_for(lock, std::chrono::seconds(10), done);
    }
    void OnMessage(const std::vector<std::uint8_t>& bytes) {
        platform::sproto::Package package;
        try {
            package = m_Rpc.Dispatch(bytes);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the peer got a package it cannot read: " << e.what();
            return;
        }
        std::lock_guard lock(m_Mutex);
        if (package.kind == platform::sproto::PackageKind::Response && package.session) {
            m_Answers[*package.session] = package.body ? package.body->Errno() : 0;
        } else if (auto* line = dynamic_cast<SprotoType::chatmsgnotice::request*>(package.body.get())) {
            const auto role = line->role();
            m_Private.push_back({role ? role->uid() : 0, role ? role->name() : "", line->msg()});
        } else if (auto* world = dynamic_cast<SprotoType::worldchatnotice::request*>(package.body.get())) {
            m_World.push_back(world->msg());
        }
        m_Changed.notify_all();
    }

    platform::websocket::WebSocketClient m_Socket;
    platform::sproto::RpcClient m_Rpc{Protocol::Instance()};
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Open = false;
    std::int64_t m_Session = 0;
    std::map<std::int64_t, std::int64_t> m_Answers;  // session -> errno
    std::vector<Line> m_Private;
    std::vector<std::string> m_World;
};

class SocialSteps : public virtual WalkFixture {
protected:
    static constexpr const char* kHome = "UserInfo/Info_bg/Info_home/";
    static constexpr std::int64_t kPeer = 20001;  // "rabbit", the second client
    static constexpr const char* kPeerAccount = "rabbit";
    static constexpr const char* kSignature = "竞技场见，不见不散";

    // The length of a uid list of the world's social section (an array or {"first", "count"}).
    static std::int64_t WorldListSize(const nlohmann::json& list) {
        if (list.is_array())
            return static_cast<std::int64_t>(list.size());
        return list.is_object() ? list.value("count", std::int64_t{0}) : 0;
    }
    static bool WorldListHolds(const nlohmann::json& list, std::int64_t uid) {
        if (list.is_array())
            return std::find(list.begin(), list.end(), uid) != list.end();
        const std::int64_t first = list.is_object() ? list.value("first", std::int64_t{0}) : 0;
        return list.is_object() && uid >= first && uid < first + WorldListSize(list);
    }
    static UserInfoUIMethod* ProfileOn(std::int64_t uid) {
        engine::GameObject* screen = Screen(UIType::userinfo);
        auto* profile =
            screen && screen->ActiveInHierarchy() ? screen->GetComponent<UserInfoUIMethod>() : nullptr;
        return profile && profile->ShownUid() == uid ? profile : nullptr;
    }
    std::string HomeText(const std::string& path) { return TextAt(Screen(UIType::userinfo), kHome + path); }
    // The follows / fans / likes counts the profile shows.
    std::vector<std::string> ShownCounts() {
        return {HomeText("focus_fans_like/lab_focus"), HomeText("focus_fans_like/lab_ fans"),
                HomeText("focus_fans_like/lab_like")};
    }

    // The own profile edited (signature, sex, portrait) and closed; then another player's profile
    // from the fans list: a flower for them, then a follow.
    void ProfileEditLikeFollow() {
        UserData& user = UserData::GetInstance();
        const std::int64_t me = user.Uid();
        ClickAt(Screen(UIType::main), "mainui/main_user_head/main_button_head");
        ASSERT_TRUE(FramesUntil([me] { return ProfileOn(me) != nullptr; })) << "the own profile";
        Frames(15);
        engine::GameObject* profile = Screen(UIType::userinfo);
        Dump(profile);
        {
            const nlohmann::json social = World("social");
            const auto likers = social["likers"].value(std::to_string(me), nlohmann::json::array());
            EXPECT_EQ(ShownCounts(),
                      (std::vector<std::string>{std::to_string(WorldListSize(social["follows"])),
                                                std::to_string(WorldListSize(social["fans"])),
                                                std::to_string(likers.size())}))
                << "the own counts are the world's";
        }

        // The signature: typed, then the field left with the return key.
        Type(profile, std::string(kHome) + "signature/bt_signedit/InputField", kSignature);
        engine::EventSystem::Get().InjectKey(engine::UIKey::Return);
        Frames(2);
        EXPECT_EQ(HomeText("signature_content/Text"), std::string("\u3000\u3000") + kSignature);
        // The sex: the drop-down's other option.
        const bool wasMale = user.Sex();
        ClickAt(profile, std::string(kHome) + "sex/Dropdown");
        Frames(3);
        Dump(profile);
        engine::GameObject* list = FindShown(At(profile, std::string(kHome) + "sex/Dropdown"), "Template");
        ASSERT_NE(list, nullptr) << "the drop-down opened";
        Dump(list);
        engine::GameObject* other = FindShown(list, wasMale ? "Item 1: 女" : "Item 0: 男");
        ASSERT_NE(other, nullptr) << "the other sex in the list";
        Click(other, "the other sex");
        Frames(3);
        EXPECT_EQ(HomeText("sex/Dropdown/Label"), wasMale ? "女" : "男");
        // The portrait: the chooser, another picture, replace, close.
        const std::int32_t icon = user.Icon();
        ClickAt(profile, std::string(kHome) + "head_bg/headImg/bt_headImg");
        ASSERT_TRUE(FramesUntil([&] { return Shown(profile, "UserHeadUI"); })) << "the portrait chooser";
        const char* kCells = "UserHeadUI/UserHead/UserHead_bg/SV_headImg/Viewport/Content";
        const auto cell = [&](std::size_t index) -> engine::GameObject* {
            engine::GameObject* content = At(profile, kCells);
            if (!content || content->GetTransform().ChildCount() == 0)
                return nullptr;
            engine::Transform& row = *content->GetTransform().GetChild(0);
            return index < row.ChildCount() ? At(&row.GetChild(index)->GetGameObject(), "bt_imghead")
                                            : nullptr;
        };
        const std::int32_t wanted = icon == 2 ? 3 : 2;
        ASSERT_TRUE(FramesUntil([&] { return cell(static_cast<std::size_t>(wanted)) != nullptr; }))
            << "the pictures arrived";
        Frames(5);
        Click(cell(static_cast<std::size_t>(wanted)), "a new portrait");
        ASSERT_TRUE(FramesUntil([&] { return cell(static_cast<std::size_t>(wanted)) != nullptr; }));
        Frames(5);
        const std::size_t icons = m_Lobby.CountLobby("seticon");
        ClickAt(profile, "UserHeadUI/UserHead/bt_replace");
        ASSERT_TRUE(FramesUntil([&] {
            return m_Lobby.CountLobby("seticon") > icons && user.Icon() == wanted;
        })) << "the portrait replaced";
        Frames(5);
        Shot("profile-portrait");
        EXPECT_EQ(World("player").value("icon", -1), wanted) << "the world kept the portrait";
        ClickAt(profile, "UserHeadUI/UserHead/bt_close");
        ASSERT_TRUE(FramesUntil([&] { return !Shown(profile, "UserHeadUI"); })) << "the chooser closed";
        Frames(5);
        WaitForToastToGo();
        Step("profile-edited");

        const std::size_t sent = m_Lobby.CountLobby("setavatar");
        ClickAt(profile, "UserInfo/bt_close");
        ASSERT_TRUE(FramesUntil([] { return !Up(UIType::userinfo); }));
        ASSERT_TRUE(FramesUntil([&] { return m_Lobby.CountLobby("setavatar") > sent; })) << "the edit sent";
        ASSERT_TRUE(FramesUntil([&] { return user.Signature() == kSignature; })) << "the edit answered";
        Frames(5);
        const nlohmann::json player = World("player");
        EXPECT_EQ(player.value("signature", ""), kSignature);
        EXPECT_EQ(player.value("sex", wasMale), !wasMale);
        EXPECT_EQ(user.Signature(), kSignature);
        EXPECT_EQ(user.Sex(), !wasMale);
        Step("main-after-profile-edit");

        OtherPlayer();
    }

    // Another player's profile from the fans list: one the walker does not follow yet.
    void OtherPlayer() {
        OpenFromMain("main_button_friend", UIType::social);
        engine::GameObject* social = Screen(UIType::social);
        ASSERT_TRUE(FramesUntil([&] {
            engine::GameObject* content = At(social, "Panel/ListView/Viewport/Content");
            return content && content->GetTransform().ChildCount() > 0;
        })) << "the follow list first";
        Frames(10);
        // The fans held since the first visit, or asked for. A tap that lands while the screen is
        // still taking its first answers is tapped again, as a player would.
        const auto fansOn = [social] {
            engine::GameObject* tab = At(social, "Panel/Toggle_Fans");
            auto* toggle = tab ? tab->GetComponent<engine::Toggle>() : nullptr;
            return toggle && toggle->IsOn();
        };
        for (int tap = 0; tap < 5 && !fansOn(); ++tap) {
            ClickAt(social, "Panel/Toggle_Fans");
            for (int frame = 0; frame < 30 && !fansOn(); ++frame)
                Frame();
        }
        ASSERT_TRUE(fansOn()) << "the fans tab";
        const nlohmann::json follows = World("social")["follows"];
        const auto rowOfOther = [&]() -> SocialRow* {
            engine::GameObject* content = At(social, "Panel/ListView/Viewport/Content");
            for (std::size_t i = 0; content && i < content->GetTransform().ChildCount(); ++i) {
                auto* row = content->GetTransform().GetChild(i)->GetGameObject().GetComponent<SocialRow>();
                if (row && row->ID() != 0 && !WorldListHolds(follows, row->ID()))
                    return row;
            }
            return nullptr;
        };
        if (!FramesUntil([&] { return rowOfOther() != nullptr; })) {
            Dump(social);
            FAIL() << "a fan the walker does not follow";
        }
        Frames(10);
        SocialRow* row = rowOfOther();
        const std::int64_t other = row->ID();
        const std::string name = TextAt(&row->GetGameObject(), "Text_Name");
        ClickAt(&row->GetGameObject(), "Image_Head");
        ASSERT_TRUE(FramesUntil([other] { return ProfileOn(other) != nullptr; })) << "the fan's profile";
        Frames(15);
        engine::GameObject* profile = Screen(UIType::userinfo);
        Dump(profile);
        EXPECT_EQ(TextAt(profile, std::string(kHome) + "nickname/text_nickname"), name);
        EXPECT_TRUE(Shown(profile, std::string(kHome) + "head_bg/bt_focus"));
        EXPECT_FALSE(Shown(profile, std::string(kHome) + "nickname/bt_nickedit")) << "not editable";
        const std::vector<std::string> before = ShownCounts();
        Step("other-profile");

        // A flower: the first of the day is free.
        UserData& user = UserData::GetInstance();
        const std::int64_t coins = WorldItem(World("player"), 1);
        const std::size_t likes = m_Lobby.CountLobby("like");
        ClickAt(profile, std::string(kHome) + "bt_praise");
        ASSERT_TRUE(FramesUntil([&] { return m_Lobby.CountLobby("like") > likes; })) << "the flower sent";
        ASSERT_TRUE(FramesUntil([&] { return ShownCounts()[2] != before[2]; })) << "the likes count moved";
        EXPECT_EQ(ShownCounts()[2], std::to_string(std::stoll(before[2]) + 1));
        EXPECT_EQ(World("social")["todaylike"].value(std::to_string(other), 0), 1) << "the world's flower";
        EXPECT_EQ(WorldItem(World("player"), 1), coins) << "the first flower of the day is free";
        // The answer's balance is the server's: what the client booked of the claims before is in it
        // on a real server, and gone from the model here.
        m_BookedByClient[1] = 0;
        EXPECT_EQ(user.Coin(), coins);
        Frames(5);
        WaitForToastToGo();
        Step("other-liked");

        // A follow: the button turns, the fans count moves, the world and the model hold it.
        const std::size_t followed = m_Lobby.CountLobby("follow");
        ClickAt(profile, std::string(kHome) + "head_bg/bt_focus");
        ASSERT_TRUE(FramesUntil([&] { return m_Lobby.CountLobby("follow") > followed; }))
            << "the follow sent";
        ASSERT_TRUE(FramesUntil([&] { return ShownCounts()[1] != before[1]; })) << "the fans count moved";
        EXPECT_EQ(ShownCounts()[1], std::to_string(std::stoll(before[1]) + 1));
        EXPECT_EQ(TextAt(profile, std::string(kHome) + "head_bg/bt_focus/lab_focus"),
                  UserInfoUIMethod::kFollowed);
        EXPECT_TRUE(WorldListHolds(World("social")["follows"], other)) << "the world's follow";
        const auto& mine = user.UserFollow();
        EXPECT_TRUE(mine && std::any_of(mine->begin(), mine->end(),
                                        [other](const auto& f) { return f && f->id() == other; }))
            << "the model's follow";
        Frames(5);
        Step("other-followed");

        ClickAt(profile, "UserInfo/bt_close");
        ASSERT_TRUE(FramesUntil([] { return !Up(UIType::userinfo); }));
        // The social screen catches up with the follow (it polls the count).
        ASSERT_TRUE(Up(UIType::social));
        ClickAt(social, "Panel/Toggle_Follow");
        ASSERT_TRUE(FramesUntil([&] {
            return TextAt(social, "Panel/Toggle_Follow/Label_Num") ==
                   std::to_string(WorldListSize(World("social")["follows"]));
        })) << "the follows count";
        Frames(10);
        Step("social-after-follow");
        ClickAt(social, "Button_Close");
        ASSERT_TRUE(FramesUntil([] { return !Up(UIType::social); }));
    }

    // The chat window over the main screen's ticker.
    void OpenChat() {
        ASSERT_TRUE(FramesUntil([] { return Up(UIType::minichat); })) << "the chat ticker on the main screen";
        Dump(Screen(UIType::minichat));
        Click(Screen(UIType::minichat), "the chat ticker");
        ASSERT_TRUE(FramesUntil([] { return Up(UIType::chat); })) << "the chat window";
        // The friends (mutual follows) are asked for on opening, behind the busy cover.
        ASSERT_TRUE(FramesUntil([] { return !Screen(UIType::chat)->GetComponent<ChatUI>()->Rows().empty(); }))
            << "the friend list";
        Frames(15);
        Dump(Screen(UIType::chat));
        Shot("chat-open");
    }
    static std::vector<std::string> Bubbles() {
        std::vector<std::string> texts;
        engine::GameObject* chat = Screen(UIType::chat);
        auto* window = chat ? chat->GetComponent<ChatUI>() : nullptr;
        if (window && window->msgDrag)
            for (const auto& bubble : window->msgDrag->Bubbles())
                if (bubble)
                    texts.push_back(TextAt(bubble.Get(), "Text_Msg/Text"));
        return texts;
    }
    void Say(const std::string& text) {
        Type(Screen(UIType::chat), "Chat_Bg/InputField", text);
        ClickAt(Screen(UIType::chat), "Chat_Bg/Button_Send");
    }

    // The world channel: a line sent comes back to the walker and reaches the other client; a line
    // with a forbidden word goes out masked. Then a private line from the other client, seen and
    // answered.
    void Chat() {
        // The other client: logged in as rabbit, who follows the walker back and writes first.
        LobbyPeer peer(m_Lobby.LobbyPort());
        ASSERT_TRUE(peer.LogIn(kPeerAccount)) << "the second client logged in";
        ASSERT_TRUE(peer.Follow(UserData::GetInstance().Uid())) << "the second client follows the walker";
        EXPECT_TRUE(WorldListHolds(World("social")["fans"], kPeer)) << "rabbit is the walker's fan";

        OpenChat();
        const std::string hello = "大家好，我是行者";
        Say(hello);
        ASSERT_TRUE(FramesUntil([&] {
            const auto shown = Bubbles();
            return !shown.empty() && shown.back() == hello;
        })) << "the world line came back";
        EXPECT_TRUE(FramesUntil([&] {
            const auto lines = peer.WorldLines();
            return std::find(lines.begin(), lines.end(), hello) != lines.end();
        })) << "the other client heard it";
        // A forbidden word is masked before it leaves.
        Say("谁开外挂了");
        ASSERT_TRUE(FramesUntil([&] { return Bubbles().size() >= 2 && Bubbles().back() != hello; }));
        const auto sent =
            std::dynamic_pointer_cast<const SprotoType::worldchat::request>(m_Lobby.LastRequest("worldchat"));
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->msg().find("外挂"), std::string::npos) << sent->msg();
        EXPECT_NE(sent->msg().find('*'), std::string::npos) << sent->msg();
        EXPECT_EQ(Bubbles().back(), sent->msg());
        Frames(10);
        Step("chat-world");

        // The private line from rabbit: the red dot on their row, the line in the conversation.
        const std::string ask = "在吗？一起打一局";
        ASSERT_TRUE(peer.Chat(UserData::GetInstance().Uid(), ask));
        ASSERT_TRUE(FramesUntil([] { return ChatDataManager::Instance().HasNewMsg(kPeer); }))
            << "the private line arrived";
        engine::GameObject* chat = Screen(UIType::chat);
        ChatRow* row = nullptr;
        ASSERT_TRUE(FramesUntil([&] {
            for (ChatRow* r : chat->GetComponent<ChatUI>()->Rows())
                if (r->ID() == kPeer)
                    row = r;
            return row != nullptr;
        })) << "rabbit in the friend list";
        Click(&row->GetGameObject(), "rabbit's row");
        ASSERT_TRUE(FramesUntil([&] {
            const auto shown = Bubbles();
            return !shown.empty() && shown.back() == ask;
        })) << "rabbit's line shown";
        EXPECT_EQ(chat->GetComponent<ChatUI>()->m_SelId, kPeer);
        Frames(5);
        Shot("chat-private-received");
        const std::string answer = "好啊，马上来";
        Say(answer);
        const std::optional<LobbyPeer::Line> heard = peer.Received(answer);
        ASSERT_TRUE(heard) << "the other client got the answer";
        EXPECT_EQ(heard->from, UserData::GetInstance().Uid());
        EXPECT_EQ(heard->name, kNickname);
        EXPECT_TRUE(FramesUntil([&] { return Bubbles().size() == 2 && Bubbles().back() == answer; }));
        Frames(10);
        Step("chat-private");

        // Back to the main screen: a tap on the right of the window.
        Tap(1200.0f, 360.0f);
        ASSERT_TRUE(FramesUntil([] { return !Up(UIType::chat); })) << "the chat window closes";
        Frames(5);
    }
};

}  // namespace e2e
