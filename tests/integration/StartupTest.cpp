// The start-up against the loopback HTTP server: temporary persistent and packaged folders, real
// bundles and packages made by the bundler, real downloads, and frames stepped by the test.
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "engine/assets/BundleTestSupport.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRegistration.h"
#include "platform/host/ScriptedHost.h"
#include "platform/http/HttpClient.h"
#include "platform/stats/Statistics.h"
#include "platform/zip/ZipWriter.h"

#include "UpdateServer.h"
#include "bundler/Package.h"
#include "data/DataServices.h"
#include "data/GameConfigManager.h"
#include "data/StorageData.h"
#include "foundation/AssetsPath.h"
#include "foundation/Drive.h"
#include "foundation/GlobalData.h"
#include "foundation/GlobalManager.h"
#include "foundation/LoadAssetBundles.h"
#include "foundation/LoadManager.h"
#include "foundation/OutLog.h"
#include "foundation/PlatformUtils.h"
#include "foundation/ResourceManager.h"
#include "foundation/StartObjects.h"
#include "foundation/UpdateUI.h"
#include "net/NetServices.h"
#include "net/UserHelper.h"
#include "services/RecordingScreens.h"

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
namespace fs = std::filesystem;

namespace {

// MakePackage locks the archive with this value and SetUp puts the same one into Drive::Config(),
// so the fixture's packages open. The tests also search the captured log for it.
constexpr const char* kPassword = "908172";

// One frame of the update screen as a person sees it.
struct Seen {
    std::string text;
    float progress;
};

// Plays client processes one after another against one loopback server. m_Data keeps its contents
// between calls of RunStart, so a first call installs the packaged 1.0 and a second one meets it
// on disk and can move on to the server's 1.1. Emptying m_Data makes the next call a first start
// again. The screens and the server record for the whole test, so their counts add up over the
// starts.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterUIComponents();
        InstallDataServices();  // the settings and the tables of start-up
        InstallNetServices();
        ASSERT_TRUE(m_Server.Start());
        m_Host->Answer("getChannel", std::string("desktop"));
        engine::Application::SetPersistentDataPath(m_Data.Path().string());
        engine::Application::SetStreamingAssetsPath(m_Packaged.Path().string());
        engine::Application::SetVersion("1.0.0");
        AssetsPath::Instance().Reset();
        AssetsPath::Instance().SetResUrl(m_Server.AssetUrl());
        // Has to come before the assignments below, which it would wipe.
        Drive::ResetConfig();
        Drive::Config().UpdateUrl = m_Server.UpdateUrl();
        Drive::Config().ArchivePassword = kPassword;
        // The config keeps the address of a fixture member, so TearDown resets the config while
        // m_Http still exists.
        Drive::Config().Http = &m_Http;
        PlatformUtils::ResetCurrentPlatform();
        ResetStart();
        // The packaged version 1.0 and a newer server version 1.1 with a changed text.
        MakePackage(m_Packaged.Path(), "1.0", "welcome, version 1.0");
        MakePackage(m_Newer.Path(), "1.1", "welcome, version 1.1");
    }

    // The engine goes first, while the HTTP client and the server it was stepped against are still
    // there. The static state follows, so that the next test in the process does not begin with
    // this test's paths, loader or config.
    void TearDown() override {
        m_Engine.reset();
        m_Http.Shutdown();
        m_Server.Stop();
        LoadManager::SetLoadAsset(nullptr);
        ResourceManager::Reset();
        Drive::ResetConfig();
        engine::Application::ResetForTests();
        AssetsPath::Instance().Reset();
        AssetsPath::Instance().SetResUrl("http://127.0.0.1:8890/Asset");
    }

    // Writes a package (archive, version file, checksum list) of the table bundle and a text bundle.
    void MakePackage(const fs::path& folder, const std::string& version, const std::string& text) {
        TempDir content, res;
        fs::create_directories(content.Path() / "Json");
        // Both versions copy the same tables, so the welcome text is what tells an installed 1.0
        // from an installed 1.1.
        for (const auto& file : fs::directory_iterator(CLIENT_TABLES_DIR))
            fs::copy_file(file.path(), content.Path() / "Json" / file.path().filename(),
                          fs::copy_options::overwrite_existing);
        WriteFile(content.Path() / "Text/Welcome.txt", text);
        testsupport::Bundle(content.Path(), res.Path(), R"({"folders": ["Json", "Text"]})");
        std::string error;
        // ASSERT_TRUE returns from this helper only and SetUp carries on with its next line; gtest
        // still skips the test body.
        ASSERT_TRUE(bundler::WritePackage(res.Path().string(), folder.string(), version, kPassword, &error))
            << error;
    }

    // What a new process would find: fresh engine, bundle tables, settings read from disk.
    void ResetStart() {
        // The old engine is released before its successor is built; with the assignment at the end
        // alone, two engines would exist for a moment.
        m_Engine.reset();
        LoadManager::SetLoadAsset(nullptr);
        ResourceManager::Reset();
        // Drops the values held in memory first, so that Init() reads what the previous start left
        // on disk.
        engine::PlayerPrefs::Reset();
        StorageData::GetInstance().Init();
        UpdateUI::ResetForTests();
        m_Engine = std::make_unique<engine::Engine>();
    }

    // Places the start objects and steps frames until the login screen is asked for, the start-up
    // stops, or the bound is reached. Returns the screen's frames.
    std::vector<Seen> RunStart(int maxFrames = 3000) {
        ResetStart();
        // The recorder outlives a single start, so the calls of this start are the difference to
        // the count taken here. A second start that asks once moves the count from 1 to 2, which
        // gives m_LoginsAsked 1.
        const std::size_t loginsBefore = screens.CallCount("LoadingLoginUI");
        engine::Canvas::CreateRootCanvas("Canvas", {1280.0f, 720.0f}, 0.0f);
        const StartObjects objects = PlaceStartObjects();
        m_Screen = objects.updateScreen->GetComponent<UpdateUI>();
        m_Drive = engine::Ref<Drive>(objects.drive->GetComponent<Drive>());
        std::vector<Seen> seen;
        // 3000 frames of 1/30 s are 100 s of game time, and the sleeps alone take at least 0.6 s
        // of real time. Running out of frames is not reported, so a caller checks LoginRequested()
        // or Stopped() itself.
        for (int i = 0; i < maxFrames; ++i) {
            m_Engine->Tick(1.0f / 30.0f);
            // Recorded after the tick and before the exit test, so seen.back() belongs to the
            // frame in which the start ended.
            if (UpdateUI::Instance())
                seen.push_back({UpdateUI::Instance()->ShownText(), UpdateUI::Instance()->ShownProgress()});
            if (!m_Drive.Get() || m_Drive->LoginRequested() || m_Drive->Stopped())
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));  // lets the worker threads answer
        }
        m_LoginsAsked = screens.CallCount("LoadingLoginUI") - loginsBefore;
        return seen;
    }

    // More frames after the request: the login screen must be asked for once only.
    void MoreFrames(int n) {
        for (int i = 0; i < n; ++i)
            m_Engine->Tick(1.0f / 30.0f);
    }

    // Compares each frame with the one before. A drop is accepted when the text changed as well,
    // since a new step begins its own bar: 1.0 to 0.0 with a new text passes, 0.6 to 0.4 under the
    // same text fails. Fewer than two frames pass without a check.
    static void ExpectNeverBackwards(const std::vector<Seen>& seen) {
        for (std::size_t i = 1; i < seen.size(); ++i) {
            if (seen[i].progress < seen[i - 1].progress) {
                EXPECT_NE(seen[i].text, seen[i - 1].text)
                    << "the bar went back from " << seen[i - 1].progress << " to " << seen[i].progress
                    << " within \"" << seen[i].text << "\"";
            }
        }
    }

    std::string Live(const char* name) const { return ReadFile(m_Data.Path() / "Res" / name); }
    // Opens the installed bundle file straight from disk, past the ResourceManager, so the answer
    // is what is installed and not what the client has loaded. A missing bundle or asset comes
    // back as a bracketed text, which then shows up in the failed comparison.
    std::string WelcomeText() const {
        std::string error;
        auto bundle = engine::AssetBundle::LoadFromFile((m_Data.Path() / "Res/text").string(), &error);
        if (!bundle)
            return "(no text bundle: " + error + ")";
        auto asset = bundle->LoadAsset<engine::TextAsset>("Welcome");
        std::string text = asset ? asset->Text() : "(no Welcome)";
        bundle->Unload(true);
        return text;
    }

    TempDir m_Data, m_Packaged, m_Newer;
    // Needs m_Newer declared above it: members are built in order of declaration, and the server
    // takes that folder's path while it is built. The same order puts screens before
    // installedScreens and m_Host before m_Scoped.
    testserver::UpdateServer m_Server{m_Newer.Path().string()};
    RecordingScreens screens;
    ScopedService<IScreenService> installedScreens{screens};
    platform::http::HttpClient m_Http;
    std::shared_ptr<platform::ScriptedHost> m_Host = std::make_shared<platform::ScriptedHost>();
    platform::ScopedHost m_Scoped{m_Host};
    std::unique_ptr<engine::Engine> m_Engine;
    engine::Ref<Drive> m_Drive;
    // A plain pointer that does not notice the end of the update screen; read it before the login
    // action runs.
    UpdateUI* m_Screen = nullptr;
    std::size_t m_LoginsAsked = 0;
};

}  // namespace

// A first start installs the packaged 1.0 although the server already offers 1.1: it calls
// update.php once and does not ask for the version file. The test then follows the request for the
// login screen until that screen's action clears the start-up away.
TEST_F(StartupTest, AFirstStartUnpacksDecodesAndAsksForTheLoginScreenOnceWithoutTheAssetServer) {
    // The table manager is a singleton that may hold rows of earlier tests in this process, so
    // decoding is seen as growth.
    const std::size_t rowsBefore = GameConfigManager::GetInstance().ItemDataList().size();
    engine::LogCapture log;
    const std::vector<Seen> seen = RunStart();
    EXPECT_FALSE(log.Contains(Drive::Config().StatsAppKey)) << "the statistics key is never logged";
    EXPECT_FALSE(log.Contains(kPassword)) << "the archive password is never logged";
    ASSERT_TRUE(m_Drive.Get());
    EXPECT_TRUE(m_Drive->LoginRequested());
    const std::size_t asked = screens.CallCount("LoadingLoginUI");
    MoreFrames(30);
    EXPECT_EQ(m_LoginsAsked, 1u);
    EXPECT_EQ(screens.CallCount("LoadingLoginUI"), asked) << "asked once, however many frames pass";

    EXPECT_EQ(WelcomeText(), "welcome, version 1.0");
    EXPECT_EQ(Live("VersionFile.json"), ReadFile(m_Packaged.Path() / "VersionFile.json"));
    EXPECT_EQ(Live("MD5File.json"), ReadFile(m_Packaged.Path() / "MD5File.json"));
    EXPECT_GT(GameConfigManager::GetInstance().ItemDataList().size(), rowsBefore) << "tables decoded";
    EXPECT_EQ(StorageData::GetInstance().IsFirstOpen(), 1);
    EXPECT_EQ(StorageData::GetInstance().Version(), "1.0.0");
    EXPECT_EQ(m_Server.Count("/update.php"), 1u);
    EXPECT_EQ(m_Server.Count("/Asset/VersionFile.json"), 0u) << "the first start asks no asset server";
    ASSERT_FALSE(m_Server.Requests().empty());
    EXPECT_NE(m_Server.Requests()[0].find("channel=desktop&plaform="), std::string::npos)
        << m_Server.Requests()[0];
    EXPECT_TRUE(platform::stats::Statistics::StartedWithKey(Drive::Config().StatsAppKey));
    EXPECT_EQ(platform::stats::Statistics::Channel(), "desktop");

    ExpectNeverBackwards(seen);
    ASSERT_TRUE(m_Screen && m_Screen->HasWidgets());
    const auto* slider = engine::GameObject::Find("Slider")->GetComponent<engine::Slider>();
    const auto* line = engine::GameObject::Find("Text")->GetComponent<engine::Text>();
    EXPECT_EQ(slider->Value(), m_Screen->ShownProgress()) << "the bar shows the fraction";
    EXPECT_EQ(line->GetText(), m_Screen->ShownText()) << "the line shows the status";
    bool unpackedToOne = false;
    for (const Seen& s : seen)
        unpackedToOne |= s.progress == 1.0f;
    EXPECT_TRUE(unpackedToOne);
    EXPECT_EQ(seen.back().text, "更新完成，正在加载游戏");

    // The login screen comes up: the update screen and the start component go.
    const UICall* login = screens.LastCall("LoadingLoginUI");
    ASSERT_TRUE(login && login->Action);
    // Running the recorded callback plays the part of the login screen having opened. One tick
    // later the Drive component is gone, but its game object is still found.
    login->Action();
    MoreFrames(1);
    EXPECT_FALSE(m_Drive.Get());
    EXPECT_EQ(UpdateUI::Instance(), nullptr);
    EXPECT_TRUE(engine::GameObject::Find("Drive")) << "the loader and the bridge stay on the kept object";
}

// The first start brings 1.0 from the package, the second finds 1.1 on the server and replaces the
// bundles, the version file and the checksum list, and the third has nothing left to fetch.
TEST_F(StartupTest, ANewerVersionDownloadsVerifiesUnpacksAndDecodes) {
    RunStart();
    ASSERT_EQ(WelcomeText(), "welcome, version 1.0");
    // Taken between the two starts; ResetStart does not clear the tables, so a second decoding
    // adds rows.
    const std::size_t rows = GameConfigManager::GetInstance().ItemDataList().size();

    const std::vector<Seen> seen = RunStart();
    ASSERT_TRUE(m_Drive.Get());
    EXPECT_TRUE(m_Drive->LoginRequested());
    EXPECT_EQ(m_LoginsAsked, 1u);
    EXPECT_EQ(WelcomeText(), "welcome, version 1.1");
    EXPECT_EQ(Live("VersionFile.json"), ReadFile(m_Newer.Path() / "VersionFile.json"));
    EXPECT_EQ(Live("MD5File.json"), ReadFile(m_Newer.Path() / "MD5File.json"));
    EXPECT_GT(GameConfigManager::GetInstance().ItemDataList().size(), rows);
    EXPECT_EQ(m_Server.Count("/Asset/Assetbundle.zip"), 1u);
    ExpectNeverBackwards(seen);
    bool counted = false;
    for (const Seen& s : seen)
        counted |= s.text == "正在下载更新 (1/1)";
    EXPECT_TRUE(counted) << "the file count is shown";

    // A third start finds nothing newer and downloads nothing.
    RunStart();
    EXPECT_TRUE(m_Drive->LoginRequested());
    EXPECT_EQ(m_Server.Count("/Asset/MD5File.json"), 1u);
}

// Each case runs three starts on one data folder: a clean first start, one with a server fault,
// and one after the fault is cleared.
TEST_F(StartupTest, AFailedOrCorruptedDownloadKeepsTheLiveListsAndAssetsAndALaterStartRetries) {
    struct Case {
        const char* what;
        std::function<void(testserver::UpdateServer&)> fault;
        const char* shown;
    };
    const Case cases[] = {
        {"damaged archive", [](auto& s) { s.DamageFile("Assetbundle.zip"); }, "文件校验失败"},
        {"archive missing", [](auto& s) { s.MissingFile("Assetbundle.zip"); }, "下载失败"},
        {"checksum list missing", [](auto& s) { s.MissingFile("MD5File.json"); }, "下载失败"},
        {"version file missing", [](auto& s) { s.MissingFile("VersionFile.json"); }, "下载失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the second case would find the 1.1 that the first case ended with, and not
        // the 1.0 expected below.
        fs::remove_all(m_Data.Path());
        fs::create_directories(m_Data.Path());
        m_Server.ClearFaults();
        RunStart();
        const std::string version = Live("VersionFile.json");
        const std::string list = Live("MD5File.json");
        ASSERT_EQ(WelcomeText(), "welcome, version 1.0");

        // Set after the first start, so that the fault meets the update and not the installation
        // of the packaged assets.
        c.fault(m_Server);
        engine::LogCapture log;
        const std::vector<Seen> seen = RunStart();
        ASSERT_TRUE(m_Drive.Get());
        EXPECT_TRUE(m_Drive->LoginRequested()) << "start-up goes on with the assets at hand";
        // The old version file is what makes the retry possible: were the new one in place, the
        // next start would find nothing newer and keep the 1.0 bundles.
        EXPECT_EQ(Live("VersionFile.json"), version);
        EXPECT_EQ(Live("MD5File.json"), list);
        EXPECT_EQ(WelcomeText(), "welcome, version 1.0");
        EXPECT_GE(log.Count(engine::LogLevel::Error), 1u);
        ASSERT_FALSE(seen.empty());
        EXPECT_NE(seen.back().text.find(c.shown), std::string::npos) << seen.back().text;

        m_Server.ClearFaults();
        RunStart();
        EXPECT_EQ(WelcomeText(), "welcome, version 1.1") << "the next start retries";
        EXPECT_EQ(Live("VersionFile.json"), ReadFile(m_Newer.Path() / "VersionFile.json"));
    }
}

// This answer halts the start before the unpacking: the client tells the host, asks for no login
// screen and leaves the packaged archive untouched.
TEST_F(StartupTest, InvalidCallsTheHostsNewVersionNoticeAndStops) {
    m_Server.SetUpdateAnswer("invalid");
    RunStart(600);
    ASSERT_TRUE(m_Drive.Get());
    EXPECT_TRUE(m_Drive->Stopped());
    MoreFrames(30);
    // Counts the calls made during RunStart; LoginRequested() on the next line also covers the 30
    // frames after it.
    EXPECT_EQ(m_LoginsAsked, 0u);
    EXPECT_FALSE(m_Drive->LoginRequested());
    EXPECT_EQ(m_Host->CallCount("showNewVerTip"), 1u);
    EXPECT_TRUE(m_Host->LastCall("showNewVerTip")->Static);
    EXPECT_TRUE(m_Host->LastCall("showNewVerTip")->Args.empty());
    EXPECT_FALSE(fs::exists(m_Data.Path() / "Res/text")) << "nothing unpacked";
    EXPECT_TRUE(UpdateUI::Instance()) << "the update screen stays";
}

// In contrast to the answer "invalid", a check that gives no usable answer is no reason to stop:
// the start goes on and installs the packaged 1.0.
TEST_F(StartupTest, AnUpdateCheckThatFailsOrAnswersBadlyStartsNormally) {
    struct Case {
        const char* what;
        std::function<void(testserver::UpdateServer&)> script;
    };
    const Case cases[] = {
        {"404", [](auto& s) { s.SetUpdateStatus(404); }},
        {"no server", [](auto& s) { s.Stop(); }},
        {"not JSON", [](auto& s) { s.SetUpdateAnswer("\"}not json"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_Data.Path());
        fs::create_directories(m_Data.Path());
        c.script(m_Server);
        RunStart();
        ASSERT_TRUE(m_Drive.Get());
        EXPECT_TRUE(m_Drive->LoginRequested());
        EXPECT_EQ(WelcomeText(), "welcome, version 1.0");
        m_Server.ClearFaults();
    }
}

TEST_F(StartupTest, ABadPackagedArchiveWritesNothingOutsideResAndStartUpGoesOn) {
    struct Case {
        const char* what;
        std::vector<platform::zip::ZipInput> entries;
        const char* password;
    };
    const std::vector<std::uint8_t> bytes{'x', 'y'};
    // In the first case good entries stand before and after the one that climbs out, so unpacking
    // up to it, or skipping it, would leave json behind. In the second, one step down and three up
    // end two levels above the folder: from Res that is the parent of m_Data.
    const Case cases[] = {
        {"../ entry", {{"json", bytes}, {"../evil.txt", bytes}, {"after", bytes}}, kPassword},
        {"deep ../ entry", {{"a/../../../evil.txt", bytes}}, kPassword},
        {"wrong password", {{"json", bytes}}, "000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_Data.Path());
        fs::create_directories(m_Data.Path());
        std::string error;
        ASSERT_TRUE(platform::zip::WriteZip((m_Packaged.Path() / "Assetbundle.zip").string(), c.entries,
                                            c.password, &error))
            << error;
        engine::LogCapture log;
        const std::vector<Seen> seen = RunStart();
        ASSERT_TRUE(m_Drive.Get());
        EXPECT_TRUE(m_Drive->LoginRequested());
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "the packaged assets cannot be unpacked"));
        EXPECT_NE(seen.back().text.find("解压失败"), std::string::npos) << seen.back().text;
        EXPECT_FALSE(log.Contains(kPassword)) << "the password is never logged";
        // Where the climbing names would land: ../evil.txt unpacked in Res gives m_Data/evil.txt,
        // and the deep one gives a file beside m_Data. Download is checked for an unpacking that
        // happens in a folder below it.
        EXPECT_FALSE(fs::exists(m_Data.Path() / "evil.txt"));
        EXPECT_FALSE(fs::exists(m_Data.Path() / "Download/evil.txt"));
        EXPECT_FALSE(fs::exists(m_Data.Path().parent_path() / "evil.txt"));
        EXPECT_FALSE(fs::exists(m_Data.Path() / "Res/json")) << "nothing is installed from a failed archive";
        EXPECT_EQ(StorageData::GetInstance().IsFirstOpen(), 0) << "the next start unpacks again";
    }
}

// Steps its own loop instead of RunStart, since no screen frames are needed. It is a first start,
// so the text loaded at the end is that of the packaged 1.0.
TEST_F(StartupTest, TheStartedClientsPumpTimersAndLoaderRun) {
    ResetStart();
    const StartObjects objects = PlaceStartObjects();
    m_Drive = engine::Ref<Drive>(objects.drive->GetComponent<Drive>());
    for (int i = 0; i < 3000 && !m_Drive->LoginRequested(); ++i) {
        m_Engine->Tick(1.0f / 30.0f);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(m_Drive->LoginRequested());
    // A scene load keeps the survivors.
    engine::SceneManager::LoadScene("Elsewhere");
    EXPECT_TRUE(engine::GameObject::Find("MessageCenter"));
    EXPECT_TRUE(engine::GameObject::Find("SoundPlay"));
    ASSERT_TRUE(engine::GameObject::Find("Drive"));

    // The pump delivers a lobby result and advances the global timers.
    bool delivered = false, fired = false;
    UserHelper::GetInstance().OnMessageUpdate.Raise(
        RoundRobinData(std::any(7), [&](std::any value) { delivered = std::any_cast<int>(value) == 7; }));
    // 0.1 s is due after three or four steps of 1/30 s; the ten steps below leave room.
    GlobalManager::TimerOne().Add(0.1f, [&] { fired = true; });
    for (int i = 0; i < 10; ++i)
        m_Engine->Tick(1.0f / 30.0f);
    EXPECT_TRUE(delivered);
    EXPECT_TRUE(fired);

    // The loader loads a text of a bundle and lets the bundle go a second after its release.
    std::string text;
    LoadManager::LoadResourceAutoRelease<engine::TextAsset>(
        "Text/Welcome.txt",
        std::function<void(std::shared_ptr<engine::TextAsset>)>(
            [&](std::shared_ptr<engine::TextAsset> asset) { text = asset ? asset->Text() : ""; }));
    for (int i = 0; i < 10 && text.empty(); ++i)
        m_Engine->Tick(1.0f / 30.0f);
    EXPECT_EQ(text, "welcome, version 1.0");
    AssetBundleInfo* bundle = ResourceManager::GetAssetBundleInfo("text");
    EXPECT_TRUE(bundle->ab);
    // 40 steps of 1/30 s are 1.33 s, just past the one second for which a released bundle stays
    // open.
    for (int i = 0; i < 40; ++i)
        m_Engine->Tick(1.0f / 30.0f);
    EXPECT_FALSE(bundle->ab) << "closed 1 s after the last reference";
}

TEST_F(StartupTest, WakingAddsTheLoaderTheBridgeAndTheLogMirrorOnlyWhenAskedFor) {
    for (bool mirror : {false, true}) {
        ResetStart();
        // The flag has to be set before AddComponent, because the component wakes inside that call
        // and no tick follows before the checks. It is cleared right after, so the true of the
        // second round does not reach other tests.
        GlobalData::OutLog = mirror;
        engine::GameObject* drive = engine::GameObject::Create("Drive");
        drive->AddComponent<Drive>();
        GlobalData::OutLog = false;
        EXPECT_TRUE(drive->GetComponent<LoadAssetBundles>());
        EXPECT_EQ(LoadManager::LoadAsset(), drive->GetComponent<LoadAssetBundles>());
        EXPECT_TRUE(drive->GetComponent<PlatformUtils>());
        EXPECT_EQ(drive->GetComponent<OutLog>() != nullptr, mirror);
        EXPECT_EQ(engine::Application::TargetFrameRate(), 30);
        EXPECT_EQ(engine::Application::SleepTimeout(), -1);
    }
}
