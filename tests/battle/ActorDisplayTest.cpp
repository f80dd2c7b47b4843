// A battle scene in a real window on a virtual X display: four actors of different skins and
// weapons made from the actor template, on a floor and a bridge, stepped by key frames (one runs,
// one jumps). The frame is saved as tests/battle/display/actors.png in the build folder; the test
// checks that each skin's body colour is on screen and that the actors stand where they should.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Asset.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Capture.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderDevice.h"
#include "engine/render/SpriteRenderer.h"
#include "platform/dispatch/MainThreadDispatcher.h"

#include "ActorTestSupport.h"
#include "battle/EntityActor.h"
#include "battle/FightManager.h"
#include "battle/SyncData.h"
#include "data/UserData.h"
#include "net/protocol/UdpSprotoType.h"
#include "support/VirtualDisplay.h"

namespace {

namespace fs = std::filesystem;

std::shared_ptr<engine::Sprite> Solid(int r, int g, int b) {
    std::vector<std::uint8_t> rgba = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                      static_cast<std::uint8_t>(b), 255};
    return std::make_shared<engine::Sprite>("solid", 1, 1, std::move(rgba));
}

// A static box of the map: a flat-coloured sprite of size w x h with its collider on layer.
void Block(const char* name, const char* layer, float x, float y, float w, float h, bool trigger,
           std::shared_ptr<engine::Sprite> picture) {
    engine::GameObject* o = engine::GameObject::Create(name);
    o->SetLayer(engine::Layers::NameToLayer(layer));
    o->GetTransform().SetPosition({x, y, 1.0f});
    o->GetTransform().SetLocalScale({w, h, 1.0f});
    auto* sprite = o->AddComponent<engine::SpriteRenderer>();
    sprite->SetSprite(std::move(picture));
    sprite->SetPixelsPerUnit(1.0f);
    auto* box = o->AddComponent<engine::BoxCollider2D>();
    box->SetIsTrigger(trigger);
}

std::shared_ptr<UdpSprotoType::UserStatus> Joiner(std::int64_t uid, std::int32_t skin, std::int32_t weapon,
                                                  float x, float y) {
    auto status = std::make_shared<UdpSprotoType::UserStatus>();
    status->SetUid(uid);
    status->SetName("p" + std::to_string(uid));
    status->SetSkin(skin);
    status->SetWeapon(weapon);
    status->SetX(static_cast<std::int64_t>(x * 100));
    status->SetY(static_cast<std::int64_t>(y * 100));
    return status;
}

// One game step with a key frame holding the given actions.
void GameStep(std::vector<std::shared_ptr<UdpSprotoType::PlayerAction>> actions) {
    PerFrame frame;
    for (auto& action : actions) {
        const std::int64_t uid = action->uid();
        frame.AddPlayerAction(uid, std::move(action));
    }
    SyncData::Instance().CurrentPerFrame = std::move(frame);
    SyncData::Instance().GameFrame = 0;
    FightManager::GetInstance().Update(SyncData::GamePerFrameTime);
}

std::shared_ptr<UdpSprotoType::PlayerAction> Act(std::int64_t uid, std::int64_t dir, std::int64_t bits) {
    auto action = std::make_shared<UdpSprotoType::PlayerAction>();
    action->SetUid(uid);
    action->SetDir(dir);
    action->SetActions(bits);
    return action;
}

TEST(ActorDisplay, FourActorsOfDifferentSkinsInABattleScene) {
    testsupport::VirtualDisplay display;
    if (display.Display().empty())
        GTEST_SKIP() << "no virtual display: " << display.Error();
    ::setenv("DISPLAY", display.Display().c_str(), 1);
    PrepareActorContent();
    platform::MainThreadDispatcher dispatcher;
    engine::Engine world(&dispatcher);
    InstallActorTypes();
    BundleLoader loader;
    LoadManager::SetLoadAsset(&loader);
    UserData::GetInstance().SetUid(1);

    std::string error;
    engine::WindowOptions options;
    options.title = "actors";
    options.width = 960;
    options.height = 540;
    auto device = engine::SdlRenderDevice::OpenWindow(options, &error);
    ASSERT_TRUE(device) << error;
    engine::RenderSystem render(world, std::move(device));

    engine::GameObject* eye = engine::GameObject::Create("SceneCamera");
    eye->GetTransform().SetPosition({0.0f, 2.2f, -10.0f});
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->SetOrthographicSize(3.0f);  // 90 pixels per unit on 540 rows
    camera->SetBackgroundColor({0.55f, 0.78f, 0.95f, 1.0f});
    Block("floor", "Ground", 0.0f, -0.5f, 30.0f, 1.0f, false, Solid(96, 160, 72));
    Block("bridge", "Bridge", 3.2f, 2.4f, 2.4f, 0.2f, true, Solid(150, 100, 60));

    FightManager& fight = FightManager::GetInstance();
    fight.InitGameFight();
    platform::sproto::RecordList<UdpSprotoType::UserStatus> room{
        Joiner(11, 613, 701, -3.8f, 0.5f), Joiner(12, 615, 702, -1.6f, 0.5f),
        Joiner(13, 616, 711, 3.2f, 3.5f), Joiner(14, 630, 721, 0.9f, 0.5f)};
    fight.UpdateEnter(room);
    ASSERT_EQ(fight.FightInfo()->ActorEntityDic().Count(), 4u);
    for (const auto& entry : fight.FightInfo()->ActorEntityDic().Entries())
        ASSERT_TRUE(entry.second->Obj) << entry.first;

    // 2 s: actor 12 runs right for a while, actor 14 jumps and falls back, 13 lands on the bridge.
    const fs::path out = fs::path(DISPLAY_OUT_DIR);
    fs::create_directories(out);
    const fs::path shot = out / "actors.png";
    const int frames = 60;
    for (int i = 0; i < frames; ++i) {
        GameStep({Act(12, i < 14 ? 100 : 0, 0), Act(14, i < 30 ? -100 : 100, i == 34 ? 0x1 : 0),
                  Act(11, i < 40 ? 0 : 100, 0)});
        if (i == frames - 1)
            render.RequestReadBack();
        world.Tick(1.0f / 30.0f);
    }
    SyncData::Instance().CurrentPerFrame.reset();
    const std::optional<engine::RgbPicture> picture = render.TakeReadBack();
    ASSERT_TRUE(picture);
    ASSERT_TRUE(engine::SavePng(*picture, shot.string(), &error)) << error;
    std::printf("actor display screenshot: %s\n", shot.string().c_str());

    // Each actor's body colour is on screen.
    FightData& data = *fight.FightInfo();
    for (const auto& [uid, actor] : data.ActorEntityDic().Entries()) {
        engine::Skeleton* figure = actor->SkeletonAnimation()->GetSkeleton();
        const auto body = figure->GetAttachment(figure->FindSlotIndex("body"), "body");
        ASSERT_TRUE(body);
        const auto channel = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
        const int r = channel(body->color.r), g = channel(body->color.g), b = channel(body->color.b);
        int seen = 0;
        for (int y = 0; y < picture->height; ++y)
            for (int x = 0; x < picture->width; ++x) {
                const engine::Rgb p = picture->At(x, y);
                seen += std::abs(p.r - r) <= 3 && std::abs(p.g - g) <= 3 && std::abs(p.b - b) <= 3;
            }
        EXPECT_GT(seen, 100) << "actor " << uid << " (" << figure->CurrentSkin()->Name() << ")";
    }
    EXPECT_TRUE(data.ActorEntityDic().Find(13)->IsBridge);
    EXPECT_TRUE(data.ActorEntityDic().Find(11)->IsGround);
    EXPECT_TRUE(data.ActorEntityDic().Find(12)->IsGround);
    EXPECT_GT(data.ActorEntityDic().Find(12)->Obj.Get()->GetTransform().Position().x, -1.0f);  // it ran
    fight.LeaveRoom();
    LoadManager::SetLoadAsset(nullptr);
}

}  // namespace

// SDL's video start over X keeps blocks of libdbus that are never given back (inside Debian's
// libraries, not ours; their stacks do not unwind for a suppression), so this display-only program
// leaves without the exit-time leak check, as the screens' display suite does (the sanitizer
// presets set ASAN_OPTIONS, which an in-program default cannot override). The same actor code runs
// with the leak check in the headless suites.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(result);
}
