// The battle's screens in a real window on a virtual X display: a battle scene with four actors and
// their info panels under the heads-up display (rank list, mini-map, clock, delay, experience bar,
// controls, a kill notice), then the free-mode result panel, the final placing screen, the tier
// screen and the result list over it. Each is saved as tests/battle/display/<name>.png in the build
// folder so a person can look at it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/SpriteDecoder.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Screen.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Capture.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderDevice.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/UIOverlay.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRegistration.h"
#include "platform/dispatch/MainThreadDispatcher.h"

#include "ActorTestSupport.h"
#include "battle/EntityActor.h"
#include "battle/FastResultController.h"
#include "battle/FightManager.h"
#include "battle/SceneData.h"
#include "battle/SyncData.h"
#include "battle/TimeUpScreens.h"
#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/FightEvent.h"
#include "foundation/GlobalManager.h"
#include "foundation/NormalEvent.h"
#include "net/protocol/UdpSprotoType.h"
#include "support/VirtualDisplay.h"
#include "ui/ScreenServices.h"
#include "ui/UIManager.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector instead of an error, because the stream
// iterator is at its end from the start. The picture loader below uses that to try its second
// folder.
std::vector<std::uint8_t> Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The templates from the content's bundles (the screens' bundles opened beside the actors'), the
// pictures from the placeholder art (or assets/), as the packaged client has them.
class ScreenContentLoader final : public ILoadAsset {
public:
    // Handles whatever is not a screen picture: the templates, and assets of another kind or under
    // another path.
    BundleLoader Bundles;
    // Builds the content's bundles once more and opens the screens' ones; false (and why) on failure.
    bool OpenScreenBundles(std::string* why) {
        // Builds into this loader's own temporary folder, from which the four screen bundles are
        // then opened.
        const auto built = bundler::BuildBundles(CLIENT_ASSETS_DIR, m_Folder.Path().string());
        if (!built.ok) {
            *why = built.errors.empty() ? "the bundler failed" : built.errors.front();
            // Returning here leaves the reason in why, and the test prints it with its failed
            // assertion.
            return false;
        }
        for (const char* name :
             {"prefabs/ui/fightui", "prefabs/ui/common", "atlas/common", "textures/ui/period_of"}) {
            auto bundle = engine::AssetBundle::LoadFromFile((m_Folder.Path() / name).string(), why);
            if (!bundle)
                return false;
            // Keeps a reference to each opened bundle for as long as the loader lives.
            m_Open.push_back(bundle);
        }
        return true;
    }
    void LoadInstance(const std::string& filename, InstanceAction action) override {
        Bundles.LoadInstance(filename, std::move(action));
    }
    // Drops the progress callback, so a caller that passes one gets the finished instance but no
    // progress reports.
    void LoadInstance(const std::string& filename, InstanceAction action, ProgressAction) override {
        LoadInstance(filename, std::move(action));
    }
    void LoadAssetProgress(const std::string& filename, std::optional<engine::AssetKind> kind,
                           AssetAction action, ProgressAction progress) override {
        // rfind with start position 0 matches only at the beginning, so this is a prefix test. A
        // sprite under Textures/ui/ is read from a PNG file; the rest goes to the bundles.
        if (kind == engine::AssetKind::Sprite && filename.rfind("Textures/ui/", 0) == 0) {
            // Cuts the nine characters of "Textures/", so "Textures/ui/a.png" is looked up as
            // "ui/a.png" in the art folder. The assets folder, tried next, uses the whole name.
            std::vector<std::uint8_t> png = Bytes(fs::path(CLIENT_ART_DIR) / filename.substr(9));
            if (png.empty())
                png = Bytes(fs::path(CLIENT_ASSETS_DIR) / filename);
            // The callback runs before this method returns, and it receives null when neither
            // folder has the picture. The progress callback is not called on this path.
            if (action)
                action(png.empty() ? nullptr : engine::DecodePngSprite(filename, png, nullptr));
            return;
        }
        Bundles.LoadAssetProgress(filename, kind, std::move(action), std::move(progress));
    }
    // Loads no scene and reports completion at once; the test builds its own camera and floor.
    void LoadScene(const std::string&, std::function<void()> action, ProgressAction) override {
        if (action)
            action();
    }
    // Does nothing, so a screen that gives up an asset does not close the bundles held in m_Open.
    void ReleaseRef(const std::string&, bool) override {}

private:
    testsupport::TempDir m_Folder{"hud-bundles-"};
    std::vector<std::shared_ptr<engine::AssetBundle>> m_Open;
};

// A single opaque pixel is enough, because Block stretches it to the wanted size.
std::shared_ptr<engine::Sprite> Solid(int r, int g, int b) {
    std::vector<std::uint8_t> rgba = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                      static_cast<std::uint8_t>(b), 255};
    return std::make_shared<engine::Sprite>("solid", 1, 1, std::move(rgba));
}

// With one pixel per unit the one-pixel sprite covers one world unit, so the scale w by h is also
// its size in the world. The collider sits on the same object and is scaled with it, which lets
// actors stand on what is drawn.
void Block(const char* name, const char* layer, float x, float y, float w, float h,
           std::shared_ptr<engine::Sprite> p) {
    engine::GameObject* o = engine::GameObject::Create(name);
    o->SetLayer(engine::Layers::NameToLayer(layer));
    o->GetTransform().SetPosition({x, y, 1.0f});
    o->GetTransform().SetLocalScale({w, h, 1.0f});
    auto* sprite = o->AddComponent<engine::SpriteRenderer>();
    sprite->SetSprite(std::move(p));
    sprite->SetPixelsPerUnit(1.0f);
    o->AddComponent<engine::BoxCollider2D>();
}

// Builds the entry that a join message carries for one player. Positions travel in hundredths, so
// x -3.5 is sent as -350 and the fixed y of 50 puts everyone half a unit above height 0.
std::shared_ptr<UdpSprotoType::UserStatus> Joiner(std::int64_t uid, const char* name, std::int32_t skin,
                                                  std::int32_t weapon, float x) {
    auto status = std::make_shared<UdpSprotoType::UserStatus>();
    status->SetUid(uid);
    status->SetName(name);
    status->SetSkin(skin);
    status->SetWeapon(weapon);
    status->SetX(static_cast<std::int64_t>(x * 100));
    status->SetY(50);
    return status;
}

// One line of the result list. The score travels in the resource field, and the extra mvp coins
// are 0 unless given.
std::shared_ptr<UdpSprotoType::Roommate> Mate(std::int64_t uid, std::int64_t score, std::int64_t kills,
                                              std::int64_t coin, std::int64_t mvp = 0) {
    auto mate = std::make_shared<UdpSprotoType::Roommate>();
    mate->SetUid(uid);
    mate->SetResource(score);
    mate->SetKillnum(kills);
    mate->SetRankingcoin(coin);
    mate->SetMvpcoin(mvp);
    return mate;
}

// One long test, because each screen opens from the state the one before left: the heads-up
// display, the free-mode result, then the time-up chain, whose later screens are reached by
// clicking the earlier ones.
TEST(HudDisplay, TheBattleScreensAreDrawnInAWindowAndSaved) {
    testsupport::VirtualDisplay display;
    // A machine without a virtual display skips the test instead of failing it. The environment
    // variables below are set only after this, and before the window is opened.
    if (display.Display().empty())
        GTEST_SKIP() << "no virtual display: " << display.Error();
    ::setenv("DISPLAY", display.Display().c_str(), 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    PrepareActorContent();
    std::string error;
    // Declared before the engine, which keeps a pointer to it, so that it is destroyed after the
    // engine.
    platform::MainThreadDispatcher dispatcher;
    engine::Engine world(&dispatcher);
    // Component types and screen services are installed before any template is loaded, since the
    // templates are built from them. InstallUI has its counterpart at the end of the test.
    engine::RegisterUIComponents();
    InstallActorTypes();
    InstallScreenServices();
    engine::InstallUI();
    engine::Screen::SetSize(1280, 720);
    ScreenContentLoader loader;
    ASSERT_TRUE(loader.OpenScreenBundles(&error)) << error;
    // Hands over the address of a local object, which is why the test clears it again before
    // returning.
    LoadManager::SetLoadAsset(&loader);
    engine::Canvas::CreateRootCanvas("Canvas", {1280.0f, 720.0f}, 0.0f);
    UIManager& ui = UIManager::GetInstance();
    // Takes busy notices down one by one until none is counted, so that no notice lies over the
    // pictures.
    while (ui.BusyCount() > 0)
        ui.ShowBusyingUI(false);
    UserData::GetInstance().SetUid(99);  // the joins below make every actor, the player's too
    UserData::GetInstance().SetName(std::string("阿黄"));

    engine::WindowOptions options;
    options.title = "battle screens";
    options.width = 1280;
    options.height = 720;
    auto device = engine::SdlRenderDevice::OpenWindow(options, &error);
    ASSERT_TRUE(device) << error;
    // Takes over the window and refers to the engine. Being declared later, it is destroyed before
    // the engine it draws.
    engine::RenderSystem render(world, std::move(device));

    engine::GameObject* eye = engine::GameObject::Create("SceneCamera");
    eye->GetTransform().SetPosition({0.0f, 2.6f, -10.0f});
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->SetOrthographicSize(4.0f);
    camera->SetBackgroundColor({0.55f, 0.78f, 0.95f, 1.0f});
    Block("floor", "Ground", 0.0f, -0.5f, 40.0f, 1.0f, Solid(96, 160, 72));
    // The bounds are 40 units wide, the same as the floor, and leave room above and below it.
    SceneData::GetInstance().MinPos = {-20, -2, 0};
    SceneData::GetInstance().MaxPos = {20, 12, 0};

    FightManager& fight = FightManager::GetInstance();
    fight.GameType = ::GameType::TimeMode;
    fight.InitGameFight();
    platform::sproto::RecordList<UdpSprotoType::UserStatus> room{
        Joiner(11, "阿黄", 613, 701, -3.5f), Joiner(12, "小蓝", 615, 702, -0.8f),
        Joiner(13, "铁皮人", 616, 711, 2.0f), Joiner(14, "青蛙仔", 630, 721, 4.6f)};
    fight.PreLoadUITexture(nullptr);  // the ability icons
    fight.UpdateEnter(room);
    FightData& data = *fight.FightInfo();
    UserData::GetInstance().SetUid(11);
    // Relies on the entries keeping the order of joining: uid 11 joined first, so the front entry
    // is the player's actor.
    data.UserEntity = data.ActorEntityDic().Entries().front().second;
    // Set by hand, because the actor was made while UserData still held uid 99 and so did not
    // count as the player's own.
    data.UserEntity->IsUser = true;
    // One score for each actor in joining order. They are assigned as experience, so a high one
    // can also raise the level by one.
    const std::int32_t scores[] = {75, 120, 40, 15};
    for (std::size_t i = 0; i < 4; ++i) {
        EntityActor& actor = *data.ActorEntityDic().Entries()[i].second;
        actor.SetCurrentExp(scores[i]);
        actor.KillNum = static_cast<std::int32_t>(i);
    }
    data.UserEntity->SetSkillId(909);
    // Multiplies before dividing, as these are whole numbers: 100 * 2 / 3 gives 66, while 2 / 3
    // taken first would give 0. The result is a bar that is visibly not full.
    data.UserEntity->SetCurrentHp(data.UserEntity->MaxHp() * 2 / 3);

    const fs::path out = fs::path(DISPLAY_OUT_DIR);
    fs::create_directories(out);
    // Runs the battle for some frames, then saves and checks the last one. It needs at least one
    // frame, since the picture is requested on the last. An ASSERT inside leaves only this lambda,
    // so the test goes on to the next screen.
    const auto shoot = [&](const char* name, int frames) {
        SCOPED_TRACE(name);
        for (int i = 0; i < frames; ++i) {
            // Every step gets a fresh, empty key frame: the fight advances, but no actor receives
            // an action. It must be set before fight.Update, which reads it.
            SyncData::Instance().CurrentPerFrame = PerFrame{};
            SyncData::Instance().GameFrame = 0;
            fight.Update(SyncData::GamePerFrameTime);
            GlobalManager::TimerInterval().Update(33);
            // Requested before the tick, because that tick draws the frame to be read back.
            if (i == frames - 1)
                render.RequestReadBack();
            world.Tick(1.0f / 30.0f);
        }
        const auto picture = render.TakeReadBack();
        ASSERT_TRUE(picture);
        const fs::path file = out / (std::string(name) + ".png");
        ASSERT_TRUE(engine::SavePng(*picture, file.string(), &error)) << error;
        // Samples every third pixel in both directions, 427 by 240 points of a 1280 by 720 window.
        // Twenty different colours are far more than an empty window or a bare sky and floor would
        // show, so a screen that failed to draw is noticed.
        std::set<std::uint32_t> colours;
        for (int y = 0; y < picture->height; y += 3)
            for (int x = 0; x < picture->width; x += 3) {
                const auto p = picture->At(x, y);
                colours.insert((p.r << 16) | (p.g << 8) | p.b);
            }
        EXPECT_GE(colours.size(), 20u) << file;
        std::printf("battle screen picture: %s\n", file.string().c_str());
    };

    ui.ShowFastFightUI();
    // One tick with the display open before the events below, since an event reaches only
    // listeners already registered.
    world.Tick(1.0f / 30.0f);
    EventsDispatcher::TriggerEvent(NormalEvent::PingSet, 86);
    // The event carries no text, so the notice has to be in the queue before it is triggered.
    data.NotifyQueue().push_back("小蓝 击败了 青蛙仔");
    EventsDispatcher::TriggerEvent(FightEvent::FightNotity);
    // Moves the timers on by six seconds without drawing, and adds a point of experience each
    // second, so the clock and the experience bar have changed before the picture.
    for (int i = 0; i < 6; ++i) {
        data.UserEntity->SetCurrentExp(data.UserEntity->CurrentExp() + 1);
        GlobalManager::TimerInterval().Update(1000);
    }
    shoot("hud", 30);
    engine::GameObject* hud = ui.GetUnderUI(UIType::fastfightui);
    ASSERT_NE(hud, nullptr);

    // The free-mode panel after a death.
    fight.GameType = ::GameType::FreeMode;
    // Set before the panel opens, so it is there for the panel to read.
    UserData::GetInstance().SetRebornNum(2);
    EventsDispatcher::TriggerEvent(FightEvent::Death, std::int64_t{11});
    FastResultController::Open(12, "", 25);
    shoot("result-free", 6);
    // Hidden before the revive, so the free-mode panel is gone when the time-up screens are drawn.
    ui.HideUI(UIType::fightresult);
    EventsDispatcher::TriggerEvent(FightEvent::Revive, std::int64_t{11});

    // The time-up chain: the final placing, the tier, the result list.
    fight.GameType = ::GameType::TimeMode;
    UserData::GetInstance().SetRank(3);
    UserData::GetInstance().SetRankstar(2);
    auto mates = std::make_shared<platform::sproto::RecordList<UdpSprotoType::Roommate>>();
    // Listed from the highest score to the lowest, with the scores the actors were given above.
    // The player, uid 11, comes second with 75, which agrees with the 2 passed to TimeOver.
    for (auto m : {Mate(12, 120, 3, 60, 20), Mate(11, 75, 2, 40), Mate(13, 40, 1, 20), Mate(14, 15, 0, 10)})
        mates->push_back(m);
    FightTimeUp::TimeOver(2, mates);
    shoot("final-rank", 20);
    engine::Transform& popups = ui.GetUILayer(UIOrder::popup)->GetTransform();
    // ChildCount is unsigned, so with no child the index ChildCount() - 1 below would wrap round
    // to a huge number. The newest popup is the last child.
    ASSERT_GT(popups.ChildCount(), 0u);
    auto* final =
        popups.GetChild(popups.ChildCount() - 1)->GetGameObject().GetComponent<FinalRankController>();
    ASSERT_NE(final, nullptr);
    // The placing screen cannot be closed at once. These 95 ticks are a little over three seconds,
    // on top of the 20 frames already drawn, and the assertion after them makes sure that the
    // click will count.
    for (int i = 0; i < 95; ++i)
        world.Tick(1.0f / 30.0f);
    ASSERT_TRUE(final->Closable());
    // Stands for a tap on the mask, passed on without event data. It closes this screen and brings
    // up the tier screen, so final is not used after it.
    final->m_Mask.Get()->GetGameObject().GetComponent<UIEventTrigger>()->onClick.Invoke(nullptr);
    shoot("tier", 8);
    // The last child is looked up again, because the click has changed which popup is on top.
    auto* tier = popups.GetChild(popups.ChildCount() - 1)->GetGameObject().GetComponent<DanUIController>();
    ASSERT_NE(tier, nullptr);
    EXPECT_EQ(tier->Stars.size(), 4u);
    // The same tap on the tier screen leads to the result list.
    tier->m_Mask.Get()->GetGameObject().GetComponent<UIEventTrigger>()->onClick.Invoke(nullptr);
    shoot("result-list", 6);

    // The screens go first, then the room, and one more tick lets the engine work through what
    // both left behind before the UI is uninstalled.
    ui.ClearAllUnderUseUI();
    fight.LeaveRoom();
    world.Tick(1.0f / 30.0f);
    SyncData::Instance().CurrentPerFrame.reset();
    engine::UninstallUI();
    // The loader is a local of this test, so the manager must not keep its address once the test
    // returns.
    LoadManager::SetLoadAsset(nullptr);
}

}  // namespace

// The X and D-Bus libraries behind the window keep blocks to the end of the process (not ours), so
// this display-only program leaves without the exit-time leak check, as the other display suites do.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Kept in a variable because the process ends through _Exit, which has to be given the result
    // for a failed test to show in the exit code.
    const int result = RUN_ALL_TESTS();
    // _Exit does not flush the standard streams, so without these two calls the last lines of the
    // test report could be lost when the output goes to a file or pipe.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(result);
}
