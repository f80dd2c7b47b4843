// The small lobby popups over our own templates (assets/Prefabs/UI): the notification ticker and
// the currency-shortage popup.
#include <any>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include "ScreenTestSupport.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/GlobalData.h"
#include "foundation/NormalEvent.h"
#include "ui/Dialogs.h"
#include "ui/NotificationController.h"
#include "ui/ShortageUIMethod.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"

namespace {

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
        m_Loader.Synchronous = true;
    }
    void TearDown() override {
        ui.ClearAllCommonUI();
        Tick();
        GlobalData::NotifyQueue().clear();
        ScreenTest::TearDown();
    }
    engine::GameObject* Bar() { return ui.VerifyCommonUI(UIType::notification); }
    bool BarShown() { return Bar() && Bar()->ActiveSelf(); }
    std::string Running() {
        return Bar()->GetTransform().Find("Text")->GetGameObject().GetComponent<engine::Text>()->GetText();
    }
    float TextX() { return Bar()->GetTransform().Find("Text")->LocalPosition().x; }
};

TEST_F(LobbyPopupsTest, TheTickerRunsQueuedTextsOneAfterTheOther) {
    ui.ShowNotificationUI();
    ASSERT_NE(Bar(), nullptr);
    EXPECT_EQ(engine::GetRectTransform(*Bar())->AnchoredPosition(), (engine::Vector2{0, 230}));
    Tick();
    EXPECT_FALSE(BarShown()) << "an empty queue keeps the bar hidden";
    EventsDispatcher::TriggerEvent(NormalEvent::WorldNotify);
    EXPECT_FALSE(BarShown());

    GlobalData::NotifyQueue().push_back("恭喜玩家阿黄获得了传说皮肤");
    GlobalData::NotifyQueue().push_back("第二条");
    EventsDispatcher::TriggerEvent(NormalEvent::WorldNotify);
    ASSERT_TRUE(BarShown());
    EXPECT_EQ(Running(), "恭喜玩家阿黄获得了传说皮肤");
    Tick(2, 0.0f);  // placed once the label has its width
    auto* ticker = Bar()->GetComponent<NotificationController>();
    ASSERT_NE(ticker, nullptr);
    EXPECT_EQ(ticker->Speed, 40.0f);
    const float w = engine::GetRectTransform(*Bar()->GetTransform().Find("Text"))->Size().x;
    const float b = engine::GetRectTransform(*Bar())->Size().x;
    EXPECT_GT(w, 100.0f) << "the label follows its text";
    EXPECT_FLOAT_EQ(TextX(), w / 2 + b / 2) << "just beyond the bar's right edge";
    EXPECT_FLOAT_EQ(ticker->EndPos.x, -(w / 2 + b / 2));

    // A text raised while one scrolls waits.
    GlobalData::NotifyQueue().push_back("第三条");
    EventsDispatcher::TriggerEvent(NormalEvent::WorldNotify);
    EXPECT_EQ(Running(), "恭喜玩家阿黄获得了传说皮肤");
    Tick(10, 0.5f);
    EXPECT_FLOAT_EQ(TextX(), w / 2 + b / 2 - 40.0f * 5.0f) << "40 canvas pixels a second";

    std::vector<std::string> shown{Running()};
    for (int i = 0; i < 2000 && (BarShown() || !GlobalData::NotifyQueue().empty()); ++i) {
        Tick(1, 0.1f);
        if (BarShown() && Running() != shown.back())
            shown.push_back(Running());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"恭喜玩家阿黄获得了传说皮肤", "第二条", "第三条"}));
    EXPECT_FALSE(BarShown()) << "hidden once the queue is done";
    EXPECT_EQ(ticker->EndPos, (engine::Vector2{0, 0}));
    EXPECT_EQ(Bar()->GetTransform().Find("Text")->LocalPosition().y, 100.0f) << "out of sight";
}

TEST_F(LobbyPopupsTest, TheShortagePopupOpensTheTopUpTabOfItsCurrencyOrOnlyCloses) {
    engine::GameObject* owner = engine::GameObject::Create("Owner", &m_Canvas->GetTransform());
    owner->AddComponent<engine::RectTransform>();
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
        Tick(1, 0.0f);
        Tick(1, 0.0f);
        EXPECT_NEAR(panel->LocalScale().x, 0.7f, 1e-4f) << "grows from 0.7";
        Tick(4, 0.1f);
        EXPECT_EQ(panel->LocalScale(), (engine::Vector3{1, 1, 1}));
        engine::Transform* button = popup.GetTransform().Find(c.button);
        ASSERT_NE(button, nullptr);
        UIEventTrigger* trigger = button->GetGameObject().GetComponent<UIEventTrigger>();
        ASSERT_NE(trigger, nullptr);
        EXPECT_TRUE(trigger->IsPlaySound());
        trigger->onClick.Invoke(&button->GetGameObject());
        Tick();
        EXPECT_EQ(owner->GetTransform().ChildCount(), 0u) << "destroyed";
        EXPECT_EQ(opened, c.opened);
        EventsDispatcher::RemoveEventListener(NormalEvent::ShowUI, listener);
    }
}

}  // namespace
