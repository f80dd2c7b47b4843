// The share screen: its counters and buttons, the screenshot handed to the host, the host's call
// back by name, and the two requests against the loopback server over real sockets.
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRegistration.h"
#include "platform/host/ScriptedHost.h"

#include "ScreenTestSupport.h"
#include "data/UserData.h"
#include "integration/ClientFixture.h"
#include "net/protocol/SprotoType.h"
#include "support/TempDir.h"
#include "ui/Dialogs.h"
#include "ui/ShareUI.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"

namespace {

// Drives the share screen's buttons and host messages, then reads back the texts, host calls and
// UserData they change. Two fixtures do this: one with a scripted host and a fresh data folder,
// the other connected to the loopback server, where a result shows only after frames are pumped.
// SetCounters fills the UserData singleton and must run before a screen is opened, or be followed
// by UpdateStatus. UserData and UIManager outlive each test, so both fixtures clear the screens
// and the item list when they end.
void SetCounters(std::int64_t waiting, std::int64_t week, std::int64_t diamonds) {
    UserData& user = UserData::GetInstance();
    user.SetShareRecvNum(waiting);
    user.SetShareCurRecvNum(week);
    auto items = std::make_shared<UserData::ItemList>();
    auto diamond = std::make_shared<SprotoType::Item>();
    diamond->SetId(2);
    diamond->SetNum(diamonds);
    items->push_back(diamond);
    user.SetUserItem(items);
}

// Runs the click handler directly with the button as its argument, as a click would pass it. The
// path is relative to the screen and must exist, since the result of Find is used unchecked. A
// failed ASSERT leaves only this helper, not the test that called it.
void Press(engine::GameObject* screen, const char* path) {
    engine::GameObject& button = screen->GetTransform().Find(path)->GetGameObject();
    UIEventTrigger* trigger = button.GetComponent<UIEventTrigger>();
    ASSERT_NE(trigger, nullptr) << path;
    EXPECT_TRUE(trigger->IsPlaySound());
    trigger->onClick.Invoke(&button);
}

class ShareScreenTest : public ScreenTest {
protected:
    UIManager& ui = UIManager::GetInstance();
    std::shared_ptr<platform::ScriptedHost> m_Host = std::make_shared<platform::ScriptedHost>();
    std::optional<platform::ScopedHost> m_Scoped;
    testsupport::TempDir m_Data;
    // The data path found at the start, put back in TearDown because it is a setting of the whole
    // process.
    std::string m_OldData;

    void SetUp() override {
        ScreenTest::SetUp();
        RegisterDialogComponents();
        ui.ClearAllCommonUI();
        ui.ClearAllUnderUseUI();
        m_Loader.AssetsDir = CLIENT_ASSETS_DIR;
        m_Loader.Synchronous = true;
        m_Scoped.emplace(m_Host);
        m_OldData = engine::Application::PersistentDataPath();
        // An empty folder means no screenshot.png exists until a test writes one; the first press
        // in the screenshot test depends on that.
        engine::Application::SetPersistentDataPath(m_Data.Path().string());
    }
    void TearDown() override {
        ui.ClearAllUnderUseUI();
        ui.ClearAllCommonUI();
        // This frame runs while the test's host and data folder are still in place; both are put
        // back only afterwards.
        Tick();
        engine::Application::SetPersistentDataPath(m_OldData);
        m_Scoped.reset();
        UserData::GetInstance().SetUserItem(nullptr);
        ScreenTest::TearDown();
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; callers check
    // the pointer themselves. The frame lets the new screen run once before its texts are read.
    engine::GameObject* Open() {
        ui.ShowShare();
        engine::GameObject* screen = ui.GetUnderUI(UIType::share);
        EXPECT_NE(screen, nullptr);
        Tick();
        return screen;
    }
    static std::string TextAt(engine::GameObject* screen, const char* path) {
        return screen->GetTransform().Find(path)->GetGameObject().GetComponent<engine::Text>()->GetText();
    }
};

TEST_F(ShareScreenTest, TheScreenShowsTheWeeksCountsAndTheCollectButtonOnlyWithSomethingToCollect) {
    struct Case {
        std::int64_t waiting, week;
        bool collectable;
        float bar;
    };
    // The collect button follows the waiting amount, not the week's: the third case has a full
    // week of 70 but nothing waiting, so it stays disabled. The bar is the week's count over 70,
    // so 30 gives about 0.43 and 70 gives 1.
    for (const Case& c :
         {Case{0, 0, false, 0.0f}, Case{10, 30, true, 30.0f / 70.0f}, Case{0, 70, false, 1.0f}}) {
        SCOPED_TRACE(c.week);
        SetCounters(c.waiting, c.week, 5);
        engine::GameObject* screen = Open();
        ASSERT_NE(screen, nullptr);
        // With 10 waiting and 30 this week the visible text ends in 10/30/70, each number in its
        // own colour tag.
        EXPECT_EQ(
            TextAt(screen, "share/Image_bg/Text_CurNum"),
            fmt::format(
                "本周已领<color=#3300ffff>{}/</color><color=#ff0000ff>{}/</color><color=#000000>70</color>",
                c.waiting, c.week));
        EXPECT_EQ(TextAt(screen, "share/Image_Gem/Text"), std::to_string(c.waiting));
        EXPECT_EQ(screen->GetTransform()
                      .Find("share/Button_Get")
                      ->GetGameObject()
                      .GetComponent<engine::Button>()
                      ->Interactable(),
                  c.collectable);
        auto* share = screen->GetComponent<ShareUI>();
        EXPECT_FLOAT_EQ(share->m_Slider->Value(), c.bar);
        EXPECT_FALSE(share->m_Slider->Interactable()) << "not touchable";
        // The screen must be gone from UIManager at once, before the next frame, so that the next
        // case opens a new one.
        Press(screen, "share/Button_Close");
        EXPECT_EQ(ui.GetUnderUI(UIType::share), nullptr);
        Tick();
    }
}

TEST_F(ShareScreenTest, TheScreenshotGoesToTheHostAndAnUnreadableOneOnlyTellsThePlayer) {
    SetCounters(0, 0, 0);
    engine::GameObject* screen = Open();
    ASSERT_NE(screen, nullptr);
    {
        // The capture lives only in this block, so the error it finds comes from the press without
        // a file.
        engine::LogCapture log;
        Press(screen, "share/Button_Confirm");
        EXPECT_EQ(m_Host->CallCount("share"), 0u) << "no host call without a screenshot";
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "screenshot.png"));
        engine::GameObject* toast = ui.VerifyCommonUI(UIType::toast);
        ASSERT_NE(toast, nullptr);
        EXPECT_TRUE(toast->ActiveSelf());
    }
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 1, 2, 3};
    // The stream is a temporary and closes at the end of this statement, so the bytes are on disk
    // before the button is pressed. Binary mode keeps them from being translated on the way.
    std::ofstream(m_Data.Path() / "screenshot.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    Press(screen, "share/Button_Confirm");
    // The first press added no call, so a count of one belongs to this press alone.
    ASSERT_EQ(m_Host->CallCount("share"), 1u);
    const platform::HostCall* call = m_Host->LastCall("share");
    EXPECT_TRUE(call->Static);
    ASSERT_EQ(call->Args.size(), 1u);
    EXPECT_EQ(call->Args[0], platform::HostArg(png)) << "the file's bytes, whole";
}

TEST_F(ShareScreenTest, HostMessagesReachOnlyShareSuccess) {
    SetCounters(0, 0, 0);
    engine::GameObject* screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->Name(), "ShareUI(Clone)");
    // SendMessage reports false for a name the screen does not offer to the host, even where the
    // method can be called from C++, as OnGet and UpdateStatus are further down. Had OnClose or
    // OnConfirm run, the screen would be gone or a share call recorded.
    for (const char* method : {"OnGet", "OnConfirm", "OnClose", "OnInfo", "UpdateStatus"})
        EXPECT_FALSE(screen->SendMessage(method)) << method;
    EXPECT_NE(ui.GetUnderUI(UIType::share), nullptr) << "nothing ran";
    EXPECT_EQ(m_Host->CallCount("share"), 0u);
    EXPECT_TRUE(screen->SendMessage("ShareSuccess"));
    engine::GameObject* tips = ui.VerifyCommonUI(UIType::tipsone);
    ASSERT_NE(tips, nullptr) << "the tips box shows at once";
    EXPECT_TRUE(tips->ActiveSelf());
}

// Against the loopback server: the replies of `share` and `recvsharebonus`.
class ShareServerTest : public ClientFixture {
protected:
    HeldLoader loader;

    // The components, canvas and loader are set up before Connect, so a screen can be built as
    // soon as the connection is there.
    void SetUp() override {
        ClientFixture::SetUp();
        engine::RegisterUIComponents();
        RegisterDialogComponents();
        engine::Screen::SetSize(1280, 720);
        engine::Canvas::CreateRootCanvas("Canvas", {1280.0f, 720.0f}, 0.0f);
        loader.Synchronous = true;
        loader.AssetsDir = CLIENT_ASSETS_DIR;
        LoadManager::SetLoadAsset(&loader);
        UIManager::GetInstance().ClearAllCommonUI();
        UIManager::GetInstance().ClearAllUnderUseUI();
        Connect();
    }
    void TearDown() override {
        UIManager::GetInstance().ClearAllUnderUseUI();
        UIManager::GetInstance().ClearAllCommonUI();
        Frame();
        // LoadManager holds a plain pointer to this fixture's loader, so it is cleared before the
        // member is destroyed, and after the screens are closed.
        LoadManager::SetLoadAsset(nullptr);
        UserData::GetInstance().SetUserItem(nullptr);
        ClientFixture::TearDown();
    }
    ShareUI* Open() {
        UIManager::GetInstance().ShowShare();
        engine::GameObject* screen = UIManager::GetInstance().GetUnderUI(UIType::share);
        EXPECT_NE(screen, nullptr);
        Frame();
        return screen ? screen->GetComponent<ShareUI>() : nullptr;
    }
};

TEST_F(ShareServerTest, CollectingAddsExactlyTheWaitingAmountAndNothingWaitingSendsNothing) {
    UserData& user = UserData::GetInstance();
    SetCounters(0, 30, 100);
    ShareUI* share = Open();
    ASSERT_NE(share, nullptr);
    // Connecting may already have sent requests, so the check compares with this count instead of
    // zero.
    const std::size_t before = server.LobbyRequests().size();
    share->OnGet();
    // Twenty frames give a wrongly sent request time to reach the server before the count is
    // compared.
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(server.LobbyRequests().size(), before) << "nothing to collect: no request";

    SetCounters(10, 30, 100);
    // The counters changed while the screen was open, so it is redrawn from them before
    // collecting.
    share->UpdateStatus();
    share->OnGet();
    // Once the reply is handled, the 10 waiting become 0, the week goes from 30 to 40 and the
    // diamonds from 100 to 110.
    ASSERT_TRUE(PumpUntil([&] { return user.ShareRecvNum() == 0; }));
    EXPECT_EQ(user.ShareCurRecvNum(), 40);
    EXPECT_EQ(user.Diamond(), 110);
    EXPECT_EQ(share->GetTransform()
                  .Find("share/Image_Gem/Text")
                  ->GetGameObject()
                  .GetComponent<engine::Text>()
                  ->GetText(),
              "0")
        << "redrawn";
}

TEST_F(ShareServerTest, AReportedShareShowsTheTipsAtOnceAndCountsTheShareWithTheReply) {
    UserData& user = UserData::GetInstance();
    SetCounters(0, 0, 0);
    user.SetShareNum(3);
    ShareUI* share = Open();
    ASSERT_NE(share, nullptr);
    share->ShareSuccess();
    engine::GameObject* tips = UIManager::GetInstance().VerifyCommonUI(UIType::tipsone);
    ASSERT_NE(tips, nullptr);
    EXPECT_TRUE(tips->ActiveSelf()) << "before the reply";
    // No frame has been pumped since ShareSuccess, so the count is still 3; it becomes 4 only when
    // the reply is handled.
    EXPECT_EQ(user.ShareNum(), 3);
    ASSERT_TRUE(PumpUntil([&] { return user.ShareNum() == 4; }));
}

}  // namespace
