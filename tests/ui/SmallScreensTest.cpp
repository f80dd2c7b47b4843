// The notice, settings and guide screens over our own templates (assets/Prefabs/UI) and a loader
// whose completions the test releases: the notice period and paging, the settings switches, sounds,
// logout per channel and language, and the guide's pages.
#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Asset.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "platform/host/ScriptedHost.h"

#include "ScreenTestSupport.h"
#include "data/DataServices.h"
#include "data/StorageData.h"
#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/NormalEvent.h"
#include "foundation/PlatformUtils.h"
#include "foundation/SoundManager.h"
#include "support/TempDir.h"
#include "ui/Dialogs.h"
#include "ui/GuideUIMethod.h"
#include "ui/NoticeController.h"
#include "ui/ScreenServices.h"
#include "ui/SettingUIMethod.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"

namespace {

// Opens the notice, settings, guide, description and share rules screens, clicks their buttons and
// compares the sprites, sounds, stored settings and host calls that follow. The base fixture gives
// each test its own settings folder and records sound requests as short strings, so a test can
// compare the whole list in order. Images are small white sprites known by name, which lets
// SpriteOf tell which one is showing. Tests hold back image loads or replace the notice clock
// where timing matters, and the settings fixture adds a scripted host that answers with a channel.
std::shared_ptr<engine::Sprite> Picture(const std::string& name) {
    return std::make_shared<engine::Sprite>(name, 2, 2, std::vector<std::uint8_t>(16, 255));
}

class SmallScreensTest : public ScreenTest {
protected:
    UIManager& ui = UIManager::GetInstance();
    std::vector<std::string> m_Sounds;  // "music main", "sound press", "stop"
    // Identifies the sound listener, so that TearDown can remove exactly that one.
    std::uint64_t m_SoundToken = 0;
    testsupport::TempDir m_Data;
    std::string m_OldData;

    void SetUp() override {
        ScreenTest::SetUp();
        InstallScreenServices();
        ui.ClearAllCommonUI();
        ui.ClearAllUnderUseUI();
        m_Loader.AssetsDir = CLIENT_ASSETS_DIR;
        m_Loader.Synchronous = true;
        // Settings of this test's own, in a fresh folder.
        m_OldData = engine::Application::PersistentDataPath();
        // The order matters: the path changes first, then the preferences are reset, and only then
        // does StorageData initialise, so it starts from the empty folder and not from settings
        // left by an earlier test.
        engine::Application::SetPersistentDataPath(m_Data.Path().string());
        engine::PlayerPrefs::Reset();
        InstallDataServices();
        StorageData::GetInstance().Init();
        m_SoundToken = SoundManager::GetInstance().AddOnPlay([this](const SoundData& request) {
            const std::string& path = request.Path();
            // Keeps the text between the last slash and the last dot: for a/press.mp3 the slash is
            // at 1 and the dot at 7, so five characters from position 2 give "press". An empty
            // path gives an empty name, because the unsigned arithmetic wraps and substr stops at
            // the end of the string.
            const std::string name = path.substr(path.rfind('/') + 1, path.rfind('.') - path.rfind('/') - 1);
            switch (request.Type()) {
                case SoundData::PlayType::MUSIC:
                    m_Sounds.push_back("music " + name);
                    break;
                case SoundData::PlayType::SOUND:
                    m_Sounds.push_back("sound " + name);
                    break;
                case SoundData::PlayType::STOP:
                    m_Sounds.push_back("stop");
                    break;
                // Other request types are left out, so the exact comparisons of m_Sounds cover
                // only music, sounds and stops.
                default:
                    break;
            }
        });
        // Both flags belong to a singleton that outlives the test, so every test starts with the
        // notice unseen and the first login over.
        UserData::GetInstance().SetIsNotice(false);
        UserData::GetInstance().SetIsFirstLogin(false);
    }
    void TearDown() override {
        // The listener captures this fixture, so it must be removed before the fixture is
        // destroyed. Removing it first also keeps sounds made while closing the screens out of the
        // list.
        SoundManager::GetInstance().RemoveOnPlay(m_SoundToken);
        NoticeController::Clock = nullptr;
        ui.ClearAllUnderUseUI();
        ui.ClearAllCommonUI();
        Tick();
        // Follows the order of SetUp: the old path returns before the preferences are reset and
        // StorageData is initialised again, so the test's settings do not reach the next one.
        engine::Application::SetPersistentDataPath(m_OldData);
        engine::PlayerPrefs::Reset();
        StorageData::GetInstance().Init();
        PlatformUtils::ResetCurrentPlatform();
        ScreenTest::TearDown();
    }
    // Gives null for a missing screen or path, so a caller can assert on the result; SpriteOf and
    // Click accept that null and deal with it.
    static engine::GameObject* At(engine::GameObject* screen, std::string_view path) {
        engine::Transform* found = screen ? screen->GetTransform().Find(path) : nullptr;
        return found ? &found->GetGameObject() : nullptr;
    }
    // Reads the override sprite. A missing object, image or sprite gives "(none)", which matches
    // no picture name, so a comparison fails with a readable message instead of a crash.
    static std::string SpriteOf(engine::GameObject* object) {
        auto* image = object ? object->GetComponent<engine::Image>() : nullptr;
        return image && image->OverrideSprite() ? image->OverrideSprite()->Name() : "(none)";
    }
    // Prefers a UIEventTrigger that has a click handler and otherwise uses the Button, since the
    // templates use both. The object must carry one of the two. Invoking the handler directly
    // bypasses any sound the trigger itself would play.
    static void Click(engine::GameObject* object) {
        ASSERT_NE(object, nullptr);
        if (auto* trigger = object->GetComponent<UIEventTrigger>(); trigger && trigger->onClick)
            trigger->onClick.Invoke(object);
        else
            object->GetComponent<engine::Button>()->onClick.Invoke();
    }
};

// --- notice ---

TEST_F(SmallScreensTest, NoticesAreShownInsideTheirPeriodOnly) {
    struct Case {
        const char* when;  // UTC+8
        std::int64_t nowMs;
        std::size_t shown;
    };
    // Two pairs of instants one second apart stand around the edges of the period: its first
    // second counts and its end does not. The clock is in UTC milliseconds while the dates are
    // UTC+8, so midnight on 15 January is 16:00 UTC on the 14th.
    for (const Case& c :
         {Case{"2018-01-14 23:59:59", 1515945599000, 0}, Case{"2018-01-15 00:00:00", 1515945600000, 5},
          Case{"2018-06-29 23:59:59", 1530287999000, 5}, Case{"2018-06-30 00:00:00", 1530288000000, 0}}) {
        SCOPED_TRACE(c.when);
        EXPECT_EQ(NoticeController::Current(NoticeController::BuiltInNotices(), c.nowMs).size(), c.shown);
    }
    // A tick is 100 nanoseconds, so a millisecond holds 10000. They are counted here from the Unix
    // epoch, and the text is read as UTC+8.
    EXPECT_EQ(NoticeController::ParseTicks("2018/1/15 00:00:00"), std::int64_t{1515945600000} * 10000);
    // In turn: empty, the wrong separator, a month out of range, missing seconds and a trailing
    // character. The whole text has to match, not just its beginning.
    for (const char* bad :
         {"", "2018-01-15 00:00:00", "2018/13/1 00:00:00", "2018/1/15 00:00", "2018/1/15 00:00:00x"})
        EXPECT_FALSE(NoticeController::ParseTicks(bad)) << bad;
}

TEST_F(SmallScreensTest, WithNoNoticeTheScreenEndsAtOnceMarksTheNoticeSeenAndOffersTheGuide) {
    for (const bool firstLogin : {false, true}) {
        SCOPED_TRACE(firstLogin);
        // The round before has marked the notice as seen, so the flag is set back before the
        // screen is opened again.
        UserData::GetInstance().SetIsNotice(false);
        UserData::GetInstance().SetIsFirstLogin(firstLogin);
        m_Loader.Requested.clear();
        ui.ShowNoticeUI();  // today: every built-in period lies in the past
        ASSERT_NE(ui.GetUnderUI(UIType::notice), nullptr);
        Tick();
        EXPECT_EQ(ui.GetUnderUI(UIType::notice), nullptr) << "closed in its first step";
        EXPECT_TRUE(UserData::GetInstance().isNotice());
        // The guide follows the notice only on a first login; without one, ending the notice opens
        // nothing.
        EXPECT_EQ(ui.GetUnderUI(UIType::guide) != nullptr, firstLogin);
        ui.HideUI(UIType::guide);
        Tick();
    }
}

TEST_F(SmallScreensTest, NoticesPageOnConfirmSkipAMissingImageAndIgnorePressesWhileOneLoads) {
    NoticeController::Clock = [] { return std::int64_t{1519833600000}; };  // inside the period
    // Images 3 and 5 are left out on purpose: one gap in the middle to be skipped, and one at the
    // end to close the screen.
    for (const char* n : {"1", "2", "4"})
        m_Loader.Assets[std::string("Textures/ui/notice/") + n + ".png"] = Picture(n);
    // Set before the screen opens, so the very first image stays pending and the presses below
    // arrive while it loads.
    m_Loader.HoldAssets = true;
    ui.ShowNoticeUI();
    engine::GameObject* screen = ui.GetUnderUI(UIType::notice);
    ASSERT_NE(screen, nullptr);
    Tick();
    auto* notice = screen->GetComponent<NoticeController>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->m_List.size(), 5u);
    engine::GameObject* image = At(screen, "Notice/image");
    engine::GameObject* confirm = At(screen, "Notice/confirm");
    EXPECT_EQ(m_Loader.PendingAssetCount(), 1u) << "the first image loads on opening";
    Click(confirm);
    Click(confirm);
    EXPECT_EQ(m_Loader.PendingAssetCount(), 1u) << "presses while it loads are ignored";
    m_Loader.ReleaseAssets();
    EXPECT_EQ(SpriteOf(image), "1");
    // The index already points to the next notice: 1 after the first image, and 4 after the
    // fourth, since the skipped third one counts too.
    EXPECT_EQ(notice->m_Index, 1);

    // 2 shows; 3 does not load and is skipped to 4; 5 does not load and the screen ends.
    const std::vector<std::string> after = {"2", "4"};
    // The press after 2 asks for 3 first, and its failure leads to a request for 4, which may need
    // a release of its own; hence two releases in each round.
    for (const std::string& expected : after) {
        Click(confirm);
        m_Loader.ReleaseAssets();
        m_Loader.ReleaseAssets();
        EXPECT_EQ(SpriteOf(image), expected);
    }
    EXPECT_EQ(notice->m_Index, 4);
    EXPECT_FALSE(UserData::GetInstance().isNotice());
    // Starts after image 3 has failed, so the error found here is the one for image 5.
    engine::LogCapture log;
    Click(confirm);
    m_Loader.ReleaseAssets();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Textures/ui/notice/5.png"));
    EXPECT_EQ(ui.GetUnderUI(UIType::notice), nullptr) << "ended normally";
    EXPECT_TRUE(UserData::GetInstance().isNotice());
}

// --- settings ---

class SettingsTest : public SmallScreensTest {
protected:
    std::shared_ptr<platform::ScriptedHost> m_Host = std::make_shared<platform::ScriptedHost>();
    std::optional<platform::ScopedHost> m_Scoped;

    // The host must be installed and its answer set before the platform is reset, so that the
    // channel is worked out anew from this host. It is installed again on each call because a test
    // may have replaced m_Host in between.
    SettingUIMethod* Open(const std::string& channel = "desktop") {
        m_Scoped.emplace(m_Host);
        m_Host->Answer("getChannel", channel);
        PlatformUtils::ResetCurrentPlatform();
        ui.ShowSettingUI();
        engine::GameObject* screen = ui.GetUnderUI(UIType::setting);
        EXPECT_NE(screen, nullptr);
        Tick();
        return screen ? screen->GetComponent<SettingUIMethod>() : nullptr;
    }
    void TearDown() override {
        // The screens are closed while the scripted host is still installed; it is removed only
        // after that.
        SmallScreensTest::TearDown();
        m_Scoped.reset();
    }
};

TEST_F(SettingsTest, TheSwitchesShowTheStoredSettingsWithoutASound) {
    // The two settings differ, so switches wired to the wrong one would show.
    StorageData::GetInstance().SetPlayMusic(0);
    StorageData::GetInstance().SetPlaySound(1);
    SettingUIMethod* settings = Open();
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->isMusic->IsOn());
    EXPECT_TRUE(settings->isSounds->IsOn());
    EXPECT_TRUE(m_Sounds.empty());
    // Neither flag mirrors the stored setting: isOpenSound stays false although the sound is
    // stored as on, because nothing has been switched in this opening.
    EXPECT_FALSE(settings->isOpenMusic);
    EXPECT_FALSE(settings->isOpenSound);
}

TEST_F(SettingsTest, TheSwitchesClickOnlyAfterTheSoundWasTurnedOnInThisOpening) {
    struct Case {
        const char* what;
        bool musicStored;
        std::vector<std::pair<char, bool>> flips;  // 'm' music or 's' sound, to on / off
        std::vector<std::string> sounds;
    };
    // Turning the sound on does not click itself but allows later clicks. Off, on, off therefore
    // gives one "sound press", from the last flip. Music requests are made either way, and when a
    // click is due it comes after the music.
    const std::vector<Case> cases = {
        {"sound off first: no click", true, {{'s', false}}, {}},
        {"sound on never clicks", true, {{'s', false}, {'s', true}}, {}},
        {"sound off after on clicks", true, {{'s', false}, {'s', true}, {'s', false}}, {"sound press"}},
        {"music without the sound turned on: no click",
         true,
         {{'m', false}, {'m', true}},
         {"stop", "music main"}},
        {"music after the sound was turned on clicks",
         false,
         {{'s', false}, {'s', true}, {'m', true}},
         {"music main", "sound press"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StorageData::GetInstance().SetPlayMusic(c.musicStored ? 1 : 0);
        // The sound is stored as on in each case, so a first flip to off is a real change.
        StorageData::GetInstance().SetPlaySound(1);
        SettingUIMethod* settings = Open();
        ASSERT_NE(settings, nullptr);
        m_Sounds.clear();
        for (const auto& [which, on] : c.flips)
            (which == 'm' ? settings->isMusic : settings->isSounds)->SetIsOn(on);
        EXPECT_EQ(m_Sounds, c.sounds);
        // Each case needs a new opening, because the permission to click lasts only as long as the
        // screen.
        ui.HideUI(UIType::setting);
        Tick();
    }
    // The last case stored 0 and then switched the music on, so the 1 was written by the switch.
    EXPECT_EQ(StorageData::GetInstance().PlayMusic(), 1) << "stored before the music is asked for";
}

TEST_F(SettingsTest, SwitchingUserLogsOutThroughTheChannelThenLogsInAgain) {
    struct Case {
        std::string channel;
        const char* call;  // none: no channel call
        bool isStatic;
    };
    for (const Case& c :
         {Case{"QB_TENCENT", "onUserLogout", false}, Case{"QB_UC", "onLogout", false},
          Case{"QB_OPPO", "oppoLogin", true}, Case{"QB_360", nullptr, false}, Case{"", nullptr, false}}) {
        SCOPED_TRACE(c.channel);
        SettingUIMethod* settings = Open(c.channel);
        ASSERT_NE(settings, nullptr);
        // Filled in beforehand, so that finding it empty later proves the logout cleared it.
        PlatformUtils::LoginParams = "1#account#token#pf#key#pay";
        // Emptied just before the logout, so a login prefab in the list was requested by it.
        m_Loader.Requested.clear();
        settings->onLogout();
        // Checks all three methods for each channel: its own is called exactly once and the others
        // not at all. A channel without a call expects zero throughout.
        for (const char* method : {"onUserLogout", "onLogout", "oppoLogin"})
            EXPECT_EQ(m_Host->CallCount(method), c.call && std::string(method) == c.call ? 1u : 0u) << method;
        if (c.call) {
            const platform::HostCall* call = m_Host->LastCall(c.call);
            EXPECT_EQ(call->Static, c.isStatic);
            if (c.isStatic) {
                ASSERT_EQ(call->Args.size(), 2u);
                EXPECT_EQ(call->Args[0], platform::HostArg("LoginUI(Clone)"));
                EXPECT_EQ(call->Args[1], platform::HostArg("LoginFromAndroid"));
            }
        }
        EXPECT_TRUE(PlatformUtils::LoginParams.empty());
        EXPECT_NE(std::find(m_Loader.Requested.begin(), m_Loader.Requested.end(),
                            "Prefabs/UI/Login/LoginUI.prefab"),
                  m_Loader.Requested.end())
            << "the login screen opens";
        ui.ClearAllUnderUseUI();
        Tick();
        // A new host starts with no recorded calls, so the counts of the next channel begin at
        // zero; the next Open installs it.
        m_Host = std::make_shared<platform::ScriptedHost>();
    }
}

TEST_F(SettingsTest, TheXiaomiChannelHasNoSwitchUserButtonAndTheLanguageButtonStoresChinese) {
    SettingUIMethod* settings = Open("QB_XIAOMI");
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(At(&settings->GetGameObject(), "settingLayer/GO_logout")->ActiveSelf());
    EXPECT_EQ(StorageData::GetInstance().Language(), "ch");
    m_Sounds.clear();
    Click(At(&settings->GetGameObject(), "settingLayer/bt_language"));
    // The fresh settings start with "ch" and the button writes "Chinese", so the change shows that
    // the press was stored.
    EXPECT_EQ(StorageData::GetInstance().Language(), "Chinese");
    EXPECT_EQ(m_Sounds, (std::vector<std::string>{"sound press"}));
    Click(At(&settings->GetGameObject(), "settingLayer/bt_guide"));
    Tick();
    EXPECT_NE(ui.GetUnderUI(UIType::guide), nullptr);
    EXPECT_EQ(ui.GetUnderUI(UIType::setting), nullptr) << "the guide button also closes the settings";
}

// --- guide ---

TEST_F(SmallScreensTest, TheGuidePagesOnAndBackAndItsLastPageEndsTheFirstLogin) {
    // Each sprite is named after its own path, so SpriteOf can be compared directly with the
    // entries of the guide's tables.
    for (const char* path : GuideUIMethod::bt_nextImg)
        m_Loader.Assets[path] = Picture(path);
    for (const char* path : GuideUIMethod::strArray)
        m_Loader.Assets[path] = Picture(path);
    UserData::GetInstance().SetIsFirstLogin(true);
    ui.ShowGuides();
    engine::GameObject* screen = ui.GetUnderUI(UIType::guide);
    ASSERT_NE(screen, nullptr);
    Tick();
    auto* guide = screen->GetComponent<GuideUIMethod>();
    ASSERT_NE(guide, nullptr);
    // Joins the names of all active pages, so two pages shown together would give "onetwo" and
    // fail, and none would give an empty string.
    const auto page = [&] {
        std::string shown;
        for (const char* name : {"one", "two", "three"})
            if (At(screen, std::string("guideShow/") + name)->ActiveSelf())
                shown += name;
        return shown;
    };
    // Draws the three page dots as text, a star for each one showing the first entry of strArray;
    // the second page reads ".*.".
    const auto dots = [&] {
        std::string on;
        for (int i = 0; i < 3; ++i)
            on += SpriteOf(At(screen, "guideShow/curpoint/img" + std::to_string(i))) ==
                          GuideUIMethod::strArray[0]
                      ? "*"
                      : ".";
        return on;
    };
    engine::GameObject* last = At(screen, "guideShow/bt_last");
    engine::GameObject* next = At(screen, "guideShow/bt_next");
    EXPECT_EQ(page(), "one");
    EXPECT_EQ(dots(), "*..");
    EXPECT_FALSE(last->ActiveSelf());
    m_Sounds.clear();
    Click(next);
    EXPECT_EQ(page(), "two");
    EXPECT_EQ(dots(), ".*.");
    EXPECT_TRUE(last->ActiveSelf());
    Click(next);
    EXPECT_EQ(page(), "three");
    EXPECT_EQ(SpriteOf(At(screen, "guideShow/bt_next/Image")), GuideUIMethod::bt_nextImg[1]) << "start";
    Click(last);
    EXPECT_EQ(page(), "two");
    EXPECT_EQ(SpriteOf(At(screen, "guideShow/bt_next/Image")), GuideUIMethod::bt_nextImg[0]) << "next page";
    Click(next);
    // Reaching the last page a second time does not end the first login; only the press on that
    // page does.
    EXPECT_TRUE(UserData::GetInstance().isFirstLogin());
    Click(next);
    EXPECT_FALSE(UserData::GetInstance().isFirstLogin());
    EXPECT_EQ(ui.GetUnderUI(UIType::guide), nullptr);
    // One sound for each of the five clicks: next, next, back, next and the final start.
    EXPECT_EQ(m_Sounds, std::vector<std::string>(5, "sound press"));
}

// --- description and share rules ---

TEST_F(SmallScreensTest, TheDescriptionAndTheShareRulesCloseOnTheirButton) {
    struct Case {
        UIType type;
        const char* button;
        std::vector<std::string> sounds;  // played by the handler itself
    };
    for (const Case& c : {Case{UIType::desciption, "uibg/bt_close", {"sound press"}},
                          Case{UIType::sharetips, "tips/confirm", {}}}) {
        SCOPED_TRACE(c.button);
        // Opens the screen through the event and not through a UIManager method, with an empty
        // value as its argument.
        EventsDispatcher::TriggerEvent(NormalEvent::ShowUI, c.type, std::any());
        engine::GameObject* screen = ui.GetUnderUI(c.type);
        ASSERT_NE(screen, nullptr);
        Tick();
        m_Sounds.clear();
        // The share rules list no sound of their own because the trigger is responsible for the
        // click there, and Click bypasses it. Where a trigger exists, its sound setting is
        // therefore checked separately.
        if (auto* trigger = At(screen, c.button)->GetComponent<UIEventTrigger>()) {
            EXPECT_TRUE(trigger->IsPlaySound()) << "the trigger clicks";
        }
        Click(At(screen, c.button));
        EXPECT_EQ(ui.GetUnderUI(c.type), nullptr);
        EXPECT_EQ(m_Sounds, c.sounds);
        Tick();
    }
}

}  // namespace
