// Every operation of the lobby facade against the loopback server's world (tools/testserver/
// world.json): what the reply writes into the player model and the records, what the callback
// receives, and the pushes the world sends after some replies. One case table, run in order on one
// logged-in session; each case waits for its callback (or, for operations without one, for the
// player model to change) and then checks.
#include <functional>

#include <gtest/gtest.h>

#include "engine/assets/BundleTestSupport.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "platform/stats/Statistics.h"

#include "ClientFixture.h"
#include "data/SearchData.h"
#include "data/UserData.h"
#include "data/UserDetailInfo.h"
#include "foundation/AssetsPath.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/LoadAssetBundles.h"
#include "foundation/LoadManager.h"
#include "foundation/NormalEvent.h"
#include "foundation/ResourceManager.h"
#include "net/RequestManager.h"

namespace {

using RM = RequestManager;

// Calls RequestManager operations against the loopback server and checks their effects in the
// player model, in the values handed to callbacks and in the requests the server recorded. SetUp
// opens the connection and logs in. The two table tests then hand Run a list of cases, while the
// remaining tests drive the pump themselves. Cases talk to each other through locals of the test
// captured by reference and through the UserData singleton, so a case may depend on what an
// earlier one left behind. Callbacks arrive while frames are ticked, which is why the waiting goes
// through PumpUntil.
class LobbyFacadeTest : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        // RequestManager and UserData are shared by the tests of a process, so both are put back
        // to a known state before the login writes to them.
        RM::ResetForTests();
        auto& user = UserData::GetInstance();
        // Null is a valid start for these lists. The rival cases expect 2 entries and then 4,
        // because each reply appends, so entries left by an earlier test would shift those counts.
        user.SetUserFans(nullptr);
        user.SetUserRival(nullptr);
        user.SetFollowList({});
        bool open = false;
        // Connecting and logging in are two separate waits: the login request needs the open
        // session, and the tests need the player model the login fills, such as the coin balance
        // they take as a baseline.
        RM::TcpConnect([&] { open = true; });
        ASSERT_TRUE(PumpUntil([&] { return open; }));
        bool in = false;
        RM::LoginAndUserInfo(1, "player", "t", "pf", "k", "p", [&] { in = true; });
        ASSERT_TRUE(PumpUntil([&] { return in; }));
    }
    static UserData& user() { return UserData::GetInstance(); }

    // Casts the latest recorded request of that name to T. The result is null when the recorded
    // object is not a T, and callers dereference it untested, so use it once the request is known
    // to have arrived.
    template <class T>
    std::shared_ptr<const T> Sent(std::string_view message) {
        return std::dynamic_pointer_cast<const T>(server.LastRequest(message));
    }

    // A table row. Run polls check once per frame, so check must be repeatable and free of side
    // effects.
    struct Case {
        // Used only as the label in Run's failure message, so it need not be a message name, as
        // "follow twice" shows.
        const char* name;
        // Starts the operation; calls done() from its callback (or at once when it has none).
        std::function<void(std::function<void()> done)> run;
        // True once the result is as expected.
        std::function<bool()> check;
    };
    // Plays the cases one after another; the next starts when the current one has passed or timed
    // out. A failed case is reported without stopping the table, so one early failure can bring
    // down later cases that build on it.
    void Run(const std::vector<Case>& cases) {
        for (const auto& c : cases) {
            bool done = false;
            c.run([&done] { done = true; });
            // The short circuit keeps check from running before done, so a check may dereference
            // what the callback stored. Polling goes on after done, which gives a push that
            // follows the reply time to arrive.
            EXPECT_TRUE(PumpUntil([&] { return done && c.check(); })) << c.name;
        }
        // Counted over the whole session including the login, so it covers the table as one and
        // does not tell which case raised the tip.
        EXPECT_EQ(screens.CallCount("ShowTipsOneUI"), 0u);  // no error on the way
    }
};

// The order of the rows matters: item 605 is bought before it is equipped, and the statistics
// lines checked at the end come from the purchases and the equipping in the table.
TEST_F(LobbyFacadeTest, AccountShopAndRewardRepliesLandWhereTheyBelong) {
    // Baselines taken after the login. The redeemcoin case expects exactly coin + 500 and diamond
    // - 10, so a row placed before it must not move either balance.
    const std::int64_t coin = user().Coin(), diamond = user().Diamond();
    std::int32_t refreshnum = 0;
    std::pair<std::any, std::any> lottery;
    // GetLottery has no callback; its result comes as an event carrying two values, which this
    // listener keeps for the check.
    EventListener<std::any, std::any> onLottery(this, 1, [&](const std::any& id, const std::any& num) {
        lottery = {id, num};
    });
    EventsDispatcher::AddEventListener(NormalEvent::ObtainedLottery, onLottery);
    std::shared_ptr<SprotoType::getcirclelottery::response> treasureInfo;
    std::shared_ptr<SprotoType::circlelottery::response> treasure;
    RM::DansReward dans;
    std::string order;
    std::int64_t balance = 0;
    std::shared_ptr<SprotoType::Item> gift;
    int tasks = 0, paid = 0;
    // Registered before the table runs so that no push is missed. The recveventgift case needs
    // exactly one task push and the order case exactly one payment push; a row that triggers
    // another would break these counts.
    helper().AddCallBack(EmitType::SYNC_UPDATETASK, Counter(tasks), true);
    helper().AddCallBack(EmitType::SYNC_PAYRESULT, Counter(paid), true);
    // Statistics and the log capture must be running before the first purchase, because the
    // assertions after the table look for the lines logged during it.
    platform::stats::Statistics::Start("key", "test");
    platform::stats::Statistics::SetLogEnabled(true);
    engine::LogCapture log;

    Run({
        {"seticon", [](auto done) { RM::SetHeadIconRequest(5, done); }, [] { return user().Icon() == 5; }},
        {"rename", [](auto done) { RM::ReNameRequest("newname", false), done(); },
         [] { return user().Name() == std::optional<std::string>("newname"); }},
        {"buyitem", [](auto done) { RM::BuyItem(605, done); },
         [] { return user().GetItemCountByID(605) == 1; }},
        {"equip", [](auto done) { RM::Equip(605, done); },
         [&] { return Sent<SprotoType::equip::request>("equip")->itemid() == 605; }},
        {"redeemcoin", [](auto done) { RM::BuyCoin(1, done); },
         [&] { return user().Coin() == coin + 500 && user().Diamond() == diamond - 10; }},
        {"lottery", [](auto done) { RM::GetLottery(2), done(); },
         [&] {
             // This case reports done at once, so the check also runs before the event. Testing
             // has_value first matters: any_cast on an empty value throws. The cast also requires
             // both values to be stored as exactly std::int32_t.
             return lottery.first.has_value() && std::any_cast<std::int32_t>(lottery.first) == 2 &&
                    std::any_cast<std::int32_t>(lottery.second) == 20;
         }},
        {"getflashsale",
         [&](auto done) { RM::GetFlashSale(true, [&, done](std::int32_t n) { refreshnum = n, done(); }); },
         [&] { return refreshnum == 2 && user().GoodsList()->size() == 3; }},
        {"buyflashsale", [](auto done) { RM::BuyRefreshSale(1, 702, 1, 20, done); },
         [&] {
             // The request is checked for index 1, item 702 and number 1. The fourth argument, 20,
             // is not checked here; it shows up as price=20 in the statistics line after the
             // table.
             auto sent = Sent<SprotoType::buyflashsale::request>("buyflashsale");
             return sent->index() == 1 && sent->itemid() == 702 && sent->num() == 1;
         }},
        {"buypackitem", [](auto done) { RM::PayForFirstSale(7, done); },
         [&] { return Sent<SprotoType::buypackitem::request>("buypackitem")->packid() == 7; }},
        {"recveventgift", [](auto done) { RM::SignInGiftRequest(3, 2, done); }, [&] { return tasks == 1; }},
        {"getcirclelottery",
         [&](auto done) { RM::GetTreasureInfo([&, done](auto r) { treasureInfo = r, done(); }); },
         [&] { return treasureInfo->item()->size() == 16 && treasureInfo->freechance() == 1; }},
        {"circlelottery", [&](auto done) { RM::GetTreasure(1, [&, done](auto r) { treasure = r, done(); }); },
         [&] { return treasure->item()->size() == 1; }},
        {"recvrankbonus",
         [&](auto done) { RM::GetDansReward([&, done](const RM::DansReward& r) { dans = r, done(); }); },
         [&] {
             // The maps are compared whole, so an additional key fails the case just as a missing
             // one does. The ranking reward is a separate list beside the map.
             return dans.values ==
                        std::map<std::string, std::int32_t>{
                            {"dans", 4}, {"stars", 2}, {"dansReward", 30}, {"ranking", 17}} &&
                    dans.rankingReward->size() == 1;
         }},
        {"order",
         [&](auto done) { RM::GetOrder(5, 600, -1, [&, done](const std::string& d) { order = d, done(); }); },
         [&] {
             // The three parts of the order arrive joined by commas in one string. The platform
             // value -1 reaches the server unchanged, and the case also waits for the payment
             // push.
             return order == "ORDER-1,TOKEN-1,SIGN-1" &&
                    Sent<SprotoType::order::request>("order")->platform() == -1 && paid == 1;
         }},
        {"tencentrecharge",
         [&](auto done) { RM::TencentPay([&, done](std::int64_t b) { balance = b, done(); }); },
         [&] { return balance == 60; }},
        {"recvcollectioneventgift",
         [&](auto done) { RM::onGetPresentGift([&, done](auto item) { gift = item, done(); }); },
         [&] { return gift && gift->id() == 30002; }},
        {"share", [](auto done) { RM::ShareSuccess(done); }, [] { return user().ShareRecvNum() == 1; }},
        {"recvsharebonus", [](auto done) { RM::GetShareBonus(done); }, [] { return true; }},
    });
    // This error is expected in the log, while Run has already established that no tips screen was
    // shown during the table.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "The platform inexistence"));
    // The usage statistics heard of the purchases and the equipping.
    EXPECT_TRUE(log.Contains("statistics: buy item=605 amount=1 price=1"));
    // Equipping is reported as a use with amount 1 and price 0, unlike the purchases around it.
    EXPECT_TRUE(log.Contains("statistics: use item=605 amount=1 price=0"));
    EXPECT_TRUE(log.Contains("statistics: buy item=702 amount=1 price=20"));
    // Both undo process-wide state. The listener writes into the local lottery by reference, so it
    // has to be removed before this function returns.
    platform::stats::Statistics::Reset();
    EventsDispatcher::RemoveEventListener(NormalEvent::ObtainedLottery, onLottery);
}

// Rows build on each other here too. Following 42 twice leaves two entries, since the list keeps
// duplicates, and one unfollow removes a single entry, leaving one.
TEST_F(LobbyFacadeTest, SocialRankChatAndMailRepliesLandWhereTheyBelong) {
    // Baseline for the like case, which expects exactly 10 more coins; a row placed before it must
    // not change the balance.
    const std::int64_t coin = user().Coin();
    std::shared_ptr<UserDetailInfo> detail;
    RM::List<SprotoType::Liker> likers;
    RM::List<SprotoType::Follow> fansPage;
    std::string found;
    RM::List<SprotoType::UserChat> offline;
    // Starts at a size no rank case expects (they want 3 or 0), so a check cannot pass on the
    // initial value.
    std::size_t rankSize = 99;
    std::optional<std::map<std::string, std::int32_t>> self;
    RM::List<SprotoType::MailTitle> titles;
    std::string context;
    int world = 0, chats = 0;
    helper().AddCallBack(EmitType::SYNC_WORLDCHAT, Counter(world), true);
    helper().AddCallBack(EmitType::SYNC_CHAT, Counter(chats), true);
    // Adapts RankRequest to the table. It takes three callbacks, and the generic keep serves as
    // each of them, so the rows can share rankSize and self whatever list type a ranking returns.
    auto rank = [&](RankType type, std::int32_t first, std::int32_t last, auto done) {
        auto keep = [&, done](auto list, const std::map<std::string, std::int32_t>* table) {
            // A null list counts as size 0, so an empty later page passes whether it comes as null
            // or as an empty list.
            rankSize = list ? list->size() : 0;
            // The table is copied because only a pointer to it is passed in. A null table clears
            // self, so the later page cannot pass with the values of the first.
            self = table ? std::optional(*table) : std::nullopt;
            done();
        };
        RM::RankRequest(type, first, last, keep, keep, keep);
    };

    Run({
        {"setavatar", [](auto done) { RM::SetInfoRequest(true, "hi there"), done(); },
         [&] {
             // Done is reported at once here, so sent may still be null. The signature and sex are
             // compared first, which keeps sent from being dereferenced until the player model has
             // changed.
             auto sent = Sent<SprotoType::setavatar::request>("setavatar");
             return user().Signature() == "hi there" && user().Sex() && sent->HasProvince() &&
                    sent->province() == 0 && sent->HasCity() && sent->city() == 0;
         }},
        {"getavatar",
         [&](auto done) {
             RM::GetUserDetailInfo(20001, 2, "rabbit", false, [&, done](auto d) { detail = d, done(); });
         },
         [&] {
             return detail->uid() == 20001 && detail->name() == "rabbit" && detail->likenum() == 7 &&
                    detail->fansnum() == 40 && detail->dan() == 4;
         }},
        {"follow twice",
         [](auto done) { RM::FollowRequest(42, true, nullptr), RM::FollowRequest(42, true, done); },
         [] { return std::count(user().FollowList().begin(), user().FollowList().end(), 42) == 2; }},
        {"unfollow", [](auto done) { RM::FollowRequest(42, false, done); },
         [] { return std::count(user().FollowList().begin(), user().FollowList().end(), 42) == 1; }},
        {"like", [](auto done) { RM::LikeRequest(20001, done); }, [&] { return user().Coin() == coin + 10; }},
        {"getlikerranking",
         [&](auto done) { RM::GetLikeManList(20001, [&, done](auto l) { likers = l, done(); }); },
         [&] { return likers && likers->size() == 2; }},
        {"getfollow", [](auto done) { RM::GetFollow(false, done); },
         [] { return user().UserFollow()->size() == 1; }},
        {"getfollower first page",
         [&](auto done) { RM::GetFans(0, 19, [&, done](auto l) { fansPage = l, done(); }); },
         [&] { return user().UserFans()->size() == 3 && fansPage->size() == 3; }},
        {"getfollower first page again", [](auto done) { RM::GetFans(0, 19, [done](auto) { done(); }); },
         [] { return user().UserFans()->size() == 3; }},  // replaced, not doubled
        {"getfollower other page", [](auto done) { RM::GetFans(0, 9, [done](auto) { done(); }); },
         [] { return user().UserFans()->size() == 6; }},  // appended
        {"getrival", [](auto done) { RM::GetRival(0, 19, [done](auto) { done(); }); },
         [] { return user().UserRival()->size() == 2; }},
        {"getrival again", [](auto done) { RM::GetRival(0, 19, [done](auto) { done(); }); },
         [] { return user().UserRival()->size() == 4; }},
        {"getsocialinfo", [](auto done) { RM::GetSocialInfo(done); },
         [] { return user().Follownum() == 1 && user().Fansnum() == 3 && user().Rivalnum() == 2; }},
        {"searchuser",
         [&](auto done) {
             // The name is copied inside the callback, which proves the record was already filled
             // when the callback ran.
             RM::SearchUserRequest(20002, [&, done](SearchData& s) { found = s.name(), done(); });
         },
         [&] {
             // The record is shared between searches. The following case looks for 77 and expects
             // an empty name, so a reply without a match must overwrite the "fox" left here.
             auto& s = SearchData::GetInstance();
             return found == "fox" && s.uid() == 20002 && s.rank() == 6 && !s.isFocus();
         }},
        {"searchuser nobody", [](auto done) { RM::SearchUserRequest(77, [done](SearchData&) { done(); }); },
         [] { return SearchData::GetInstance().uid() == 77 && SearchData::GetInstance().name().empty(); }},
        {"worldchat", [](auto done) { RM::SendMessageRequest("hello all", 0, done); },
         [&] {
             // The second argument of SendMessageRequest picks the channel: 0 goes out as
             // worldchat, while 20001 in the next case goes out as chatmsg to that user.
             return world == 1 && Sent<SprotoType::worldchat::request>("worldchat")->msg() == "hello all";
         }},
        {"chatmsg", [](auto done) { RM::SendMessageRequest("hi", 20001, done); },
         [&] { return chats == 1 && Sent<SprotoType::chatmsg::request>("chatmsg")->uid() == 20001; }},
        {"getofflinechat", [&](auto done) { RM::GetOffLineChat([&, done](auto l) { offline = l, done(); }); },
         [&] { return offline && offline->size() == 1; }},
        {"getrankranking first", [&](auto done) { rank(RankType::Dans, 0, 19, done); },
         [&] { return rankSize == 3 && self && self->count("starnum") == 1 && self->at("ranking") == 4; }},
        {"getrankranking later", [&](auto done) { rank(RankType::Dans, 20, 39, done); },
         [&] { return rankSize == 0 && !self; }},
        {"getfollowerrank", [&](auto done) { rank(RankType::Fans, 0, 19, done); },
         [&] { return rankSize == 3 && self && self->at("total") == 3; }},
        {"getscorerank", [&](auto done) { rank(RankType::Scores, 0, 19, done); },
         [&] { return rankSize == 3 && self && self->count("score") == 1; }},
        {"getmailtitle", [&](auto done) { RM::GetMailTitle([&, done](auto l) { titles = l, done(); }); },
         [&] { return titles && titles->size() == 2; }},
        {"readmail",
         [&](auto done) {
             RM::ReadEmail(1, [&, done](const std::string& text, auto) { context = text, done(); });
         },
         [&] { return context == "Welcome to the arena."; }},
        {"recvmail", [](auto done) { RM::RecieveMail(1, done); },
         [&] { return Sent<SprotoType::recvmail::request>("recvmail")->mailid() == 1; }},
        {"removemail", [&](auto done) { RM::DeleteMails([&, done](auto l) { titles = l, done(); }); },
         [&] { return !titles || titles->empty(); }},  // both were read
        {"recvonekey", [&](auto done) { RM::ReceiveOneKey([&, done](auto, auto l) { titles = l, done(); }); },
         [&] { return !titles || titles->empty(); }},
    });
}

// Proves an absence without a long sleep: a known request is sent after the unknown one, and its
// arrival marks the point where the counts can be read.
TEST_F(LobbyFacadeTest, AnUnknownRankTypeSendsNothing) {
    bool called = false;
    RM::RankRequest(static_cast<RankType>(5), 0, 19, [&](auto, auto) { called = true; });
    RM::GetSocialInfo(nullptr);  // a later request arrives: the unknown one never went out
    ASSERT_TRUE(server.WaitForRequest("getsocialinfo", 1, kWait));
    // The wait above ticks no frames, and callbacks run during a frame, so a few are needed before
    // called can count as evidence.
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_FALSE(called);
    for (const char* name : {"getrankranking", "getfollowerrank", "getscorerank"})
        EXPECT_EQ(server.CountLobby(name), 0u) << name;
}

// A paged list of the player model stops growing at its bound; the pages beyond are logged.
TEST_F(LobbyFacadeTest, RepeatedPagesCannotGrowAListWithoutBound) {
    auto full = std::make_shared<UserData::RivalList>();
    // Fills the list to one below the bound. With a bound of 5 it would add 4 entries, so a page
    // of 2 has room for one and the other must be dropped.
    for (std::size_t i = 0; i + 1 < RM::kMaxListEntries; ++i)
        full->push_back(std::make_shared<SprotoType::Rival>());
    user().SetUserRival(full);
    engine::LogCapture log;
    bool done = false;
    // The callback still receives the whole page of 2; the bound applies to the stored list, not
    // to the page handed over.
    RM::GetRival(0, 19, [&](auto page) { done = page && page->size() == 2; });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    EXPECT_EQ(user().UserRival()->size(), RM::kMaxListEntries);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "UserRival"));
}

// The first nickname opens the lobby: the lobby scene and the main screen, then the server time,
// the notice screen, and the login screen closes. The server time stays in ms as the server sends it.
TEST_F(LobbyFacadeTest, TheFirstNicknameOpensTheLobbyWithTheServerTimeInMs) {
    // One directory holds the source content, the other stands for the client's persistent data,
    // where the bundle is built into Res.
    testsupport::TempDir data, content;
    engine::Application::SetPersistentDataPath(data.Path().string());
    AssetsPath::Instance().Reset();
    ResourceManager::Reset();
    // The smallest scene that can be switched to: a name and no children. The name is what the
    // active scene is compared with below.
    testsupport::WriteFile(content.Path() / "Scene/Start.scene", R"({"name": "Start", "children": []})");
    testsupport::Bundle(content.Path(), data.Path() / "Res",
                        R"({"folders": [], "files": ["Scene/Start.scene"]})");
    engine::Object::DontDestroyOnLoad(&pump->GetGameObject());  // the pump outlives scene switches
    engine::GameObject* host = engine::GameObject::Create("Loader");
    // LoadManager is handed the component on this object, so the object must survive the switch to
    // the Start scene as well.
    engine::Object::DontDestroyOnLoad(host);
    LoadManager::SetLoadAsset(host->AddComponent<LoadAssetBundles>());
    // Zeroed so that a time left by an earlier test cannot satisfy the comparison at the end.
    GlobalData::ServerTime = 0;
    auto& ui = screens;

    // The flag true marks the first nickname and leads on to the lobby; the rename case in the
    // table passes false and just changes the name.
    RM::ReNameRequest("first", true);
    ASSERT_TRUE(PumpUntil([&] { return ui.CallCount("ShowMainUI") == 1; }));
    EXPECT_EQ(user().Name(), std::optional<std::string>("first"));
    EXPECT_EQ(engine::SceneManager::GetActiveScene().Name(), "Start");
    // The screens are a recording double, so the completion action passed to ShowMainUI does not
    // run by itself. The test invokes it to let the sequence go on to the notice screen.
    ui.LastCall("ShowMainUI")->Action();  // the main screen is up
    ASSERT_TRUE(PumpUntil([&] { return ui.CallCount("ShowNoticeUI") == 1; }));
    ASSERT_NE(ui.LastCall("HideUI"), nullptr);
    EXPECT_EQ(ui.LastCall("HideUI")->Type, UIType::login);
    // The tolerance is one minute in ms. A time in seconds would be about a thousand times
    // smaller, such as 1,700,000,000 against 1,700,000,000,000, and would fail by far.
    EXPECT_NEAR(static_cast<double>(GlobalData::ServerTime), static_cast<double>(engine::Time::UtcMs()),
                60'000.0);

    // ClientFixture::TearDown does not restore the loader, the resource and path singletons or the
    // data path, so they are put back here for the next test.
    LoadManager::SetLoadAsset(nullptr);
    ResourceManager::Reset();
    AssetsPath::Instance().Reset();
    engine::Application::ResetForTests();
}

}  // namespace
