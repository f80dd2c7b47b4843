/*
 * Tests how UserHelper keeps one callback per EmitType slot and passes messages on to it.
 * TcpPushMsg and KcpPushMsg look up the slot for a message type and raise a RoundRobinData, a
 * handler with its boxed payload, on OnMessageUpdate or OnKcpSyncUpdateAction. The fixture
 * subscribes to both events and stores what arrives, so a callback runs when the test itself calls
 * Handle. The helper and the game status outlive a single test, so SetUp resets both.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

#include "foundation/GlobalManager.h"
#include "net/UserHelper.h"
#include "net/protocol/Protocol.h"
#include "net/protocol/SprotoType.h"
#include "net/protocol/UdpSprotoType.h"
#include "services/RecordingScreens.h"

namespace {

// Collects what the hand-off raises, instead of a pump.
class UserHelperTest : public ::testing::Test {
protected:
    // Slots filled by an earlier test are still filled here, and their callbacks refer to that
    // test's locals, so they have to go before anything is pushed.
    void SetUp() override {
        auto& helper = UserHelper::GetInstance();
        for (int slot : {1, 2, 3, 17, 18, 19, 20, 21, 22, 23, 1000})
            helper.RemoveCallBack(static_cast<EmitType>(slot));
        // The lambdas capture this, so TearDown needs both tokens to end the subscriptions before
        // the fixture is destroyed.
        m_Lobby = helper.OnMessageUpdate.Subscribe([this](const RoundRobinData& d) { lobby.push_back(d); });
        m_Battle =
            helper.OnKcpSyncUpdateAction.Subscribe([this](const RoundRobinData& d) { battle.push_back(d); });
        GlobalManager::SetGameStatus(GameStatus::None);
    }
    void TearDown() override {
        UserHelper::GetInstance().OnMessageUpdate.Unsubscribe(m_Lobby);
        UserHelper::GetInstance().OnKcpSyncUpdateAction.Unsubscribe(m_Battle);
        GlobalManager::SetGameStatus(GameStatus::None);
    }
    // The vector is captured by reference and has to live as long as the callback may run. Each
    // run appends the name, so a test can compare which callbacks ran and in what order.
    static MainThreadCallBack Named(std::vector<std::string>& out, std::string name) {
        return [&out, name](std::any) { out.push_back(name); };
    }

    std::vector<RoundRobinData> lobby, battle;
    std::uint64_t m_Lobby = 0, m_Battle = 0;
    // Must stay declared before installed, which is constructed from it and destroyed first.
    RecordingScreens screens;
    ScopedService<IScreenService> installed{screens};
};

// Without the flag the second add leaves the first callback in place and logs the slot's name;
// with it the third takes over. A null callback changes nothing even with the flag.
TEST_F(UserHelperTest, ATakenSlotKeepsItsCallbackUnlessReplacementIsAsked) {
    engine::LogCapture log;
    auto& helper = UserHelper::GetInstance();
    std::vector<std::string> ran;
    helper.AddCallBack(EmitType::SYNC_PLAYERACTIONS, Named(ran, "first"), false);
    helper.AddCallBack(EmitType::SYNC_PLAYERACTIONS, Named(ran, "second"), false);
    EXPECT_TRUE(log.Contains("The key is exist in dictionary.key = SYNC_PLAYERACTIONS"));
    helper.GetCallBack(EmitType::SYNC_PLAYERACTIONS)(std::any());
    helper.AddCallBack(EmitType::SYNC_PLAYERACTIONS, Named(ran, "third"), true);
    helper.GetCallBack(EmitType::SYNC_PLAYERACTIONS)(std::any());
    helper.AddCallBack(EmitType::SYNC_PLAYERACTIONS, nullptr, true);  // ignored
    helper.GetCallBack(EmitType::SYNC_PLAYERACTIONS)(std::any());
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "third", "third"}));
}

TEST_F(UserHelperTest, DisconnectEmptiesTheSlotsButKeepsTheOnesRegisteredForTheRun) {
    auto& helper = UserHelper::GetInstance();
    std::vector<std::string> ran;
    for (int slot : {1, 2, 3, 17, 20, 23, 1000})
        helper.AddCallBack(static_cast<EmitType>(slot), Named(ran, "x"), true);
    helper.DisConnect();
    for (int slot : {2, 17, 20, 23})
        EXPECT_FALSE(helper.GetCallBack(static_cast<EmitType>(slot))) << slot;
    // These are ERROR, DISCONNET and ERRORCODE, whose callbacks can still be called after a
    // disconnect.
    for (int slot : {1, 3, 1000})
        EXPECT_TRUE(helper.GetCallBack(static_cast<EmitType>(slot))) << slot;
}

// Battle pushes pass only while a room loads or fights; lobby pushes always.
TEST_F(UserHelperTest, BattlePushesReachTheirSlotOnlyInLoadingOrFight) {
    auto& helper = UserHelper::GetInstance();
    std::vector<std::string> ran;
    helper.AddCallBack(EmitType::SYNC_PLAYERACTIONS, Named(ran, "frame"), true);
    // A delivering status has to come last, because the lines after the loop use the item left by
    // the final round.
    const std::pair<GameStatus, bool> cases[] = {{GameStatus::None, false},
                                                 {GameStatus::Login, false},
                                                 {GameStatus::Loading, true},
                                                 {GameStatus::Fight, true}};
    for (const auto& [status, delivered] : cases) {
        battle.clear();
        GlobalManager::SetGameStatus(status);
        helper.KcpPushMsg(std::make_shared<UdpSprotoType::FrameActions>());
        EXPECT_EQ(battle.size(), delivered ? 1u : 0u) << static_cast<int>(status);
    }
    ASSERT_EQ(battle.size(), 1u);
    // The push only raised the item; this call does the pump's work. One name is recorded because
    // the item from Loading was cleared without being handled.
    battle[0].Handle(battle[0].Object);
    EXPECT_EQ(ran, (std::vector<std::string>{"frame"}));
}

// The first message has a route but an empty slot, the second has no route. Once a callback is
// added the first goes through, so it was the slot that held it back.
TEST_F(UserHelperTest, APushWithAnEmptySlotOrNoRouteIsDropped) {
    auto& helper = UserHelper::GetInstance();
    helper.TcpPushMsg(std::make_shared<SprotoType::msgremind::request>());  // slot 22 empty
    helper.TcpPushMsg(std::make_shared<SprotoType::login::request>());      // no route at all
    EXPECT_TRUE(lobby.empty());
    std::vector<std::string> ran;
    helper.AddCallBack(EmitType::SYNC_MSGREMIND, Named(ran, "remind"), true);
    helper.TcpPushMsg(std::make_shared<SprotoType::msgremind::request>());
    ASSERT_EQ(lobby.size(), 1u);
    // any_cast matches the exact stored type, so the payload must be boxed as Body and not as a
    // pointer to the concrete message, or this throws.
    EXPECT_TRUE(std::any_cast<UserHelper::Body>(lobby[0].Object));
}

TEST_F(UserHelperTest, ResultsWithoutSubscribersOrCallbackAreDropped) {
    auto& helper = UserHelper::GetInstance();
    helper.DoCallBack(nullptr, std::any(1));
    EXPECT_TRUE(lobby.empty());
    // With nobody listening, DoCallBack does not fall back to running the callback itself.
    // TearDown unsubscribes this token a second time.
    helper.OnMessageUpdate.Unsubscribe(m_Lobby);
    bool ran = false;
    helper.DoCallBack([&](std::any) { ran = true; }, std::any());
    EXPECT_FALSE(ran);
}

TEST_F(UserHelperTest, SendShowsTheBusyIndicatorOnlyWithACallbackAndDropsWhileDown) {
    auto& helper = UserHelper::GetInstance();
    // The handle count checked at the end holds for a session that is down, so the test stops here
    // if one is up.
    ASSERT_FALSE(helper.IsConnected());
    helper.Send<Protocol::getservertime>(nullptr, nullptr, true);
    EXPECT_EQ(screens.CallCount("ShowBusyingUI"), 0u);
    helper.Send<Protocol::getservertime>(
        nullptr, [](std::any) {}, true);
    ASSERT_EQ(screens.CallCount("ShowBusyingUI"), 1u);
    EXPECT_TRUE(screens.LastCall("ShowBusyingUI")->IsShow);
    EXPECT_EQ(screens.LastCall("ShowBusyingUI")->Text, "getservertime");
    helper.Send<Protocol::getservertime>(
        nullptr, [](std::any) {}, false);
    EXPECT_EQ(screens.CallCount("ShowBusyingUI"), 1u);
    EXPECT_EQ(NetWorkManager::GetInstance().TcpHandleCount(), 0u);  // dropped: the session is down
}

// The typed slot forms: each payload reaches its callback as its own type; a payload of another type
// is logged with the slot and both types, and the callback does not run.
TEST_F(UserHelperTest, TypedSlotCallbacksGetTheirOwnTypeAndLogAMismatch) {
    auto& helper = UserHelper::GetInstance();
    std::vector<std::string> got;
    // A message type reaches its callback as a shared_ptr, while plain types such as std::int64_t
    // and std::string arrive as values.
    helper.AddCallBack<SprotoType::chatmsgnotice::request>(
        EmitType::SYNC_CHAT,
        [&](std::shared_ptr<SprotoType::chatmsgnotice::request> push) {
            got.push_back(push ? "chat" : "null");
        },
        true);
    helper.AddCallBack<std::int64_t>(
        EmitType::ERRORCODE, [&](std::int64_t code) { got.push_back("code " + std::to_string(code)); }, true);
    helper.AddCallBack<std::string>(
        EmitType::ERROR, [&](const std::string& what) { got.push_back("error " + what); }, true);

    helper.TcpPushMsg(std::make_shared<SprotoType::chatmsgnotice::request>());  // through the routing
    ASSERT_EQ(lobby.size(), 1u);
    lobby[0].Handle(lobby[0].Object);
    // std::any keeps the exact type: a bare 1002 would be stored as int and a bare literal as
    // const char*, and both would be mismatches.
    helper.GetCallBack(EmitType::ERRORCODE)(std::any(std::int64_t{1002}));
    helper.GetCallBack(EmitType::ERROR)(std::any(std::string("refused")));
    EXPECT_EQ(got, (std::vector<std::string>{"chat", "code 1002", "error refused"}));

    struct Mismatch {
        EmitType slot;
        std::any payload;
        const char* line;
    };
    // A null message has no dynamic type to name, hence its own wording. The string type is cut at
    // std:: because its full name depends on the standard library.
    const Mismatch cases[] = {
        {EmitType::SYNC_CHAT,
         std::any(UserHelper::Body(std::make_shared<SprotoType::worldchatnotice::request>())),
         "slot SYNC_CHAT: expected SprotoType::chatmsgnotice::request, got "
         "SprotoType::worldchatnotice::request"},
        {EmitType::SYNC_CHAT, std::any(UserHelper::Body()),
         "slot SYNC_CHAT: expected SprotoType::chatmsgnotice::request, got a null message"},
        {EmitType::ERRORCODE, std::any(std::string("1002")), "slot ERRORCODE: expected long, got std::"},
        {EmitType::ERROR, std::any(), "slot ERROR: expected std::"},
    };
    for (const Mismatch& c : cases) {
        // A new capture for each case, so a line logged for an earlier one cannot satisfy the
        // check.
        engine::LogCapture log;
        helper.GetCallBack(c.slot)(c.payload);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.line)) << c.line;
    }
    EXPECT_EQ(got.size(), 3u);  // none of the mismatches ran its callback
}

// The typed reply form wraps the callback the same way (the integration suite runs it against the
// server); its mismatch line names the message.
TEST(TypedCallBackTest, AReplyOfAnotherMessageIsLoggedWithTheMessageName) {
    int ran = 0;
    MainThreadCallBack wrapped = typed_callback::Wrap<SprotoType::getuser::response>(
        "reply to getuser", [&](std::shared_ptr<SprotoType::getuser::response>) { ++ran; });
    engine::LogCapture log;
    // Converted to Body first, because a std::any made from the concrete shared_ptr would hold a
    // different type.
    wrapped(std::any(UserHelper::Body(std::make_shared<SprotoType::login::response>())));
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "reply to getuser: expected SprotoType::getuser::response, got "
                             "SprotoType::login::response; the callback is skipped"));
    wrapped(std::any(UserHelper::Body(std::make_shared<SprotoType::getuser::response>())));
    EXPECT_EQ(ran, 1);

    // The typed overload is chosen only for a callback that cannot take the boxed payload.
    static_assert(TypedCallBack<void (*)(std::shared_ptr<SprotoType::getuser::response>),
                                SprotoType::getuser::response>);
    // A shared_ptr converts implicitly to std::any, so these two could take the typed payload as
    // well. The concept has to reject them, or a callback that wants the boxed value would be
    // wrapped.
    static_assert(!TypedCallBack<MainThreadCallBack, SprotoType::getuser::response>);
    static_assert(!TypedCallBack<void (*)(std::any), SprotoType::getuser::response>);
}

// The numbers matter to code that casts plain integers to EmitType, as the tests above do.
TEST(EmitTypeTest, SlotsKeepTheirNumbersAndNames) {
    const std::tuple<EmitType, int, const char*> cases[] = {{EmitType::ERROR, 1, "ERROR"},
                                                            {EmitType::DISCONNET, 3, "DISCONNET"},
                                                            {EmitType::SYNC_ENTER, 16, "SYNC_ENTER"},
                                                            {EmitType::SYNC_PAYRESULT, 23, "SYNC_PAYRESULT"},
                                                            {EmitType::ERRORCODE, 1000, "ERRORCODE"}};
    for (const auto& [type, value, name] : cases) {
        EXPECT_EQ(static_cast<int>(type), value);
        EXPECT_EQ(EmitTypeName(type), name);
    }
}

// The rule can be asked by protocol type or by table entry. A null entry answers false, so the
// result of a failed Find can be passed straight in.
TEST(UserHelperRule, OnlyMessagesWithAResponseBodyAwaitAReply) {
    EXPECT_TRUE(UserHelper::IsExitsRes<Protocol::login>());
    EXPECT_TRUE(UserHelper::IsExitsRes<Protocol::heartbeat>());  // an empty response still counts
    EXPECT_FALSE(UserHelper::IsExitsRes<Protocol::updatetask>());
    EXPECT_FALSE(UserHelper::IsExitsRes(nullptr));
    EXPECT_TRUE(UserHelper::IsExitsRes(Protocol::Instance().Find(Protocol::getuser::Tag)));
}

}  // namespace
