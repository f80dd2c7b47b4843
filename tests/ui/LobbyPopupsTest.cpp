// The small lobby popups over our own templates (assets/Prefabs/UI): the notification ticker, the
// currency-shortage popup and the items-obtained popup (over the design tables).
#include <any>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

#include "LobbyScreenSupport.h"
#include "ScreenTestSupport.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/FileUtils.h"
#include "foundation/GlobalData.h"
#include "foundation/NormalEvent.h"
#include "net/protocol/SprotoType.h"
#include "ui/Dialogs.h"
#include "ui/NotificationController.h"
#include "ui/ObtainController.h"
#include "ui/ShortageUIMethod.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"

namespace {

// Drives the popups through UIManager and checks what lands in the object tree, stepping time by
// hand with Tick so that layout, scrolling and scaling can be read at known moments. The screen
// manager, the notification queue and the event dispatcher are shared by the whole process, so the
// fixture empties the UI and the queue around each test. The ticker is fed through the queue plus
// an event, while the shortage and obtain popups are opened directly and closed by invoking the
// click handlers of their triggers. The accessors read the live notification bar, and those that
// reach its text need the bar to exist first.
class LobbyPopupsTest : public ScreenTest {
protected:
    UIManager& ui = UIManager::GetInstance();

    void SetUp() override {
        ScreenTest::SetUp();
        RegisterDialogComponents();
        ui.ClearAllCommonUI();
        ui.ClearAllUnderUseUI();
        GlobalData::NotifyQueue().clear();
        m_Loader.AssetsDir = CLIENT_ASSETS_DIR;
        // Loads finish inside the show call, which is why the tests can look up a popup on the
        // very next line.
        m_Loader.Synchronous = true;
    }
    void TearDown() override {
        // The common UI goes first and one frame follows while the fixture can still tick; the
        // base teardown comes last.
        ui.ClearAllCommonUI();
        Tick();
        GlobalData::NotifyQueue().clear();
        ScreenTest::TearDown();
    }
    engine::GameObject* Bar() { return ui.VerifyCommonUI(UIType::notification); }
    bool BarShown() { return Bar() && Bar()->ActiveSelf(); }
    // Dereferences the bar and its Text child without a check, so call it once ShowNotificationUI
    // has created the bar.
    std::string Running() {
        return Bar()->GetTransform().Find("Text")->GetGameObject().GetComponent<engine::Text>()->GetText();
    }
    // Local to the bar, with 0 at its centre. That is why the start and end positions below are a
    // plus and minus pair.
    float TextX() { return Bar()->GetTransform().Find("Text")->LocalPosition().x; }
};

TEST_F(LobbyPopupsTest, TheTickerRunsQueuedTextsOneAfterTheOther) {
    ui.ShowNotificationUI();
    ASSERT_NE(Bar(), nullptr);
    EXPECT_EQ(engine::GetRectTransform(*Bar())->AnchoredPosition(), (engine::Vector2{0, 230}));
    Tick();
    EXPECT_FALSE(BarShown()) << "an empty queue keeps the bar hidden";
    // The event carries no text. It only tells the ticker to look at the queue, so with nothing
    // queued it must change nothing.
    EventsDispatcher::TriggerEvent(NormalEvent::WorldNotify);
    EXPECT_FALSE(BarShown());

    GlobalData::NotifyQueue().push_back("恭喜玩家阿黄获得了传说皮肤");
    GlobalData::NotifyQueue().push_back("第二条");
    EventsDispatcher::TriggerEvent(NormalEvent::WorldNotify);
    ASSERT_TRUE(BarShown());
    EXPECT_EQ(Running(), "恭喜玩家阿黄获得了传说皮肤");
    // Zero-length frames let layout measure the label without moving it, so the start position can
    // be compared with the computed one.
    Tick(2, 0.0f);  // placed once the label has its width
    auto* ticker = Bar()->GetComponent<NotificationController>();
    ASSERT_NE(ticker, nullptr);
    EXPECT_EQ(ticker->Speed, 40.0f);
    const float w = engine::GetRectTransform(*Bar()->GetTransform().Find("Text"))->Size().x;
    const float b = engine::GetRectTransform(*Bar())->Size().x;
    EXPECT_GT(w, 100.0f) << "the label follows its text";
    // With both rectangles centred, half of each width puts the label's left edge on the bar's
    // right edge: a 300 wide label on a 500 wide bar starts at 400 and ends at -400.
    EXPECT_FLOAT_EQ(TextX(), w / 2 + b / 2) << "just beyond the bar's right edge";
    EXPECT_FLOAT_EQ(ticker->EndPos.x, -(w / 2 + b / 2));

    // A text raised while one scrolls waits.
    GlobalData::NotifyQueue().push_back("第三条");
    EventsDispatcher::TriggerEvent(NormalEvent::WorldNotify);
    EXPECT_EQ(Running(), "恭喜玩家阿黄获得了传说皮肤");
    // Ten frames of half a second are 5 seconds, hence 200 pixels of travel. This needs a path w +
    // b longer than 200, or the first text would already be over.
    Tick(10, 0.5f);
    EXPECT_FLOAT_EQ(TextX(), w / 2 + b / 2 - 40.0f * 5.0f) << "40 canvas pixels a second";

    // Seeded with the text now running; the loop then adds a text when it differs from the last
    // one seen. Equal neighbours would merge into one entry, so the queued texts are all
    // different.
    std::vector<std::string> shown{Running()};
    // The queue is tested as well as the bar, so a moment of hiding between two texts does not end
    // the loop. The cap of 2000 frames at 0.1 s allows 200 seconds, or 8000 pixels of scrolling,
    // before a stuck ticker fails the checks instead of hanging.
    for (int i = 0; i < 2000 && (BarShown() || !GlobalData::NotifyQueue().empty()); ++i) {
        Tick(1, 0.1f);
        if (BarShown() && Running() != shown.back())
            shown.push_back(Running());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"恭喜玩家阿黄获得了传说皮肤", "第二条", "第三条"}));
    EXPECT_FALSE(BarShown()) << "hidden once the queue is done";
    // The end position is back at zero when idle, which is what lets the last check of this test
    // take a negative value as proof of a new run.
    EXPECT_EQ(ticker->EndPos, (engine::Vector2{0, 0}));
    EXPECT_EQ(Bar()->GetTransform().Find("Text")->LocalPosition().y, 100.0f) << "out of sight";

    // Shown again: the idle bar stays hidden until a text is queued, then runs it.
    ui.ShowNotificationUI();
    EXPECT_FALSE(BarShown());
    GlobalData::NotifyQueue().push_back("第四条");
    // No WorldNotify is raised here: showing the bar has to pick up the waiting text by itself.
    // The ticker pointer from above is used again afterwards, so the bar must be the same object
    // as before.
    ui.ShowNotificationUI();
    ASSERT_TRUE(BarShown());
    EXPECT_EQ(Running(), "第四条");
    Tick(2, 0.0f);
    EXPECT_LT(ticker->EndPos.x, 0.0f) << "scrolling";
}

// Runs one full life of the popup per case: open, grow, press a button, disappear. The confirm
// button asks for a different screen depending on the currency, while cancel asks for none.
TEST_F(LobbyPopupsTest, TheShortagePopupOpensTheTopUpTabOfItsCurrencyOrOnlyCloses) {
    // A parent of its own, so that its child count tells whether the popup exists.
    engine::GameObject* owner = engine::GameObject::Create("Owner", &m_Canvas->GetTransform());
    owner->AddComponent<engine::RectTransform>();
    // opened lists the screens the press should request, as integers; an empty list means the
    // press only closes.
    struct Case {
        bool isDiamond;
        const char* button;
        std::vector<int> opened;
    };
    for (const Case& c : {Case{true, "Shortage/bt_confirm", {static_cast<int>(UIType::purchase)}},
                          Case{false, "Shortage/bt_confirm", {static_cast<int>(UIType::coin)}},
                          Case{true, "Shortage/bt_cancel", {}}}) {
        SCOPED_TRACE(c.button);
        std::vector<int> opened;
        // Stands in for whatever would open the requested screen: it records the type and checks
        // that the request carries no argument. It is a named object because the same listener is
        // passed again to be removed.
        const EventListener<UIType, std::any> listener(&opened, 1, [&opened](UIType type, std::any obj) {
            EXPECT_FALSE(obj.has_value());
            opened.push_back(static_cast<int>(type));
        });
        EventsDispatcher::AddEventListener(NormalEvent::ShowUI, listener);
        ui.ShowShortageTips(&owner->GetTransform(), c.isDiamond);
        ASSERT_EQ(owner->GetTransform().ChildCount(), 1u);
        engine::GameObject& popup = owner->GetTransform().GetChild(0)->GetGameObject();
        EXPECT_EQ(popup.GetComponent<ShortageUIMethod>()->isDiamond, c.isDiamond);
        engine::Transform* panel = popup.GetTransform().Find("Shortage");
        ASSERT_NE(panel, nullptr);
        // Frames without elapsed time let the popup start and take its first scale, so the
        // smallest size can be seen before growth begins.
        Tick(1, 0.0f);
        Tick(1, 0.0f);
        EXPECT_NEAR(panel->LocalScale().x, 0.7f, 1e-4f) << "grows from 0.7";
        // 0.4 seconds must be enough to finish growing. The comparison is exact, so the scale has
        // to land on 1 and not merely come near it.
        Tick(4, 0.1f);
        EXPECT_EQ(panel->LocalScale(), (engine::Vector3{1, 1, 1}));
        engine::Transform* button = popup.GetTransform().Find(c.button);
        ASSERT_NE(button, nullptr);
        UIEventTrigger* trigger = button->GetGameObject().GetComponent<UIEventTrigger>();
        ASSERT_NE(trigger, nullptr);
        EXPECT_TRUE(trigger->IsPlaySound());
        // Calls the handler directly with the button as its argument, without going through
        // pointer input.
        trigger->onClick.Invoke(&button->GetGameObject());
        Tick();
        EXPECT_EQ(owner->GetTransform().ChildCount(), 0u) << "destroyed";
        EXPECT_EQ(opened, c.opened);
        // The handler writes to this iteration's vector, so it comes off before that vector goes
        // away, and before the next case raises its own event.
        EventsDispatcher::RemoveEventListener(NormalEvent::ShowUI, listener);
    }
}

// Turns (id, count) pairs into the shared item list that ShowObtain takes, keeping their order and
// any repeats. No pairs give an empty list, not a null one.
UIManager::ItemList Items(const std::vector<std::pair<std::int64_t, std::int64_t>>& entries) {
    auto list = std::make_shared<std::vector<std::shared_ptr<SprotoType::Item>>>();
    for (const auto& [id, num] : entries) {
        auto item = std::make_shared<SprotoType::Item>();
        item->SetId(id);
        item->SetNum(num);
        list->push_back(item);
    }
    return list;
}

// Two limits are checked from both sides: five items stay centred and six scroll; item 632 gets
// the larger icon while 629 and 635, just outside the range, keep the normal one.
TEST_F(LobbyPopupsTest, TheObtainPopupScrollsFromSixItemsOnAndSizesTheIconsOfItems630To634) {
    LobbyScreenTest::DecodeTables();  // the item rows
    // The skins' picture names (the skin list's own file is not read here).
    FileUtils::SetRowNames(
        {[](std::int32_t id) -> std::optional<std::string> { return "skin" + std::to_string(id); }, nullptr,
         nullptr});
    for (std::int32_t id : {629, 632}) {
        const auto path = FileUtils::GetItemTexturePath(6, id);
        ASSERT_TRUE(path && !path->empty()) << id;
        // A picture of 2 x 2 pixels at four bytes each, hence 16 bytes. It is filed under the path
        // the popup will ask the loader for.
        m_Loader.Assets[*path] =
            std::make_shared<engine::Sprite>(*path, 2, 2, std::vector<std::uint8_t>(16, 255));
    }
    struct Case {
        std::vector<std::pair<std::int64_t, std::int64_t>> items;
        bool scrolls;
    };
    // Both lists begin with the same five items, so the index checks below serve both. The sixth
    // repeats id 1 and must still get a cell of its own.
    for (const Case& c : {Case{{{1, 12}, {2, 3}, {632, 1}, {629, 1}, {635, 1}}, false},
                          Case{{{1, 12}, {2, 3}, {632, 1}, {629, 1}, {635, 1}, {1, 5}}, true}}) {
        SCOPED_TRACE(c.items.size());
        ui.ShowObtain(Items(c.items));
        engine::GameObject* popup = ui.GetUnderUI(UIType::obtain);
        ASSERT_NE(popup, nullptr);
        engine::Transform* row = popup->GetTransform().Find("obtained/Scroll View/Viewport/Content");
        ASSERT_NE(row, nullptr);
        auto* scroll = popup->GetTransform()
                           .Find("obtained/Scroll View")
                           ->GetGameObject()
                           .GetComponent<engine::ScrollRect>();
        EXPECT_EQ(scroll->Enabled(), c.scrolls);
        auto* grid = row->GetGameObject().GetComponent<engine::GridLayoutGroup>();
        EXPECT_EQ(grid->ChildAlignment(),
                  c.scrolls ? engine::TextAnchor::MiddleLeft : engine::TextAnchor::MiddleCenter);
        auto* fitter = row->GetGameObject().GetComponent<engine::ContentSizeFitter>();
        // Without scrolling the fitter may be missing or may use another mode; both count as not
        // fitting the content's width.
        EXPECT_EQ(
            fitter != nullptr && fitter->HorizontalFit() == engine::ContentSizeFitter::FitMode::PreferredSize,
            c.scrolls);
        ASSERT_EQ(row->ChildCount(), c.items.size()) << "one cell per item, in order";
        const auto cell = [&](std::size_t i) { return &row->GetChild(i)->GetGameObject(); };
        EXPECT_EQ(cell(0)->GetComponentInChildren<engine::Text>()->GetText(), "x12");
        EXPECT_EQ(cell(0)->GetTransform().LocalScale(), (engine::Vector3{1, 1, 0}));
        const auto icon = [&](std::size_t i) {
            return engine::GetRectTransform(*cell(i)->GetTransform().Find("Image"));
        };
        // The larger icon is also shifted by (-1, 8), so size and position are checked together.
        EXPECT_EQ(icon(2)->SizeDelta(), (engine::Vector2{95, 115})) << "item 632";
        EXPECT_EQ(icon(2)->LocalPosition(), (engine::Vector3{-1, 8, 0}));
        EXPECT_EQ(icon(3)->SizeDelta(), (engine::Vector2{72, 72})) << "item 629 keeps the template's size";
        EXPECT_EQ(icon(4)->SizeDelta(), (engine::Vector2{72, 72})) << "item 635 keeps the template's size";
        // Item 629 has a picture in the loader, so its normal size is not merely the look of an
        // icon whose picture failed to arrive.
        EXPECT_TRUE(cell(3)
                        ->GetTransform()
                        .Find("Image")
                        ->GetGameObject()
                        .GetComponent<engine::Image>()
                        ->OverrideSprite());
        // Closes the popup and lets a frame pass, so the next case starts from a new one.
        ui.HideUI(UIType::obtain);
        Tick();
    }
    // The name source is static and would otherwise stay in place for later tests.
    FileUtils::SetRowNames({});
}

TEST_F(LobbyPopupsTest, AnEmptyObtainPopupStillRunsItsEndActionWhenTappedAway) {
    int ended = 0;
    // The list is empty but present, and the counter shows how often the end action runs.
    ui.ShowObtain(Items({}), [&ended] { ++ended; });
    engine::GameObject* popup = ui.GetUnderUI(UIType::obtain);
    ASSERT_NE(popup, nullptr);
    Tick();  // the tap is bound when it starts
    engine::GameObject& background = popup->GetTransform().Find("obtained_bg")->GetGameObject();
    UIEventTrigger* trigger = background.GetComponent<UIEventTrigger>();
    ASSERT_NE(trigger, nullptr);
    trigger->onClick.Invoke(&background);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(ui.GetUnderUI(UIType::obtain), nullptr) << "closed through the screen manager";
    // A further frame gives the closed popup the chance to run its action a second time, which it
    // must not do.
    Tick();
    EXPECT_EQ(ended, 1) << "once";
}

TEST_F(LobbyPopupsTest, TheSimplerObtainedComponentClosesItsOwnObjectOnATap) {
    engine::GameObject* popup = engine::GameObject::Create("ObtainedPropsUI", &m_Canvas->GetTransform());
    engine::GameObject* background = engine::GameObject::Create("obtained_bg", &popup->GetTransform());
    // A handler that fails the test if it runs. It is set before the component starts, so the
    // component has to replace it and not add to it.
    UIEventTrigger::Get(background, false)->onClick = [](engine::GameObject*) {
        ADD_FAILURE() << "replaced";
    };
    popup->AddComponent<ObtainedUIMethod>();
    Tick();
    UIEventTrigger* trigger = background->GetComponent<UIEventTrigger>();
    EXPECT_TRUE(trigger->IsPlaySound());
    EXPECT_EQ(trigger->onClick.size(), 1u) << "its handler replaces the one there";
    // Capturing begins right before the tap, so the expected line can only come from the tap.
    engine::LogCapture log;
    trigger->onClick.Invoke(background);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "=== on obtained_bg ClickUP ==="));
    Tick();
    EXPECT_EQ(m_Canvas->GetTransform().Find("ObtainedPropsUI"), nullptr);
}

}  // namespace
