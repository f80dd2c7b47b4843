#include <any>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/EventsDispatcher.h"
#include "foundation/NormalEvent.h"
#include "services/RecordingScreens.h"
#include "ui/UIManager.h"

namespace {

// The manager forwards to the installed screen service: here the recording double.
class UIManagerTest : public ::testing::Test {
protected:
    UIManager& ui = UIManager::GetInstance();
    RecordingScreens screens;
    ScopedService<IScreenService> installed{screens};
};

}  // namespace

TEST_F(UIManagerTest, ScreenEventsReachTheManager) {
    EventsDispatcher::TriggerEvent(NormalEvent::ShowUI, UIType::chat, std::any(std::int64_t{1001}));
    EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::sharetips);
    ASSERT_EQ(screens.Calls.size(), 2u);
    EXPECT_EQ(screens.Calls[0].Op, "ShowUI");
    EXPECT_EQ(screens.Calls[0].Type, UIType::chat);
    EXPECT_EQ(std::any_cast<std::int64_t>(screens.Calls[0].Param), 1001);
    EXPECT_EQ(screens.Calls[1].Op, "HideUI");
    EXPECT_EQ(screens.Calls[1].Type, UIType::sharetips);
}

TEST_F(UIManagerTest, TipsOneKeepsButtonTextAndReplacesTheAction) {
    std::vector<std::string> pressed;
    ui.ShowTipsOneUI("first", std::string("OK"), [&] { pressed.push_back("relogin"); });
    ui.ShowTipsOneUI("网络异常，请重新登录！");
    EXPECT_TRUE(screens.TipsOne().Visible);
    EXPECT_EQ(screens.TipsOne().Text, "网络异常，请重新登录！");
    EXPECT_EQ(screens.TipsOne().BtnText, "OK");
    EXPECT_FALSE(screens.TipsOne().Action);  // a call without an action clears it
    EXPECT_EQ(screens.LastCall("ShowTipsOneUI")->BtnText, std::nullopt);

    ui.ShowTipsOneUI("系统异常", std::nullopt, [&] {
        EXPECT_FALSE(screens.TipsOne().Visible);  // hidden before the action runs
        pressed.push_back("action");
    });
    screens.PressTipsOneButton();
    EXPECT_EQ(pressed, (std::vector<std::string>{"action"}));
    EXPECT_EQ(screens.CallCount("ShowTipsOneUI"), 3u);
}

TEST_F(UIManagerTest, OtherServicesAreRecordedWithTheirArguments) {
    int ran = 0;
    ui.ShowBusyingUI(true, "getuser");
    ui.ShowBusyingUI(false);
    ui.LoadingLoginUI([&] { ++ran; });
    ui.ShowMainUI();
    ui.ShowNoticeUI();
    ui.RemoveAllUI();
    screens.SetCurrentUI(UIType::login);

    std::vector<std::string> ops;
    for (const UICall& call : screens.Calls) {
        ops.push_back(call.Op);
    }
    EXPECT_EQ(ops, (std::vector<std::string>{"ShowBusyingUI", "ShowBusyingUI", "LoadingLoginUI", "ShowMainUI",
                                             "ShowNoticeUI", "RemoveAllUI"}));
    EXPECT_TRUE(screens.Calls[0].IsShow);
    EXPECT_EQ(screens.Calls[0].Text, "getuser");
    EXPECT_FALSE(screens.Calls[1].IsShow);
    screens.LastCall("LoadingLoginUI")->Action();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(screens.LastCall("ShowMainUI")->Action);
    EXPECT_EQ(ui.CurrentUI(), UIType::login);
}

// Last in this file: Clear removes the manager's listeners for the rest of the run.
TEST_F(UIManagerTest, ClearRemovesTheScreenListeners) {
    ui.Clear();
    EventsDispatcher::TriggerEvent(NormalEvent::ShowUI, UIType::shop, std::any());
    EXPECT_EQ(screens.CallCount("ShowUI"), 0u);
    EXPECT_EQ(EventsDispatcher::ListenerCount("ShowUI"), 0u);
    EXPECT_EQ(EventsDispatcher::ListenerCount("HideUI"), 0u);
}
