// The screen manager over a loader whose completions the test releases: the screen table, the
// layers, the one-instance rule on arrival, the screen events, closing, and the screen service.
#include <algorithm>
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include "ScreenTestSupport.h"
#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/NormalEvent.h"
#include "foundation/ScreenService.h"
#include "net/protocol/SprotoType.h"
#include "ui/NoticeController.h"
#include "ui/ObtainController.h"
#include "ui/ScreenServices.h"
#include "ui/UIManager.h"

namespace {

// Drives UIManager through its events and direct calls while the fixture's loader decides when
// each template arrives, so that requests, arrivals and closings can be put in any order. With
// Synchronous set, a screen arrives inside the call; otherwise requests stay pending until Release
// or ReleaseAll. Destroyed objects vanish only with the next Tick, so checks on layer children or
// on Ref handles come after one. The manager is a singleton that outlives each test, which is why
// SetUp clears it and several tests undo what they changed.
class UIManagerTest : public ScreenTest {
protected:
    UIManager& ui = UIManager::GetInstance();

    void SetUp() override {
        ScreenTest::SetUp();
        // Screens left registered by an earlier test would make a new arrival count as a
        // duplicate, so both tables are emptied and CurrentUI gets a known start value before
        // anything is requested.
        ui.ClearAllCommonUI();
        ui.ClearAllUnderUseUI();
        ui.SetCurrentUI(UIType::tips);
        // The notice screen stays open on its first image here (its own paging has tests of its own).
        NoticeController::Clock = [] { return std::int64_t{1519833600000}; };
        m_Loader.HoldAssets = true;
    }
    void TearDown() override {
        // The clock is a static hook, so it would stay frozen for later tests if it were not reset
        // here.
        NoticeController::Clock = nullptr;
        ScreenTest::TearDown();
    }

    // The open screens: key -> object name.
    std::map<UIType, std::string> Open() {
        std::map<UIType, std::string> open;
        for (int value = 0; value < UITypeCount; ++value) {
            const auto type = static_cast<UIType>(value);
            if (engine::GameObject* object = ui.GetUnderUI(type))
                open[type] = object->Name();
        }
        return open;
    }
    // The live children of a layer after the frame's destroys.
    std::vector<std::string> LayerChildren(const char* order) {
        std::vector<std::string> names;
        engine::Transform* layer = m_Canvas->GetTransform().Find(order);
        // Layers are created when first requested, so a layer that does not exist yet counts as
        // one without children.
        if (layer == nullptr)
            return names;
        for (std::size_t i = 0; i < layer->ChildCount(); ++i)
            names.push_back(layer->GetChild(i)->GetGameObject().Name());
        return names;
    }
    // Goes through the dispatcher as game code would, so the manager's ShowUI handling is
    // included: it records CurrentUI and checks the payload. Calling the manager's own Show
    // methods skips part of this.
    void Show(UIType type, std::any payload = {}) {
        EventsDispatcher::TriggerEvent(NormalEvent::ShowUI, type, payload);
    }
    void Hide(UIType type) { EventsDispatcher::TriggerEvent(NormalEvent::HideUI, type); }
};

TEST_F(UIManagerTest, TheScreenTableNamesEveryTemplateAndLayer) {
    struct Entry {
        UIType type;
        const char* path;
        const char* layer;
    };
    const std::vector<Entry> table = {
        {UIType::tips, "Prefabs/UI/Common/TipsUI.prefab", "topside"},
        {UIType::tipsone, "Prefabs/UI/Common/TipsOneUI.prefab", "warn"},
        {UIType::tipstwo, "Prefabs/UI/Common/TipsTwoUI.prefab", "warn"},
        {UIType::toast, "Prefabs/UI/UserInfo/toast.prefab", "topside"},
        {UIType::notification, "Prefabs/UI/Common/Notification.prefab", "topside"},
        {UIType::busying, "Prefabs/UI/Busying/BusyingUI.prefab", "topside"},
        {UIType::loading, "Prefabs/UI/Load/Loading.prefab", "loading"},
        {UIType::login, "Prefabs/UI/Login/LoginUI.prefab", "normal"},
        {UIType::touchlayer, "Prefabs/UI/TouchLayer.prefab", "normal"},
        {UIType::main, "Prefabs/UI/MainUI.prefab", "normal"},
        {UIType::setting, "Prefabs/UI/Setting/SettingUI.prefab", "normal"},
        {UIType::rank, "Prefabs/UI/Rank/RankUI.prefab", "normal"},
        {UIType::notice, "Prefabs/UI/Notice/NoticeUI.prefab", "loading"},
        {UIType::userinfo, "Prefabs/UI/UserInfo/UserInfoUI.prefab", "normal"},
        {UIType::signin, "Prefabs/UI/SignIn/SignInOfWeekUI.prefab", "normal"},
        {UIType::wishing, "Prefabs/UI/Wishing/WishingUI.prefab", "normal"},
        {UIType::email, "Prefabs/UI/Email/EmailUI.prefab", "normal"},
        {UIType::recharge, "Prefabs/UI/FirstRecharge/FirstRechargeUI.prefab", "normal"},
        {UIType::firstsale, "Prefabs/UI/FirstSale/FirstSaleUI.prefab", "normal"},
        {UIType::fastfightui, "Prefabs/UI/FightUI/FastFightUI.prefab", "normal"},
        {UIType::actorinfo, "Prefabs/UI/FightUI/InfoPanel.prefab", "actorinfo"},
        {UIType::fightresult, "Prefabs/UI/FightUI/FastResultUI.prefab", "normal"},
        {UIType::timeresult, "Prefabs/UI/FightUI/FightTimeModeUI.prefab", "normal"},
        {UIType::finalrank, "Prefabs/UI/FightUI/FinalRankUI.prefab", "popup"},
        {UIType::danui, "Prefabs/UI/FightUI/DanUI.prefab", "popup"},
        {UIType::shop, "Prefabs/UI/Shop/ShopUI.prefab", "normal"},
        {UIType::pack, "Prefabs/UI/Pack/PackUI.prefab", "normal"},
        {UIType::social, "Prefabs/UI/Social/SocialUI.prefab", "normal"},
        {UIType::purchase, "Prefabs/UI/Shop/PurchaseUI.prefab", "normal"},
        {UIType::coin, "Prefabs/UI/Shop/PurchaseUI.prefab", "normal"},
        {UIType::diamondbar, "Prefabs/UI/Shop/DiamondBar.prefab", "normal"},
        {UIType::update, "Prefabs/UI/Update/UpdateUI.prefab", "normal"},
        {UIType::minichat, "Prefabs/UI/Chat/MiniChatUI.prefab", "normal"},
        {UIType::chat, "Prefabs/UI/Chat/ChatUI.prefab", "normal"},
        {UIType::treasure, "Prefabs/UI/Treasure/TreasureUI.prefab", "normal"},
        {UIType::obtain, "Prefabs/UI/SignIn/Obtain.prefab", "normal"},
        {UIType::guide, "Prefabs/UI/Guide/GuideUI.prefab", "normal"},
        {UIType::desciption, "Prefabs/UI/Description/DescriptionUI.prefab", "normal"},
        {UIType::danreward, "Prefabs/UI/Rank/RankRewardUI.prefab", "normal"},
        {UIType::share, "Prefabs/UI/Share/ShareUI.prefab", "popup"},
        {UIType::sharetips, "Prefabs/UI/Share/ShareTipsUI.prefab", "popup"},
    };
    // The list above has 41 rows, so this size together with the lookup of each row leaves no room
    // for an entry the list does not name. The purchase and coin rows share one template.
    ASSERT_EQ(ui.ScreenTable().size(), 41u);
    EXPECT_FALSE(ui.ScreenTable().contains(UIType::tipspop));
    EXPECT_FALSE(ui.ScreenTable().contains(UIType::shortage));
    // The arrival callback then runs inside CreateUIByName, so the local pointer it fills can be
    // checked on the next line.
    m_Loader.Synchronous = true;
    for (const Entry& e : table) {
        SCOPED_TRACE(e.path);
        EXPECT_EQ(ui.TemplatePath(e.type), e.path);
        EXPECT_EQ(ui.ScreenTable().at(e.type).order, e.layer);
        // The arrival goes into the table's layer.
        engine::GameObject* arrived = nullptr;
        ui.CreateUIByName(e.type, [&](engine::GameObject* o) { arrived = o; });
        ASSERT_NE(arrived, nullptr);
        ASSERT_NE(arrived->Parent(), nullptr);
        EXPECT_EQ(arrived->Parent()->Name(), e.layer);
        EXPECT_EQ(arrived->Parent()->Parent(), &m_Canvas->GetGameObject());
        engine::Object::Destroy(arrived);
    }
    EXPECT_EQ(m_Loader.Requested.back(), "Prefabs/UI/Share/ShareTipsUI.prefab");
    // A type without a table entry gives an empty path instead of failing.
    EXPECT_EQ(ui.TemplatePath(UIType::tipspop), "");
}

TEST_F(UIManagerTest, LayersCreatedInAnyOrderEndAscendingAndCoverTheCanvas) {
    const std::vector<std::string> ascending = {"actorinfo", "normal", "popup", "loading", "warn", "topside"};
    // The seed is fixed so that a failing order comes back on the next run; the trace prints that
    // order.
    std::mt19937 random(20);
    for (int round = 0; round < 12; ++round) {
        std::vector<std::string> order = ascending;
        std::shuffle(order.begin(), order.end(), random);
        SCOPED_TRACE(fmt::format("{}", fmt::join(order, " ")));
        // Another object of the canvas stays where it is relative to the layers' order.
        engine::GameObject* other = engine::GameObject::Create("Other", &m_Canvas->GetTransform());
        // Whatever the order of creation, each new layer has to be inserted at its proper place
        // among the layers already there, because siblings later in the list draw on top.
        for (const std::string& name : order)
            ASSERT_NE(ui.GetUILayer(name), nullptr);
        std::vector<std::string> layers;
        for (const std::string& name : CanvasChildren())
            if (name != "Other")
                layers.push_back(name);
        EXPECT_EQ(layers, ascending);
        // A second request finds the layer instead of making another.
        EXPECT_EQ(ui.GetUILayer("warn"), &m_Canvas->GetTransform().Find("warn")->GetGameObject());
        const std::vector<std::string> children = CanvasChildren();
        EXPECT_EQ(std::count(children.begin(), children.end(), "warn"), 1);
        for (const std::string& name : ascending) {
            engine::GameObject* layer = ui.GetUILayer(name);
            engine::RectTransform* rect = engine::GetRectTransform(*layer);
            ASSERT_NE(rect, nullptr);
            EXPECT_EQ(rect->AnchorMin(), (engine::Vector2{0, 0}));
            EXPECT_EQ(rect->AnchorMax(), (engine::Vector2{1, 1}));
            EXPECT_EQ(rect->Size(), (engine::Vector2{1280, 720}));
            // The layer's depth comes from the same number that sorts it, so the two cannot drift
            // apart.
            EXPECT_EQ(rect->AnchoredPosition3D().z, static_cast<float>(ui.OrderDic().at(name)));
            EXPECT_EQ(layer->Layer(), engine::Layers::NameToLayer("UI"));
        }
        // The layers must really be gone before the next round, or GetUILayer would find the old
        // ones and the new creation order would go untested.
        for (const std::string& name : ascending)
            engine::Object::Destroy(ui.GetUILayer(name));
        engine::Object::Destroy(other);
        Tick();
    }
    // A name outside the known layers yields null and creates nothing to return.
    EXPECT_EQ(ui.GetUILayer("nolayer"), nullptr);
}

// Each case runs its steps on an emptied manager, lets one frame finish the destroys, and then
// compares what is open, how many templates were requested, and CurrentUI. Requests and open
// screens are counted apart because duplicates are weeded out on arrival, not when they are
// requested.
TEST_F(UIManagerTest, OpenArriveAndCloseOrderings) {
    using Steps = std::function<void()>;
    struct Case {
        const char* name;
        Steps steps;
        std::map<UIType, std::string> open;  // what stays open, key -> object name
        std::size_t loads;                   // templates requested
        UIType current;                      // CurrentUI afterwards
    };
    const auto release = [this] { m_Loader.ReleaseAll(); };
    const std::vector<Case> cases = {
        {"two shop requests before arrival give one screen",
         [&] {
             // Both requests go to the loader, hence two loads. The first arrival registers the
             // shop; the second finds it registered and is dropped.
             Show(UIType::shop);
             Show(UIType::shop);
             release();
         },
         {{UIType::shop, "ShopUI(Clone)"}},
         2,
         UIType::shop},
        {"the later request arriving first is the one kept",
         [&] {
             Show(UIType::shop);
             Show(UIType::shop);
             // Releasing the higher index first leaves index 0 still naming the first request. The
             // kept screen is the one that arrives first, whichever request it belongs to.
             m_Loader.Release(1);
             m_Loader.Release(0);
         },
         {{UIType::shop, "ShopUI(Clone)"}},
         2,
         UIType::shop},
        {"coin while purchase is open keeps the open window",
         [&] {
             Show(UIType::purchase);
             release();
             // Coin uses the purchase window's key, so its arrival finds that key taken and is
             // dropped. CurrentUI still moves to coin, since it is set by the request and not by
             // the arrival.
             Show(UIType::coin);
             release();
         },
         {{UIType::purchase, "PurchaseUI(Clone)"}},
         2,
         UIType::coin},
        {"coin is held under purchase and closed by HideUI(purchase)",
         [&] {
             Show(UIType::coin);
             release();
             // The lookup by coin finds nothing even though the coin request opened the window;
             // code that wants to close it has to use purchase.
             EXPECT_EQ(ui.GetUnderUI(UIType::coin), nullptr);
             EXPECT_NE(ui.GetUnderUI(UIType::purchase), nullptr);
             Hide(UIType::purchase);
         },
         {},
         1,
         UIType::coin},
        {"HideUI of a type that is not open closes nothing",
         [&] {
             Show(UIType::shop);
             release();
             // These cover a closed normal screen, two of the topside layer and one with no table
             // entry at all; none of them may disturb the open shop.
             Hide(UIType::setting);
             Hide(UIType::toast);
             Hide(UIType::busying);
             Hide(UIType::tipspop);
         },
         {{UIType::shop, "ShopUI(Clone)"}},
         1,
         UIType::shop},
        {"HideUI before arrival closes nothing; the arrival stays",
         [&] {
             Show(UIType::pack);
             // A screen is registered on arrival, so there is nothing to hide yet, and hiding does
             // not cancel the pending load.
             Hide(UIType::pack);
             release();
         },
         {{UIType::pack, "PackUI(Clone)"}},
         1,
         UIType::pack},
        {"the main screen closes every other screen",
         [&] {
             Show(UIType::shop);
             Show(UIType::setting);
             release();
             // Shop and setting are up by now. They are closed when the main screen arrives, which
             // makes three loads with one screen left.
             Show(UIType::main);
             release();
         },
         {{UIType::main, "MainUI(Clone)"}},
         3,
         UIType::main},
        {"the login screen closes every other screen, also one arriving before it",
         [&] {
             Show(UIType::social);
             Show(UIType::login);
             // Releases run in request order, so social is registered first and login then closes
             // it on its own arrival.
             release();
         },
         {{UIType::login, "LoginUI(Clone)"}},
         2,
         UIType::login},
        {"a screen arriving after the main screen stays",
         [&] {
             Show(UIType::main);
             // The main screen clears what is open at the moment it arrives. Rank arrives after
             // that and is kept, and CurrentUI holds the later request.
             Show(UIType::rank);
             release();
         },
         {{UIType::main, "MainUI(Clone)"}, {UIType::rank, "RankUI(Clone)"}},
         2,
         UIType::rank},
        {"screens the event does not open only change CurrentUI",
         [&] {
             // None of these reaches the loader, so the load count is 0, yet each one in turn
             // overwrites CurrentUI and the last, touchlayer, remains.
             Show(UIType::obtain);
             Show(UIType::fastfightui);
             Show(UIType::touchlayer);
         },
         {},
         0,
         UIType::touchlayer},
        {"dialogs and screens of other layers leave CurrentUI",
         [&] {
             // Only setting belongs to the normal layer, and it stays current. Notice and share
             // load and open without touching CurrentUI, and tipsone requests no template here,
             // which leaves three loads.
             Show(UIType::setting);
             Show(UIType::notice);
             Show(UIType::share);
             Show(UIType::tipsone);
             release();
         },
         {{UIType::setting, "SettingUI(Clone)"},
          {UIType::notice, "NoticeUI(Clone)"},
          {UIType::share, "ShareUI(Clone)"}},
         3,
         UIType::setting},
        {"tipspop and shortage have no screen: ignored",
         [&] {
             Show(UIType::tipspop);
             Show(UIType::shortage);
         },
         {},
         0,
         UIType::tips},
        {"a screen destroyed by other means opens again",
         [&] {
             Show(UIType::email);
             release();
             // The object is destroyed behind the manager's back, so its entry goes stale. The
             // next request must treat that entry as empty, or email could not be opened again.
             engine::Object::Destroy(ui.GetUnderUI(UIType::email));
             Tick();
             Show(UIType::email);
             release();
         },
         {{UIType::email, "EmailUI(Clone)"}},
         2,
         UIType::email},
        {"a missing template opens nothing and a later one still opens",
         [&] {
             m_Loader.Missing.insert("Prefabs/UI/Treasure/TreasureUI.prefab");
             Show(UIType::treasure);
             // The failed request still counts as a load, so the total is 2. Its failure must
             // leave nothing behind that would block the retry.
             release();
             m_Loader.Missing.clear();
             Show(UIType::treasure);
             release();
         },
         {{UIType::treasure, "TreasureUI(Clone)"}},
         2,
         UIType::treasure},
        {"RemoveAllUI keeps loading; the main screen then closes it",
         [&] {
             ui.ShowLoadingUI();
             Show(UIType::shop);
             Show(UIType::minichat);
             release();
             // Loading is spared so that it can go on covering the change of screens. The check
             // that follows needs no Tick, because entries leave the table at once even though the
             // objects live until the end of the frame.
             ui.RemoveAllUI();
             EXPECT_EQ(Open(), (std::map<UIType, std::string>{{UIType::loading, "Loading(Clone)"}}));
             // Called directly rather than through the event, so CurrentUI stays at minichat, the
             // last screen requested by event. The loads are loading, shop, minichat and main.
             ui.ShowMainUI();
             release();
         },
         {{UIType::main, "MainUI(Clone)"}},
         4,
         UIType::minichat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases share one manager and one loader. The Tick finishes the destroys of the previous
        // case, and the request list is emptied last so that the load count covers just this
        // case's steps.
        ui.ClearAllUnderUseUI();
        ui.SetCurrentUI(UIType::tips);
        Tick();
        m_Loader.Requested.clear();
        c.steps();
        Tick();  // the frame's destroys
        EXPECT_EQ(Open(), c.open);
        EXPECT_EQ(m_Loader.Requested.size(), c.loads);
        EXPECT_EQ(ui.CurrentUI(), c.current);
        EXPECT_EQ(m_Loader.PendingCount(), 0u);
        // Nothing but the open screens is left in the normal layer.
        std::size_t normal = 0;
        // A dropped duplicate that was not destroyed would appear as an extra child. With setting,
        // notice and share open, just setting is in the normal layer, so exactly one child is
        // expected.
        for (const auto& [type, name] : c.open)
            normal += ui.ScreenTable().at(type).order == std::string("normal") ? 1 : 0;
        EXPECT_EQ(LayerChildren("normal").size(), normal);
    }
}

TEST_F(UIManagerTest, ArrivalsArePlacedAtTheLayersOriginAndStretchedAsTheirTypeAsks) {
    m_Loader.Synchronous = true;
    int ran = 0;
    ui.ShowMainUI([&] { ++ran; });
    EXPECT_EQ(ran, 1) << "the action runs once the screen is up";
    engine::GameObject* main = ui.GetUnderUI(UIType::main);
    ASSERT_NE(main, nullptr);
    // Zero offsets at both corners mean the screen fills its layer exactly, whatever the template
    // had stored.
    EXPECT_EQ(engine::GetRectTransform(*main)->OffsetMin(), (engine::Vector2{0, 0}));
    EXPECT_EQ(engine::GetRectTransform(*main)->OffsetMax(), (engine::Vector2{0, 0}));
    EXPECT_EQ(main->GetTransform().LocalScale(), (engine::Vector3{1, 1, 1}));

    // A second main screen is dropped on arrival: its action does not run.
    ui.ShowMainUI([&] { ++ran; });
    EXPECT_EQ(ran, 1);

    ui.ShowFirstSale();  // registered only: the template's own offsets stay
    engine::GameObject* sale = ui.GetUnderUI(UIType::firstsale);
    ASSERT_NE(sale, nullptr);
    EXPECT_EQ(engine::GetRectTransform(*sale)->OffsetMax(), (engine::Vector2{5, 5}));

    ui.ShowMiniChatUI();
    EXPECT_EQ(engine::GetRectTransform(*ui.GetUnderUI(UIType::minichat))->AnchoredPosition(),
              (engine::Vector2{0, 0}));
    // The diamond bar takes the type of the screen it belongs to as an argument; the event form
    // passes the same value as its payload.
    ui.ShowDiamondBar(UIType::shop);
    EXPECT_NE(ui.GetUnderUI(UIType::diamondbar), nullptr);
}

// A payload is matched by its exact type, as std::any does not convert. Chat takes nothing or a
// 64-bit integer, userinfo nothing or a string, and diamondbar insists on a UIType, so a plain int
// 26 is refused there.
TEST_F(UIManagerTest, ScreenPayloadsAreCheckedAndAWrongOneOpensNothing) {
    struct Case {
        UIType type;
        std::any payload;
        bool opens;
    };
    const std::vector<Case> cases = {
        {UIType::chat, std::any(), true},
        {UIType::chat, std::any(std::int64_t{1001}), true},
        {UIType::chat, std::any(std::string("1001")), false},
        {UIType::userinfo, std::any(), true},
        {UIType::userinfo, std::any(std::string("rankui")), true},
        {UIType::userinfo, std::any(7), false},
        {UIType::diamondbar, std::any(UIType::shop), true},
        {UIType::diamondbar, std::any(), false},
        {UIType::diamondbar, std::any(26), false},
    };
    m_Loader.Synchronous = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Without this, a chat or userinfo screen left by the previous case would still be found
        // and a refused payload would look accepted.
        ui.ClearAllUnderUseUI();
        engine::LogCapture log;
        Show(c.type, c.payload);
        EXPECT_EQ(ui.GetUnderUI(c.type) != nullptr, c.opens);
        // The error must appear exactly when the screen is refused: a valid payload may not log
        // it, and a refusal may not go unnoticed.
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "payload"), !c.opens);
    }
}

TEST_F(UIManagerTest, WithoutARootCanvasTheArrivalIsLoggedAndDestroyed) {
    Show(UIType::shop);
    // The handle turns false once its object is destroyed, which confirms that the canvas is
    // really gone before the held shop template is released.
    engine::Ref<engine::GameObject> canvas(&m_Canvas->GetGameObject());
    engine::Object::Destroy(canvas.Get());
    Tick();
    ASSERT_FALSE(canvas);
    engine::LogCapture log;
    m_Loader.ReleaseAll();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Prefabs/UI/Shop/ShopUI.prefab"));
    EXPECT_EQ(ui.GetUnderUI(UIType::shop), nullptr);
    // The arrival is destroyed rather than left at the scene root, but the object goes with the
    // end of the frame, so the search by name waits for a Tick.
    Tick();
    EXPECT_EQ(engine::GameObject::Find("ShopUI(Clone)"), nullptr);
}

TEST_F(UIManagerTest, TheScreenServiceReachesTheManager) {
    // Install returns the service that was in place. It is kept and put back at the end, because
    // the service is global and other tests may depend on it.
    IScreenService* before = ScreenService::Install(nullptr);
    InstallScreenServices();
    IScreenService& service = ScreenService::Get();
    m_Loader.Synchronous = true;
    int ran = 0;
    service.LoadingLoginUI([&] { ++ran; });
    EXPECT_EQ(ran, 1);
    EXPECT_NE(ui.GetUnderUI(UIType::login), nullptr);
    service.ShowUI(UIType::setting, {});
    EXPECT_EQ(service.CurrentUI(), UIType::setting);
    service.ShowNoticeUI();
    EXPECT_NE(ui.GetUnderUI(UIType::notice), nullptr);
    service.HideUI(UIType::setting);
    EXPECT_EQ(ui.GetUnderUI(UIType::setting), nullptr);
    // A null action has to be accepted. The main screen also closes login and notice, which are
    // still open from the steps above.
    service.ShowMainUI(nullptr);
    EXPECT_EQ(Open(), (std::map<UIType, std::string>{{UIType::main, "MainUI(Clone)"}}));
    service.RemoveAllUI();
    EXPECT_TRUE(Open().empty());
    ScreenService::Install(before);
}

// Panels live in a table of their own, keyed by uid, apart from the open screens. The test follows
// one panel through loading, reuse, outside destruction and removal, recording every callback in
// order.
TEST_F(UIManagerTest, InfoPanelsAreOnePerUidReusedAndPurged) {
    ui.RemoveAllActorInfoPanel();
    std::vector<engine::GameObject*> got;
    const auto take = [&](engine::GameObject* panel) { got.push_back(panel); };

    // Two requests while the panel loads: one load, the same panel for both, in order.
    ui.GetActorInfoPanel(7, take, true);
    // The second request joins the load already under way instead of starting another; both
    // callbacks are then served from the one arrival.
    ui.GetActorInfoPanel(7, take, true);
    EXPECT_EQ(m_Loader.PendingCount(), 1u);
    m_Loader.ReleaseAll();
    ASSERT_EQ(got.size(), 2u);
    ASSERT_NE(got[0], nullptr);
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(got[0]->Parent()->Name(), "actorinfo");
    EXPECT_EQ(ui.ActorInfoUI().size(), 1u);

    // A registered panel is handed over without loading; hidden, it stays for reuse.
    ui.HideActorInfoUI(7);
    EXPECT_FALSE(got[0]->ActiveSelf());
    ui.GetActorInfoPanel(7, take, true);
    EXPECT_EQ(m_Loader.PendingCount(), 0u);
    EXPECT_EQ(got.back(), got[0]);

    // Without create: none for an unknown uid.
    ui.GetActorInfoPanel(8, take, false);
    EXPECT_EQ(got.back(), nullptr);
    EXPECT_EQ(m_Loader.PendingCount(), 0u);

    // A panel destroyed by other means is purged and loaded again.
    engine::Object::Destroy(got[0]);
    Tick();
    ui.GetActorInfoPanel(7, take, true);
    EXPECT_EQ(m_Loader.PendingCount(), 1u);
    m_Loader.ReleaseAll();
    EXPECT_NE(got.back(), nullptr);
    EXPECT_EQ(ui.ActorInfoUI().size(), 1u);

    // A panel removed while it loads is dropped on arrival; its request gets nothing.
    const std::size_t before = got.size();
    ui.GetActorInfoPanel(9, take, true);
    ui.RemoveActorInfoPanel(9);
    m_Loader.ReleaseAll();
    Tick();
    EXPECT_EQ(got.size(), before);
    EXPECT_FALSE(ui.ActorInfoUI().contains(9));
    // The one child left is the reloaded panel of uid 7; the panel for uid 9 was destroyed on
    // arrival.
    EXPECT_EQ(LayerChildren("actorinfo").size(), 1u);

    // Removing every panel empties the table; the next access starts anew.
    ui.RemoveAllActorInfoPanel();
    Tick();
    EXPECT_TRUE(ui.ActorInfoUI().empty());
    EXPECT_TRUE(LayerChildren("actorinfo").empty());
    EXPECT_TRUE(Open().empty()) << "panels are no open screens";
}

// Popups loaded by path hang under the Transform they are given and are not registered as screens.
// The loader mode decides whether the caller gets the object back at once, through the callback,
// or not at all.
TEST_F(UIManagerTest, PopupsLoadedByPathGoUnderTheirOwnerAndDieWithoutOne) {
    engine::GameObject* owner = engine::GameObject::Create("Owner", &ui.GetUILayer("normal")->GetTransform());
    owner->AddComponent<engine::RectTransform>();

    // Within the call the gift view comes back; later it is placed but not returned.
    m_Loader.Synchronous = true;
    engine::GameObject* view = ui.CreateGiftView(&owner->GetTransform());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Parent(), owner);
    EXPECT_EQ(view->GetTransform().LocalPosition(), (engine::Vector3{0, 0, 0}));
    EXPECT_NE(ui.CreateTaskItem(&owner->GetTransform()), nullptr);
    m_Loader.Synchronous = false;
    // A template that is still loading cannot be returned, so the result is null, yet the view is
    // placed under the owner when it arrives. Callers that need it have to pass a callback.
    EXPECT_EQ(ui.CreateGiftView(&owner->GetTransform()), nullptr);
    engine::GameObject* later = nullptr;
    ui.CreateGiftView(&owner->GetTransform(), [&](engine::GameObject* o) { later = o; });
    m_Loader.ReleaseAll();
    ASSERT_NE(later, nullptr) << "the callback form hands it over on arrival";
    EXPECT_EQ(later->Parent(), owner);
    // The four children are the returned gift view, the task item, the gift view that arrived
    // without a callback and the one that was handed over.
    EXPECT_EQ(owner->GetTransform().ChildCount(), 4u);

    // The wave sits at its place under the owner and is gone after 5 s.
    m_Loader.Synchronous = true;
    ui.ShowWave(&owner->GetTransform());
    engine::Ref<engine::GameObject> wave(engine::GameObject::Find("Canvas/normal/Owner/waves(Clone)"));
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->GetTransform().LocalPosition(), (engine::Vector3{306, -266, -100}));
    // 140 frames of 1/30 s come to about 4.67 s, just short of the limit; 20 more reach about 5.33
    // s, past it.
    Tick(140, 1.0f / 30);
    EXPECT_TRUE(wave);
    Tick(20, 1.0f / 30);
    EXPECT_FALSE(wave);

    // An owner gone before the arrival: the popup is destroyed, nothing is left at the root.
    m_Loader.Synchronous = false;
    ui.ShowWave(&owner->GetTransform());
    ui.CreateGiftView(&owner->GetTransform(), [&](engine::GameObject*) { FAIL() << "no owner"; });
    // The owner is destroyed while both popups are pending. On arrival they have no parent to go
    // to, so each is destroyed and the gift view's callback must not run.
    engine::Object::Destroy(owner);
    Tick();
    engine::LogCapture log;
    m_Loader.ReleaseAll();
    EXPECT_TRUE(log.Contains("is gone"));
    Tick();
    EXPECT_EQ(engine::GameObject::Find("waves(Clone)"), nullptr);
    EXPECT_EQ(engine::GameObject::Find("GiftViewUI(Clone)"), nullptr);
}

TEST_F(UIManagerTest, TheFragmentPopupNamesTheDiamondsAndItsConfirmRunsTheActionThenCloses) {
    std::string error;
    // The popup code finds its parts by path, so this small template supplies the node names it
    // looks up: the image, the description and the confirm button under convert.
    auto node = engine::ParseTemplateText(R"({"name": "ConvertUI", "rect": {}, "children": [
        {"name": "convert", "rect": {"sizeDelta": [400, 300]}, "children": [
          {"name": "img_fragment", "rect": {}, "components": [{"type": "Image"}]},
          {"name": "lab_description", "rect": {}, "components": [{"type": "Text"}]},
          {"name": "bt_confirm", "rect": {}, "components": [{"type": "Image"}, {"type": "Button"}]}]}]})",
                                          &error);
    ASSERT_TRUE(node) << error;
    m_Loader.Templates["Prefabs/UI/Wishing/ConvertUI.prefab"] = *node;
    m_Loader.Synchronous = true;
    engine::GameObject* owner = engine::GameObject::Create("Owner", &ui.GetUILayer("popup")->GetTransform());
    int ran = 0;
    ui.ShowFullTips(30, "Textures/item/fragment.png", &owner->GetTransform(), [&] { ++ran; });
    engine::Transform* popup = owner->GetTransform().Find("ConvertUI(Clone)");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Find("convert/lab_description")->GetGameObject().GetComponent<engine::Text>()->GetText(),
              "该碎片已集满或已兑换过商品，将自动兑换成钻石: 30 颗钻石");
    // The window opens with a pop effect that scales its inner node from 0.7 to 1. Twelve frames
    // of 1/30 s, 0.4 s in all, are enough for it to finish.
    EXPECT_EQ(popup->Find("convert")->LocalScale(), (engine::Vector3{0.7f, 0.7f, 1}));
    Tick(12, 1.0f / 30);
    EXPECT_EQ(popup->Find("convert")->LocalScale(), (engine::Vector3{1, 1, 1}));
    engine::Ref<engine::GameObject> alive(&popup->GetGameObject());
    // Confirming runs the given action at once and marks the popup for destruction, so the handle
    // turns false only after the Tick below.
    popup->Find("convert/bt_confirm")->GetGameObject().GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_EQ(ran, 1);
    Tick();
    EXPECT_FALSE(alive);
}

// The scale is kept for the run: this is the only test of it in the suite's process.
TEST_F(UIManagerTest, ScreenPointsInCanvasUnitsUseTheScaleOfTheFirstCall) {
    auto* scaler = m_Canvas->GetComponent<engine::CanvasScaler>();
    ASSERT_NE(scaler, nullptr);
    scaler->SetMatchWidthOrHeight(0.25f);
    engine::Screen::SetSize(1920, 1440);  // width ratio 1.5, height ratio 2
    // The match value of 0.25 weights the height ratio by a quarter and the width ratio by the
    // rest: 1.125 + 0.5 = 1.625. The point 325, 650 therefore becomes 200, 400.
    const float f = 0.75f * 1.5f + 0.25f * 2.0f;
    const engine::Vector2 p = ui.ScreenToCanvasPointer({325, 650});
    EXPECT_FLOAT_EQ(p.x, 325 / f);
    EXPECT_FLOAT_EQ(p.y, 650 / f);
    // At this size both ratios are 0.5, so a fresh calculation would give 650 for x. The result
    // has to stay 200, since the first scale is kept.
    engine::Screen::SetSize(640, 360);
    EXPECT_FLOAT_EQ(ui.ScreenToCanvasPointer({325, 650}).x, 325 / f) << "kept";
}

// Item popups queue up: one loads or shows at a time, and the rest wait with their lists and
// callbacks. However a popup ends, its callback has to run and the next one has to start, or the
// code waiting for it would hang.
TEST_F(UIManagerTest, ASecondItemsPopupWaitsForTheFirstAndEveryEndCallbackRuns) {
    std::vector<std::string> ended;
    const auto list = std::make_shared<std::vector<std::shared_ptr<SprotoType::Item>>>();
    ui.ShowObtain(list, [&] { ended.push_back("first"); });
    ui.ShowObtain(nullptr, [&] { ended.push_back("second"); });  // while the first loads
    // The second call is queued without touching the loader, so a single load is pending although
    // two popups were requested.
    EXPECT_EQ(m_Loader.PendingCount(), 1u);
    m_Loader.ReleaseAll();
    engine::GameObject* first = ui.GetUnderUI(UIType::obtain);
    ASSERT_NE(first, nullptr);
    auto* obtain = first->GetComponent<ObtainController>();
    ASSERT_NE(obtain, nullptr);
    // The controller holds the very list that was passed in, compared by pointer, not a copy of
    // its contents.
    EXPECT_EQ(obtain->Items, list);
    EXPECT_EQ(engine::GetRectTransform(*first)->OffsetMax(), (engine::Vector2{0, 0}));
    ui.ShowObtain(nullptr, [&] { ended.push_back("third"); });  // while the first is open
    EXPECT_EQ(ui.ObtainWaiting(), 2u);
    EXPECT_EQ(m_Loader.PendingCount(), 0u);

    // The player taps the first away: its callback, then it closes and the second opens.
    obtain->Close();
    EXPECT_EQ(ended, std::vector<std::string>{"first"});
    EXPECT_EQ(ui.GetUnderUI(UIType::obtain), nullptr);
    Tick();
    EXPECT_EQ(m_Loader.PendingCount(), 1u) << "the second loads once the first is gone";
    m_Loader.ReleaseAll();
    ASSERT_NE(ui.GetUnderUI(UIType::obtain), nullptr);

    // Closed by other means (a room entry): its callback still runs; a missing template too.
    m_Loader.Missing.insert(ui.TemplatePath(UIType::obtain));
    ui.RemoveAllUI();
    Tick();
    m_Loader.ReleaseAll();
    EXPECT_EQ(ended, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(ui.ObtainWaiting(), 0u);
    m_Loader.Missing.clear();
    ui.ShowObtain(nullptr, [&] { ended.push_back("fourth"); });
    EXPECT_EQ(m_Loader.PendingCount(), 1u) << "nothing is left waiting or loading";
}

TEST_F(UIManagerTest, BattleScreensTakeTheirSetUpFromTheBattle) {
    m_Loader.Synchronous = true;
    std::vector<std::string> setUps;
    // Returns a set-up function that writes its label to the list. The label is copied into it
    // while the list is captured by reference, so the recorded order is that in which the set-ups
    // ran.
    const auto note = [&](const char* what) {
        return [&setUps, what](engine::GameObject* screen) {
            EXPECT_EQ(engine::GetRectTransform(*screen)->OffsetMax(), (engine::Vector2{0, 0}))
                << "stretched first";
            setUps.push_back(what);
        };
    };
    ui.ShowFinalRankUI(note("rank 1"));
    ui.ShowFinalRankUI(note("rank 2"));
    ui.ShowDanUI(note("dan"));
    EXPECT_EQ(LayerChildren("popup").size(), 3u) << "two final-rank popups and one tier popup";
    // Final-rank and tier popups can be open several times at once, so they have no single entry
    // that HideUI could close; all three must still be there after the frame.
    ui.HideUI(UIType::finalrank);
    ui.HideUI(UIType::danui);
    Tick();
    EXPECT_EQ(LayerChildren("popup").size(), 3u) << "they close themselves only";

    ui.ShowTimeResultUI(note("list"));
    ui.ShowFastFightUI(note("hud"));
    EXPECT_NE(ui.GetUnderUI(UIType::timeresult), nullptr);
    EXPECT_NE(ui.GetUnderUI(UIType::fastfightui), nullptr);

    // Wraps the plain recorder for the result screen, whose set-up also receives the prepared
    // content, which is ignored here.
    const auto noteResult = [&](const char* what) {
        return
            [note, what](engine::GameObject* screen, const UIManager::ResultContent&) { note(what)(screen); };
    };
    ui.ShowResultUI(std::string("killer"), "", 0, noteResult("result"));
    engine::GameObject* result = ui.GetUnderUI(UIType::fightresult);
    ASSERT_NE(result, nullptr);
    // The screen is hidden first so that the second request has something visible to do: it shows
    // the existing screen again and logs an error, but neither loads a template nor runs its
    // set-up.
    result->SetActive(false);
    engine::LogCapture log;
    ui.ShowResultUI(std::string("killer"), "", 0, noteResult("result again"));
    EXPECT_TRUE(result->ActiveSelf()) << "shown again as it was";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "fight result ui is exist，this is abnormal"));
    // The six loads are two final-rank popups, the tier popup, the time result, the fight screen
    // and one result screen.
    EXPECT_EQ(m_Loader.Requested.size(), 6u);
    EXPECT_EQ(setUps, (std::vector<std::string>{"rank 1", "rank 2", "dan", "list", "hud", "result"}));

    // A set-up that destroys its screen leaves nothing registered.
    ui.ShowLoadingUI([](engine::GameObject* screen) { engine::Object::Destroy(screen); });
    Tick();
    EXPECT_EQ(ui.GetUnderUI(UIType::loading), nullptr);
}

TEST_F(UIManagerTest, TheDeathScreenCreditsTheCoinsAndNamesTheKillerSafely) {
    UserData& user = UserData::GetInstance();
    auto coins = std::make_shared<UserData::ItemList>();
    auto coin = std::make_shared<SprotoType::Item>();
    coin->SetId(1);
    coin->SetNum(100);
    // Coin reads its amount from this item list, where id 1 stands for the coins, so the test
    // starts from a known balance of 100.
    coins->push_back(coin);
    user.SetUserItem(coins);

    struct Case {
        const char* what;
        std::optional<std::string> killer;
        std::string text;
        std::string killText;
    };
    // The kill line takes one of three forms: the killer's name in red, a stock phrase when there
    // is no name, or the given text, which replaces the whole line and leaves the killer out.
    const std::vector<Case> cases = {
        {"a killer in the room", std::string("阿黄"), "", "你被 <color=#ff0000ff>阿黄</color> 击败了"},
        {"a killer who has left", std::nullopt, "", "你被 <color=#ff0000ff>已离开的玩家</color> 击败了"},
        {"a name with markup", std::string("</color><b>x</b>&"), "",
         "你被 <color=#ff0000ff>&lt;/color&gt;&lt;b&gt;x&lt;/b&gt;&amp;</color> 击败了"},
        {"a line given", std::string("阿黄"), "掉出了地图", "掉出了地图"},
    };
    std::int64_t expected = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A result screen left open would turn the next request into a mere re-show, with no
        // content and no coins.
        ui.HideUI(UIType::fightresult);
        Tick();
        std::optional<UIManager::ResultContent> got;
        ui.ShowResultUI(
            c.killer, c.text, 25, [&](engine::GameObject* screen, const UIManager::ResultContent& content) {
                EXPECT_EQ(engine::GetRectTransform(*screen)->OffsetMin(), (engine::Vector2{0, 0}));
                got = content;
            });
        m_Loader.ReleaseAll();
        // Each arrival adds 25, so the balance goes 125, 150, 175 and ends at 200 after the four
        // cases.
        expected += 25;
        ASSERT_TRUE(got);
        EXPECT_EQ(got->awardText, "25");
        EXPECT_EQ(got->killText, c.killText);
        EXPECT_EQ(user.Coin(), expected) << "credited on arrival";
        EXPECT_NE(ui.GetUnderUI(UIType::fightresult), nullptr);
        // The name is escaped before it is put between the color tags, so a player called
        // "<b>x</b>" cannot close the color or turn on bold. Parsing the finished line proves it
        // on the result rather than on the escaping itself.
        for (const engine::RichTextRun& run : engine::RichText::Parse(got->killText))
            EXPECT_FALSE(run.bold) << "no markup from the name";
    }
    // Stripping the tags also turns the escapes back into characters, which gives the text as the
    // player reads it.
    EXPECT_EQ(engine::RichText::StripTags(cases[2].killText), "你被 </color><b>x</b>& 击败了")
        << "the name shows as it stands";

    // A second request while one is open credits nothing.
    ui.ShowResultUI(std::nullopt, "", 25, [](engine::GameObject*, const UIManager::ResultContent&) {
        ADD_FAILURE() << "no second set-up";
    });
    m_Loader.ReleaseAll();
    EXPECT_EQ(user.Coin(), expected);
    // The user data is a singleton, so the item list is taken out again and the balance does not
    // leak into later tests.
    user.SetUserItem(nullptr);
}

TEST_F(UIManagerTest, ClearRemovesTheScreenListeners) {
    ui.Clear();
    EXPECT_EQ(EventsDispatcher::ListenerCount("ShowUI"), 0u);
    EXPECT_EQ(EventsDispatcher::ListenerCount("HideUI"), 0u);
    // With the listeners gone the event reaches nobody, so no template may be requested even
    // though the manager itself still exists.
    Show(UIType::shop);
    EXPECT_TRUE(m_Loader.Requested.empty());
    // Back for the other tests of the run.
    EventsDispatcher::AddEventListener(NormalEvent::ShowUI, EventListener(&ui, &UIManager::ShowUI));
    EventsDispatcher::AddEventListener(NormalEvent::HideUI, EventListener(&ui, &UIManager::HideUI));
}

}  // namespace
