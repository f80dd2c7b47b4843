#include <any>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/EventsDispatcher.h"
#include "foundation/NormalEvent.h"
#include "ui/UIManager.h"

namespace {

class UIManagerTest : public ::testing::Test {
protected:
    void SetUp() override { UIManager::GetInstance().Calls.clear(); }
    UIManager& ui = UIManager::GetInstance();
};

}  // namespace

TEST_F(UIManagerTest, ScreenEventsReachTheManager) {
    EventsDispatcher::TriggerEvent(NormalEvent::ShowUI, UIType::chat, std::any(std::int64_t{1001}));
    EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::sharetips);
    ASSERT_EQ(ui.Calls.size(), 2u);
    EXPECT_EQ(ui.Calls[0].Op, "ShowUI");
    EXPECT_EQ(ui.Calls[0].Type, UIType::chat);
    EXPECT_EQ(std::any_cast<std::int64_t>(ui.Calls[0].Param), 1001);
    EXPECT_EQ(ui.Calls[1].Op, "HideUI");
    EXPECT_EQ(ui.Calls[1].Type, UIType::sharetips);
}

TEST_F(UIManagerTest, TipsOneKeepsButtonTextAndReplacesTheAction) {
    std::vector<std::string> pressed;
    ui.ShowTipsOneUI("first", std::string("OK"), [&] { pressed.push_back("relogin"); });
    ui.ShowTipsOneUI("网络异常，请重新登录！");
    EXPECT_TRUE(ui.TipsOne().Visible);
    EXPECT_EQ(ui.TipsOne().Text, "网络异常，请重新登录！");
    EXPECT_EQ(ui.TipsOne().BtnText, "OK");
    EXPECT_FALSE(ui.TipsOne().Action);  // a call without an action clears it
    EXPECT_EQ(ui.LastCall("ShowTipsOneUI")->BtnText, std::nullopt);

    ui.ShowTipsOneUI("系统异常", std::nullopt, [&] {
        EXPECT_FALSE(ui.TipsOne().Visible);  // hidden before the action runs
        pressed.push_back("action");
    });
    ui.PressTipsOneButton();
    EXPECT_EQ(pressed, (std::vector<std::string>{"action"}));
    EXPECT_EQ(ui.CallCount("ShowTipsOneUI"), 3u);
}

TEST_F(UIManagerTest, OtherServicesAreRecordedWithTheirArguments) {
    int ran = 0;
    ui.ShowBusyingUI(true, "getuser");
    ui.ShowBusyingUI(false);
    ui.LoadingLoginUI([&] { ++ran; });
    ui.ShowMainUI();
    ui.ShowNoticeUI();
    ui.RemoveAllUI();
    ui.SetCurrentUI(UIType::login);

    std::vector<std::string> ops;
    for (const UICall& call : ui.Calls) {
        ops.push_back(call.Op);
    }
    EXPECT_EQ(ops, (std::vector<std::string>{"ShowBusyingUI", "ShowBusyingUI", "LoadingLoginUI", "ShowMainUI",
                                             "ShowNoticeUI", "RemoveAllUI"}));
    EXPECT_TRUE(ui.Calls[0].IsShow);
    EXPECT_EQ(ui.Calls[0].Text, "getuser");
    EXPECT_FALSE(ui.Calls[1].IsShow);
    ui.LastCall("LoadingLoginUI")->Action();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(ui.LastCall("ShowMainUI")->Action);
    EXPECT_EQ(ui.CurrentUI(), UIType::login);
}

// Last in this file: Clear removes the manager's listeners for the rest of the run.
TEST_F(UIManagerTest, ClearRemovesTheScreenListeners) {
    ui.Clear();
    EventsDispatcher::TriggerEvent(NormalEvent::ShowUI, UIType::shop, std::any());
    EXPECT_EQ(ui.CallCount("ShowUI"), 0u);
    EXPECT_EQ(EventsDispatcher::ListenerCount("ShowUI"), 0u);
    EXPECT_EQ(EventsDispatcher::ListenerCount("HideUI"), 0u);
}
