// The shared helpers and debug aids: time stamp, icon paths, the wide-screen scale, the log mirror,
// the timer component of test scenes, and the screenshots through the renderer's capture (the
// share picture, the screenshot component and the screenshot routine).
#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Capture.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "platform/stats/Statistics.h"

#include "AssetLoaderFixture.h"
#include "foundation/EditController.h"
#include "foundation/FileUtils.h"
#include "foundation/GlobalData.h"
#include "foundation/NormalEvent.h"
#include "foundation/OutLog.h"
#include "foundation/ScreenShot.h"
#include "foundation/ScreenUtils.h"
#include "foundation/StatsManager.h"
#include "foundation/Utils.h"
#include "ui/UIType.h"

namespace {

// The file is opened in binary so line ends arrive unchanged. A file that cannot be opened reads
// as empty text, which is why tests for absence ask the file system instead.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stamp is bracketed by two readings of the system clock, so no tolerance is needed. A stamp
// in seconds or from another epoch would fall outside.
TEST(Utils, TimeStampIsMillisecondsSinceTheEpoch) {
    using namespace std::chrono;
    const auto before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const std::int64_t stamp = Utils::GetTimeStamp();
    const auto after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
}

TEST(FileUtils, ItemIconsByKindAndId) {
    // The lookups are passed in a fixed order: the first serves kind 6, the second kind 7, the
    // third kind 9. Each knows one id, so any other id exercises the path for a missing row.
    FileUtils::SetRowNames({[](std::int32_t id) -> std::optional<std::string> {
                                if (id == 613)
                                    return "blue_cat";
                                return std::nullopt;
                            },
                            [](std::int32_t id) -> std::optional<std::string> {
                                if (id == 701)
                                    return "gun_a";
                                return std::nullopt;
                            },
                            [](std::int32_t id) -> std::optional<std::string> {
                                if (id == 901)
                                    return "piece_1";
                                return std::nullopt;
                            }});
    struct Case {
        std::int32_t type;
        std::int32_t id;
        std::optional<std::string> path;
    };
    // An empty path and no path are different results: id 0 of kinds 5, 6 and 7 gives an empty
    // path, while an unknown id or unsupported kind gives none. Kind 5 puts the id itself in the
    // name, and kind 8 maps 730 to 732 without a lookup.
    const std::vector<Case> cases = {
        {1, 1, "Textures/ui/mall/gold.png"},
        {2, 2, "Textures/ui/mall/diamond.png"},
        {5, 0, ""},
        {5, 12, "Textures/ui/skillprop/12.png"},
        {6, 0, ""},
        {6, 613, "Textures/ui/hero_skin/blue_cat.png"},
        {6, 614, std::nullopt},
        {7, 0, ""},
        {7, 701, "Textures/ui/weapon/gun_a.png"},
        {8, 730, "Textures/ui/common/axe/Iron_axe_0.png"},
        {8, 731, "Textures/ui/common/axe/Silver_axe_0.png"},
        {8, 732, "Textures/ui/common/axe/Golden_axe_0.png"},
        {8, 733, std::nullopt},
        {9, 901, "Textures/ui/debris/piece_1.png"},
        {3, 1, std::nullopt},
        {4, 1, std::nullopt},
        {10, 1, std::nullopt},
        {11, 1, std::nullopt},
        {12, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.id));
        EXPECT_EQ(FileUtils::GetItemTexturePath(c.type, c.id), c.path);
    }
    // The lookups are shared state, so clearing them also keeps these rows out of later tests. Id
    // 613, found above, now gives no path.
    FileUtils::SetRowNames({});
    EXPECT_EQ(FileUtils::GetItemTexturePath(6, 613), std::nullopt) << "no lookups installed";
}

TEST(FileUtils, OtherPictures) {
    // The number is padded to two digits, so 3 becomes "03".
    EXPECT_EQ(FileUtils::GetHeadTexPath(3), "Textures/ui/avatar/portrait_03.png");
    // The index selects a name from DanImageArray. Index 12 has no picture and gives no path.
    EXPECT_EQ(FileUtils::GetDanSmallTexPath(0),
              "Textures/ui/common/small_dan/" + std::string(GlobalData::DanImageArray[0]) + ".png");
    EXPECT_EQ(FileUtils::GetDanSmallTexPath(12), std::nullopt);
    EXPECT_EQ(FileUtils::GetSexTexPath(true), "Textures/ui/common/common/boy.png");
    EXPECT_EQ(FileUtils::GetSexTexPath(false), "Textures/ui/common/common/girl.png");
    EXPECT_EQ(FileUtils::GetRankImage(1), "Textures/ui/common/common/gold.png");
    EXPECT_EQ(FileUtils::GetRankImage(2), "Textures/ui/common/common/silver.png");
    EXPECT_EQ(FileUtils::GetRankImage(3), "Textures/ui/common/common/copper.png");
    // Ranks 1 to 3 have a medal picture, and rank 4 has none.
    EXPECT_EQ(FileUtils::GetRankImage(4), std::nullopt);
    EXPECT_EQ(FileUtils::AbilityPathDic.at(6), "Textures/ui/gaming/attribute_defense.png");
    EXPECT_EQ(FileUtils::AbilityPathDic.size(), 6u);
    EXPECT_EQ(FileUtils::ConsistResourcePath("scene/map1.unity"),
              engine::Application::DataPath() + "/Resources/scene/map1.unity");
}

// These tests change the screen size and the GlobalData flags, which outlive a single test.
// TearDown puts them back before the base fixture takes down its own part, so a failed test cannot
// leave logging switched on for the next.
class DebugAidsTest : public AssetLoaderFixture {
protected:
    void TearDown() override {
        engine::Screen::ResetForTests();
        GlobalData::OutLog = false;
        GlobalData::OutLogScreen = false;
        AssetLoaderFixture::TearDown();
    }
};

TEST_F(DebugAidsTest, SetScaleSquashesScreensFromTwoToThreeTimesAsWideAsHigh) {
    struct Case {
        int width;
        int height;
        float y;
    };
    // The ratios are about 1.78, about 2.17, exactly 3 and exactly 2. The squash to 0.87 therefore
    // includes a ratio of 2 and excludes 3.
    for (const Case& c :
         {Case{1920, 1080, 1.0f}, Case{2340, 1080, 0.87f}, Case{3240, 1080, 1.0f}, Case{2160, 1080, 0.87f}}) {
        engine::Screen::SetSize(c.width, c.height);
        engine::Transform& t = engine::GameObject::Create("Shop")->GetTransform();
        // The capture starts before SetScale so that it sees the size line. It is made anew in
        // each pass, so a line from an earlier size cannot satisfy the check.
        engine::LogCapture log;
        ScreenUtils::SetScale(t);
        EXPECT_EQ(t.LocalScale().x, 1.0f);
        EXPECT_EQ(t.LocalScale().y, c.y) << c.width;
        EXPECT_EQ(t.LocalScale().z, 1.0f);
        EXPECT_TRUE(
            log.Contains(fmt::format("============width:{},height:{}=============", c.width, c.height)));
    }
}

TEST_F(DebugAidsTest, TheLogMirrorWritesEveryLineRedactedAndKeepsTheLastForTheScreen) {
    const auto file = m_Data.Path() / "outLog.txt";
    // A file left by an earlier run must not be appended to, so the mirror has to remove it when
    // it starts.
    testsupport::WriteFile(file, "an old run\n");
    engine::GameObject::Create("Drive")->AddComponent<OutLog>();
    Frames(1);
    EXPECT_FALSE(std::filesystem::exists(file)) << "deleted when the mirror starts";
    engine::Log::Info("login accesstoken=abc123&pf=qq");
    engine::Log::Error(R"(body {"paytoken": "p-42", "uid": 7})");
    Frames(1);
    EXPECT_FALSE(std::filesystem::exists(file)) << "written only while GlobalData::OutLog is set";
    // The two lines above were logged while the flag was off. They are held back and reach the
    // file on the first frame after it is set.
    GlobalData::OutLog = true;
    Frames(1);
    const std::string text = ReadFile(file);
    // Masking ends at the "&", so the next parameter survives. In the JSON line the quotes stay
    // and the value between them is replaced.
    EXPECT_NE(text.find("login accesstoken=***&pf=qq\n"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(body {"paytoken": "***", "uid": 7})"), std::string::npos) << text;
    EXPECT_EQ(text.find("abc123"), std::string::npos);
    EXPECT_EQ(text.find("p-42"), std::string::npos);

    for (int i = 0; i < 30; ++i) {
        engine::Log::Info("line " + std::to_string(i));
    }
    // No frame runs after the loop, so the kept lines are updated as each message is logged.
    const auto lines = OutLog::Lines();
    ASSERT_EQ(lines.size(), OutLog::kScreenLines);
    EXPECT_EQ(lines.back(), "line 29");
    EXPECT_EQ(lines.front(), "line 4");
}

// The texts of the screen list's lines, top to bottom, and whether each is a button.
std::vector<std::pair<std::string, bool>> ScreenLines(engine::GameObject& screen) {
    std::vector<std::pair<std::string, bool>> lines;
    engine::Transform* list = screen.GetTransform().Find("Lines");
    if (!list)
        return lines;
    for (std::size_t i = 0; i < list->ChildCount(); ++i) {
        engine::GameObject& line = list->GetChild(i)->GetGameObject();
        const bool button = line.GetComponent<engine::Button>() != nullptr;
        // A button keeps its text on a child named "Text", while a plain label carries the text
        // component itself.
        engine::GameObject& label = button ? line.GetTransform().Find("Text")->GetGameObject() : line;
        lines.emplace_back(label.GetComponent<engine::Text>()->GetText(), button);
    }
    return lines;
}

TEST_F(DebugAidsTest, TheScreenListShowsTheKeptLinesAsLabelsOrButtonsAndAStackTraceOnPress) {
    auto* mirror = engine::GameObject::Create("Drive")->AddComponent<OutLog>();
    Frames(1);
    // The overlay is built on demand, so ScreenList returns null until the flag has been set and a
    // frame has run.
    EXPECT_EQ(mirror->ScreenList(), nullptr) << "nothing is shown while OutLogScreen is not set";
    GlobalData::OutLogScreen = true;
    GlobalData::OutLog = true;
    engine::Log::Info("first <b>line</b>");
    engine::Log::Warning("second");
    Frames(1);
    engine::GameObject* screen = mirror->ScreenList();
    ASSERT_NE(screen, nullptr);
    engine::Transform* toggle = screen->GetTransform().Find("Switch");
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(engine::GetRectTransform(toggle->GetGameObject())->SizeDelta(), (engine::Vector2{200, 30}));
    EXPECT_EQ(toggle->Find("Text")->GetGameObject().GetComponent<engine::Text>()->GetText(),
              "打印成按钮，点击查看堆栈");

    const auto labels = ScreenLines(*screen);
    ASSERT_EQ(labels.size(), OutLog::Lines().size());
    // Other messages may have been kept before these two, so the position is searched for and not
    // assumed to be zero. The tags must come through as plain characters.
    const auto first =
        std::find(labels.begin(), labels.end(), std::pair<std::string, bool>{"first <b>line</b>", false});
    ASSERT_NE(first, labels.end()) << "shown as written, as a label";
    ASSERT_NE(first + 1, labels.end());
    EXPECT_EQ(*(first + 1), (std::pair<std::string, bool>{"second", false}));
    // This is the index of "second". It is reused below for the buttons and the stack traces,
    // which relies on all three lists having the same order and on no line being dropped in
    // between.
    const std::size_t at = static_cast<std::size_t>(first - labels.begin()) + 1;

    // The press flips IsButton, and the lines are shown as buttons after the next frame.
    toggle->GetGameObject().GetComponent<engine::Button>()->onClick.Invoke();
    Frames(1);
    EXPECT_TRUE(mirror->IsButton);
    const auto buttons = ScreenLines(*screen);
    ASSERT_GT(buttons.size(), at);
    EXPECT_EQ(buttons[at], (std::pair<std::string, bool>{"second", true}));
    EXPECT_EQ(screen->GetTransform().Find("Detail"), nullptr) << "no stack trace before a press";

    // Pressing a line's button is what creates the "Detail" object, which the check above found
    // absent.
    screen->GetTransform()
        .Find("Lines")
        ->GetChild(at)
        ->GetGameObject()
        .GetComponent<engine::Button>()
        ->onClick.Invoke();
    Frames(1);
    // StackTraces runs parallel to Lines, so the index of a line also finds its trace.
    const std::string trace = OutLog::StackTraces()[at];
    EXPECT_FALSE(trace.empty());
    engine::Transform* detail = screen->GetTransform().Find("Detail");
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->GetGameObject().GetComponent<engine::Text>()->GetText(), trace);
    EXPECT_NE(ReadFile(m_Data.Path() / "outLog.txt").find("second\n" + trace + "\n"), std::string::npos)
        << "the file has each line followed by its stack trace";

    // Clearing the flag deactivates the overlay and does not destroy it, so the pointer taken
    // earlier is still valid here.
    GlobalData::OutLogScreen = false;
    Frames(1);
    EXPECT_FALSE(screen->ActiveSelf()) << "hidden while OutLogScreen is not set";
    // A Ref turns false once its object is destroyed, whereas the raw pointer would dangle and
    // could not be tested.
    const engine::Ref<engine::GameObject> held(screen);
    engine::Object::Destroy(&mirror->GetGameObject());
    Frames(1);
    EXPECT_FALSE(held) << "the overlay goes with the mirror";
}

TEST(OutLogRedaction, SecretsAreMaskedAndOtherTextKept) {
    struct Case {
        const char* line;
        const char* redacted;
    };
    // Key names match in any letter case, with "=" or ":" and optional spaces before the value.
    // Quotes stay, and an unquoted value ends at "&" or a space. "monkey=3 tokens" is unchanged,
    // so merely ending in "key" does not make a name secret.
    const std::vector<Case> cases = {
        {"accesstoken=abc", "accesstoken=***"},         {"PayToken: xyz end", "PayToken: *** end"},
        {"password = 'hunter2'", "password = '***'"},   {"pfkey=k1&uid=3", "pfkey=***&uid=3"},
        {"monkey=3 tokens", "monkey=3 tokens"},         {"receipt:\"MIIx\"", "receipt:\"***\""},
        {"nothing secret here", "nothing secret here"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OutLog::RedactSecrets(c.line), c.redacted) << c.line;
    }
}

TEST_F(DebugAidsTest, EditControllerAdvancesTheGlobalTimersByTheRoundedFrameTime) {
    // The interval timer is global. Clearing it removes timers of other tests and sets its
    // AliveTime to zero, which the check for 99 below depends on.
    GlobalManager::TimerInterval().Clear();
    int fired = 0;
    GlobalManager::TimerInterval().Add(0.05f, 0.05f, [&] { ++fired; });
    engine::GameObject::Create("Edit")->AddComponent<EditController>();
    const std::int64_t before = GlobalManager::TimerOne().AliveTime;
    Frames(3);  // 1/30 s each: 33 ms
    // Each frame of 33.3 ms is rounded to 33 before it is added, so three frames make 99 and not
    // 100.
    EXPECT_EQ(GlobalManager::TimerOne().AliveTime - before, 99);
    EXPECT_EQ(GlobalManager::TimerInterval().AliveTime, 99);
    // The interval is 50 ms. The clock passes 33, 66 and 99, so the timer fires on the second
    // frame and its next turn has not come by the third.
    EXPECT_EQ(fired, 1);
    // The callback holds a reference to the local counter, so it must be removed before the test
    // returns.
    GlobalManager::TimerInterval().Clear();
}

TEST_F(DebugAidsTest, StatsManagerReportsPauseResumeAndQuitToTheStatistics) {
    platform::stats::Statistics::Start("key", "desktop");
    engine::GameObject* host = engine::GameObject::Create("Stats");
    host->AddComponent<StatsManager>();
    // The component moves its object to the scene that survives scene loads, so the reports
    // continue across a scene change.
    EXPECT_EQ(&host->GetScene(), &engine::SceneManager::DontDestroyOnLoadScene());
    m_Engine->SetPaused(true);
    m_Engine->SetPaused(false);
    // Quit is reported during Shutdown, so the file is read after it. The expected text also fixes
    // the order and one line per event.
    m_Engine->Shutdown();
    EXPECT_EQ(ReadFile(m_Data.Path() / "statistics.txt"), "pause\nresume\nquit\n");
    // The statistics are static and outlive the engine of this test, so they are put back by hand.
    platform::stats::Statistics::SetRecordFile("");
    platform::stats::Statistics::Reset();
}

// A known scene: a blue background and a red 40 x 40 square in the middle of a 200 x 100 screen.
class CaptureAidsTest : public DebugAidsTest {
protected:
    // A half height of 5 shows 10 units over 100 pixels, or 10 pixels per unit. The sprite is 4
    // pixels wide at 1 pixel per unit, so it covers 4 units or 40 pixels: x from 80 to 120 and y
    // from 30 to 70.
    engine::Camera* BuildScene() {
        engine::Screen::SetSize(200, 100);
        auto* object = engine::GameObject::Create("SceneCamera");
        // The square stays at the origin, so the camera is moved back to have it in front.
        object->GetTransform().SetPosition({0, 0, -10});
        auto* camera = object->AddComponent<engine::Camera>();
        camera->SetOrthographicSize(5.0f);
        camera->SetBackgroundColor({0.2f, 0.4f, 0.6f, 1.0f});
        // Four bytes per pixel, all 255, make opaque white. Clearing the second and third byte of
        // each pixel leaves opaque red.
        std::vector<std::uint8_t> red(4 * 4 * 4, 255);
        for (std::size_t i = 0; i < red.size(); i += 4) {
            red[i + 1] = red[i + 2] = 0;
        }
        auto* sprite = engine::GameObject::Create("Red")->AddComponent<engine::SpriteRenderer>();
        sprite->SetSprite(std::make_shared<engine::Sprite>("red", 4, 4, red));
        sprite->SetPixelsPerUnit(1.0f);
        return camera;
    }
    static void ExpectScene(const engine::RgbPicture& picture, int width, int height) {
        // The size is asserted before pixels are read. A failed assertion leaves this helper
        // alone, and the calling test goes on.
        ASSERT_EQ(picture.width, width);
        ASSERT_EQ(picture.height, height);
        // The background 0.2, 0.4, 0.6 times 255 gives 51, 102, 153.
        EXPECT_EQ(picture.At(2, 2), (engine::Rgb{51, 102, 153})) << "background";
        EXPECT_EQ(picture.At(100, 50), (engine::Rgb{255, 0, 0})) << "the square";
        // The square begins at x = 80, so 75 is just outside. A sprite drawn too large would cover
        // this point while still passing the centre check.
        EXPECT_EQ(picture.At(75, 50), (engine::Rgb{51, 102, 153})) << "left of the square";
    }
};

TEST_F(CaptureAidsTest, CaptureWritesTheShareScreenshotAndOpensTheShareScreen) {
    // The picture has to be in the content folder before Bundle packs that folder.
    testsupport::WritePng(m_Content.Path() / "Textures/ui/common/qr/qr.png", 2, 2, 0, 0, 0);
    testsupport::Bundle(m_Content.Path(), Res(), R"({"folders": ["Textures/ui/common/qr"]})");
    engine::Camera* camera = BuildScene();
    std::vector<UIType> opened;
    const EventListener<UIType, std::any> listener(
        &opened, 1, [&opened](UIType type, std::any) { opened.push_back(type); });
    EventsDispatcher::AddEventListener(NormalEvent::ShowUI, listener);
    engine::LogCapture log;
    Utils::Capture(camera, nullptr, {0, 0, 200, 100});
    const auto file = m_Data.Path() / "screenshot.png";
    // The event may arrive some frames after the call, so frames are run until it does. The
    // picture is read after that.
    ASSERT_TRUE(FramesUntil([&] { return !opened.empty(); }));
    // The listener writes to a local vector, so it must be removed before the test ends. The same
    // listener object is used to add and to remove.
    EventsDispatcher::RemoveEventListener(NormalEvent::ShowUI, listener);
    EXPECT_EQ(opened, std::vector<UIType>{UIType::share});
    EXPECT_TRUE(log.Contains(file.string()));
    std::string error;
    const auto picture = engine::LoadPng(file.string(), &error);
    ASSERT_TRUE(picture) << error;
    ExpectScene(*picture, 200, 100);

    // A rectangle off the screen: logged, nothing opened.
    opened.clear();
    EventsDispatcher::AddEventListener(NormalEvent::ShowUI, listener);
    // The rectangle runs from x = 150 to 250 on a screen 200 wide, so part of it lies outside and
    // the capture is refused as a whole.
    Utils::Capture(camera, nullptr, {150, 0, 100, 100});
    // The extra frames give a late event time to arrive before the list is checked for being
    // empty.
    Frames(5);
    EventsDispatcher::RemoveEventListener(NormalEvent::ShowUI, listener);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "screenshot failed"));
}

TEST_F(CaptureAidsTest, ScreenShotCapturesTheScreenOnceWhenItStarts) {
    BuildScene();
    // The component saves test.png under the data path, so that path is pointed at the temporary
    // folder before the component is created.
    engine::Application::SetDataPath(m_Content.Path().string());
    engine::GameObject::Create("Shot")->AddComponent<ScreenShot>();
    Frames(1);
    std::string error;
    const auto picture = engine::LoadPng((m_Content.Path() / "test.png").string(), &error);
    ASSERT_TRUE(picture) << error;
    ExpectScene(*picture, 200, 100);
}

// An empty component that exists to give the routine an owner to run on.
struct RoutineHost : engine::Component {};

TEST_F(CaptureAidsTest, ScreenshotEnumeratorCapturesAtOnceAndEndsASecondLater) {
    BuildScene();
    engine::LogCapture log;
    auto* host = engine::GameObject::Create("Shots")->AddComponent<RoutineHost>();
    // The routine runs up to its first wait inside StartRoutine, so the log line and the picture
    // are checked before any frame has passed.
    const engine::RoutineId routine = host->StartRoutine(Utils::ScreenshotEnumerator());
    const auto file = m_Data.Path() / "screenshot.png";
    EXPECT_TRUE(log.Contains(file.string()));
    std::string error;
    const auto picture = engine::LoadPng(file.string(), &error);
    ASSERT_TRUE(picture) << error;
    ExpectScene(*picture, 200, 100);
    Frames(29);  // 29 / 30 s
    EXPECT_TRUE(host->IsRoutineRunning(routine)) << "still waiting out its second";
    // The 30th frame brings the time to about one second, and the 31st passes it clearly, so
    // rounding in the summed frame times does not matter.
    Frames(2);
    EXPECT_FALSE(host->IsRoutineRunning(routine));

    // A persistent folder that is not there: the failed save is logged and the wait still runs.
    engine::Application::SetPersistentDataPath((m_Data.Path() / "missing").string());
    const engine::RoutineId second = host->StartRoutine(Utils::ScreenshotEnumerator());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "screenshot failed"));
    // The failed save must not end the routine early, as a caller waiting on it counts on the same
    // delay in both cases.
    EXPECT_TRUE(host->IsRoutineRunning(second));
}

}  // namespace
