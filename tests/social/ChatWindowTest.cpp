// The chat window over a real lobby session with the loopback server: sending private lines
// (pending, confirmed, failed), which conversation opens, and paging through stored history.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIRegistration.h"

#include "ChatScreenSupport.h"
#include "LobbyScreenFixture.h"
#include "social/ChatDataManager.h"
#include "social/ChatNoticeReceiver.h"
#include "social/ChatRow.h"
#include "social/ChatUI.h"
#include "social/MessagesManager.h"
#include "ui/UIComponents.h"
#include "ui/UIManager.h"

namespace {

using State = MessagesManager::LineState;
constexpr std::int64_t kFriend = 20001;  // a mutual follow in the server's world
// Has no mutual follow with the player, so a window opened for this uid falls back to the world
// channel.
constexpr std::int64_t kStranger = 20003;

// The tests drive ChatUI through its public members and read the bubbles back as text. A session
// is up before the first window opens, since the follow list and the sends both go through the
// server.
class ChatWindowTest : public LobbyScreenTest {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        SetUpScreens({"Prefabs/UI/Chat/ChatUI.prefab", "Prefabs/UI/Chat/MsgItem.prefab",
                      "Prefabs/UI/Chat/MsgItem2.prefab"});
        Connect();
    }

    // Opens the window and pumps until the follow list has been built.
    ChatUI* Open(std::optional<std::int64_t> partner) {
        UIManager::GetInstance().ShowChatUI(partner);
        engine::GameObject* screen = UIManager::GetInstance().GetUnderUI(UIType::chat);
        // ASSERT_NE cannot be used in a function that returns a value, so a missing screen is
        // reported here and null is returned; callers assert on the pointer themselves.
        EXPECT_NE(screen, nullptr);
        if (screen == nullptr)
            return nullptr;
        ChatUI* window = screen->GetComponent<ChatUI>();
        // Relies on the server's world holding at least one mutual follow: with an empty list the
        // wait could only run out.
        EXPECT_TRUE(PumpUntil([&] { return !window->Rows().empty(); }));
        Frame();
        return window;
    }
    void Type(ChatUI& window, const std::string& text) { window.input->SetText(text); }
    // Texts come in the order of Bubbles(), which the tests read as oldest first. Handles that
    // test false are passed over.
    static std::vector<std::string> Shown(ChatUI& window) {
        std::vector<std::string> texts;
        for (const auto& bubble : window.msgDrag->Bubbles())
            if (bubble)
                texts.push_back(TextOf(*bubble.Get(), "Text_Msg/Text"));
        return texts;
    }
    // Counts the lines kept for a partner, 0 when there is no chat at all. The number is copied
    // out before CleanMsgByID runs, so a test can call this repeatedly, before and after a send.
    static std::size_t Stored(std::int64_t partner) {
        auto chat = ChatDataManager::Instance().GetUserMsgByID(partner);
        const std::size_t n = chat ? chat->m_chatList.size() : 0;
        ChatDataManager::Instance().CleanMsgByID(partner);
        return n;
    }
};

TEST_F(ChatWindowTest, APrivateLineIsPendingUntilTheServerConfirmsItAndThenStored) {
    // The delayed answer keeps the line pending during the checks after OnSend, which run without
    // pumping.
    server.SetFault("chatmsg", {testserver::Fault::Delay, 0, 300, 1});
    ChatUI* window = Open(kFriend);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->m_SelId, kFriend);
    Type(*window, "hello rabbit");
    window->OnSend();
    ASSERT_EQ(window->msgDrag->BubbleCount(), 1u);
    // Sent lines are looked up by a number that starts at 1 in a new window, not by their bubble
    // index.
    const int number = 1;
    EXPECT_EQ(window->msgDrag->GetLineState(number), State::Pending);
    EXPECT_EQ(TextOf(*window->msgDrag->Bubbles()[0].Get(), "Text_State"), "发送中…");
    EXPECT_EQ(Stored(kFriend), 0u) << "nothing is kept as sent before the server has it";
    // The field is emptied on sending, not on the confirmation.
    EXPECT_EQ(window->input->GetText(), "");

    ASSERT_TRUE(PumpUntil([&] { return window->msgDrag->GetLineState(number) == State::Sent; }));
    EXPECT_EQ(window->PendingCount(), 0u);
    // The server also sends a line back ("re: ..."), which would raise this to 2 once handled. The
    // checks therefore follow the wait directly, with no further pumping.
    EXPECT_EQ(window->msgDrag->paging.MAX_COUNT, 1) << "the sent line counts as a stored line";
    EXPECT_EQ(Shown(*window), (std::vector<std::string>{"hello rabbit"}));
    EXPECT_EQ(TextOf(*window->msgDrag->Bubbles()[0].Get(), "Text_State"), "");
    EXPECT_EQ(Stored(kFriend), 1u);
}

TEST_F(ChatWindowTest, APrivateLineIsMarkedFailedAndNotStoredWhenTheSendFails) {
    // fault runs with the window already open and just before the send; after then runs until the
    // failure can be seen. The two are apart because one case needs the clock moved, one needs the
    // session to drop and one needs nothing.
    struct Case {
        const char* name;
        std::function<void()> fault;  // before the send
        std::function<void()> after;  // after it
    };
    const std::vector<Case> cases = {
        {"error answer",
         [this] {
             server.SetFault("chatmsg", {testserver::Fault::ErrorCode, 31, 0, 1});
         },
         [this] {
             WaitPasses(3);
             for (int i = 0; i < 5; ++i)
                 Frame();
             // Moves the clock one second past the confirm limit, so that a line still waiting for
             // its confirmation is given up. The passes and frames before it let the server's
             // answer be handled first.
             engine.Tick(static_cast<float>(ChatUI::kConfirmSeconds) + 1.0f);
         }},
        {"session closed before the answer",
         [this] {
             server.SetFault("chatmsg", {testserver::Fault::Close, 0, 0, 1});
         },
         [this] { PumpUntil([] { return !UserHelper::GetInstance().IsConnected(); }); }},
        {"no session", [this] { net().Shutdown(); }, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case may leave the session closed for the next one. The old net state is shut down
        // before Init and a new login, because the window needs a live session to build its follow
        // list.
        if (!net().IsConneted()) {
            net().Shutdown();
            net().Init();
            Connect();
        }
        ChatUI* window = Open(kFriend);
        ASSERT_NE(window, nullptr);
        // The expectation is relative: all cases use the same friend, so the count before the send
        // is the measure, not zero.
        const std::size_t before = Stored(kFriend);
        c.fault();
        Type(*window, "are you there");
        window->OnSend();
        c.after();
        Frame();
        ASSERT_GE(window->msgDrag->BubbleCount(), 1u);
        // The newest bubble is the line just sent; older ones may stand before it.
        const auto& last = window->msgDrag->Bubbles().back();
        EXPECT_EQ(TextOf(*last.Get(), "Text_State"), "发送失败");
        EXPECT_EQ(window->PendingCount(), 0u);
        EXPECT_EQ(Stored(kFriend), before);
        server.ClearFaults();
        // The window is closed and a frame run, so that the next case opens one of its own with no
        // pending lines from this case.
        UIManager::GetInstance().HideUI(UIType::chat);
        Frame();
    }
}

TEST_F(ChatWindowTest, AUidThatIsNoMutualFollowOpensTheWorldChannel) {
    // A stored private line exists for this uid, which shows that history alone does not open a
    // conversation.
    ChatDataManager::Instance().InsertDbDataByID(kStranger, kStranger, "owl", "a stored line");
    ChatDataManager::Instance().AddWordMsg(20002, true, 3, "fox", "hello world");
    ChatUI* window = Open(kStranger);
    ASSERT_NE(window, nullptr);
    // 0 in m_SelId stands for the world channel.
    EXPECT_EQ(window->m_SelId, 0);
    EXPECT_TRUE(window->msgDrag->_isWorldChat);
    EXPECT_EQ(Shown(*window), (std::vector<std::string>{"hello world"}));
    Type(*window, "to everyone");
    window->OnSend();
    // Waiting for the world request comes first: a zero count of private requests means something
    // only after the line has reached the server.
    ASSERT_TRUE(server.WaitForRequest("worldchat", 1, kWait));
    EXPECT_EQ(server.CountLobby("chatmsg"), 0u) << "what is shown is where the line goes";
}

// Drags (positive: the finger moved down, older lines) and the rows shown after each.
struct PagingCase {
    // Rows are stored with the texts "0" to "stored - 1", oldest first, so the numbers in steps
    // and opening are row indexes.
    int stored;
    std::vector<std::pair<float, std::vector<int>>> steps;  // drag, rows shown afterwards
    std::vector<int> opening;
};

TEST_F(ChatWindowTest, PagingShowsEveryStoredRowWhateverTheCount) {
    // A page holds up to four rows and the window opens on the newest. With ten rows it opens on 6
    // to 9, then goes back to 2 to 5 and to the two left over, 0 and 1; one more drag back changes
    // nothing. Going forward starts after the last row shown, so 0 and 1 are followed by 2 to 5.
    // With five rows the older page is row 0 alone.
    const std::vector<PagingCase> cases = {
        {10,
         {{200, {2, 3, 4, 5}},
          {200, {0, 1}},
          {200, {0, 1}},
          {-200, {2, 3, 4, 5}},
          {-200, {6, 7, 8, 9}},
          {-200, {6, 7, 8, 9}}},
         {6, 7, 8, 9}},
        {8,
         {{200, {0, 1, 2, 3}}, {200, {0, 1, 2, 3}}, {-200, {4, 5, 6, 7}}, {-200, {4, 5, 6, 7}}},
         {4, 5, 6, 7}},
        {5, {{200, {0}}, {-200, {1, 2, 3, 4}}}, {1, 2, 3, 4}},
        {3, {{200, {0, 1, 2}}, {-200, {0, 1, 2}}}, {0, 1, 2}},
        {0, {{200, {}}, {-200, {}}}, {}},
        // a drag of 67 px is no page; 68 px is one
        {10, {{67, {6, 7, 8, 9}}, {68, {2, 3, 4, 5}}, {-67, {2, 3, 4, 5}}}, {6, 7, 8, 9}},
    };
    std::int64_t partner = kFriend;
    for (const PagingCase& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        // A fresh conversation per case: the friend's rows are rewritten under a new account.
        UserData::GetInstance().SetUid(UserData::GetInstance().Uid() + 1);
        for (int i = 0; i < c.stored; ++i)
            ChatDataManager::Instance().InsertDbDataByID(partner, partner, "rabbit", std::to_string(i));
        ChatUI* window = Open(partner);
        ASSERT_NE(window, nullptr);
        auto rows = [&] {
            std::vector<int> shown;
            for (const std::string& text : Shown(*window))
                shown.push_back(std::stoi(text));
            return shown;
        };
        EXPECT_EQ(rows(), c.opening);
        for (const auto& [drag, expected] : c.steps) {
            engine::PointerEventData data;
            data.pressPosition = {300.0f, 400.0f};
            // A positive drag ends below the press point: a drag of 200 goes from y 400 to y 200
            // and asks for older rows.
            data.position = {300.0f, 400.0f - drag};
            window->msgDrag->OnEndDrag(data);
            EXPECT_EQ(rows(), expected) << "after a drag of " << drag;
        }
        UIManager::GetInstance().HideUI(UIType::chat);
        Frame();
    }
}

TEST_F(ChatWindowTest, OwnSentLinesCountForNewerPages) {
    for (int i = 0; i < 8; ++i)
        ChatDataManager::Instance().InsertDbDataByID(kFriend, kFriend, "rabbit", std::to_string(i));
    ChatUI* window = Open(kFriend);
    ASSERT_NE(window, nullptr);
    Type(*window, "mine");
    window->OnSend();
    ASSERT_TRUE(PumpUntil([&] { return window->msgDrag->GetLineState(1) == State::Sent; }));
    // Eight stored lines, the sent one and the server's reply make ten. Without this wait the
    // drags could run before the reply is in, and the last page would lack it.
    ASSERT_TRUE(PumpUntil([&] { return window->msgDrag->paging.MAX_COUNT == 10; }));  // and the echo
    EXPECT_FALSE(window->msgDrag->paging.HasNewer()) << "the newest page took both lines in";
    auto drag = [&](float d) {
        engine::PointerEventData data;
        data.pressPosition = {300.0f, 400.0f};
        data.position = {300.0f, 400.0f - d};
        window->msgDrag->OnEndDrag(data);
    };
    // The page on show began at row 4 and grew by the two new lines, so the page before it is 0 to
    // 3. Forward again, a page is four rows at most: 4 to 7, then the two new lines on their own.
    // The last drag finds nothing newer and leaves the page as it is.
    drag(200);
    EXPECT_EQ(Shown(*window), (std::vector<std::string>{"0", "1", "2", "3"}));
    drag(-200);
    EXPECT_EQ(Shown(*window), (std::vector<std::string>{"4", "5", "6", "7"}));
    drag(-200);
    EXPECT_EQ(Shown(*window), (std::vector<std::string>{"mine", "re: mine"}));
    drag(-200);
    EXPECT_EQ(Shown(*window), (std::vector<std::string>{"mine", "re: mine"}));
}

TEST_F(ChatWindowTest, ALineFromAnotherFriendMarksItsRowAndOpeningTheRowClearsIt) {
    ChatUI* window = Open(std::nullopt);
    ASSERT_NE(window, nullptr);
    // kFriend is the only mutual follow, so Rows()[0] below is the row of the sender.
    ASSERT_EQ(window->Rows().size(), 1u);
    auto notice = std::make_shared<SprotoType::chatmsgnotice::request>();
    auto role = std::make_shared<SprotoType::Role>();
    role->SetUid(kFriend);
    role->SetName("rabbit");
    notice->SetRole(role);
    notice->SetMsg("psst");
    ASSERT_TRUE(server.PushLobby(Protocol::chatmsgnotice::Tag, notice.get()));
    ChatRow* row = window->Rows()[0];
    auto dotShown = [row] { return row->GetTransform().Find("Image_RedDot")->GetGameObject().ActiveSelf(); };
    ASSERT_TRUE(PumpUntil(dotShown));
    EXPECT_EQ(window->msgDrag->BubbleCount(), 0u) << "the world channel shows no private line";
    // Setting the toggle selects the conversation as a tap would. The checks after it run without
    // a frame in between, so the dot has to be cleared and the page loaded within this call.
    row->GetGameObject().GetComponent<engine::Toggle>()->SetIsOn(true);
    EXPECT_FALSE(dotShown());
    // The line came in while the world channel was open, so it can only be shown from what was
    // kept for the friend.
    EXPECT_EQ(Shown(*window), (std::vector<std::string>{"psst"}));
}

}  // namespace
