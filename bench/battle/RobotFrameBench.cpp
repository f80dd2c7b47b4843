// A battle frame with robots: a room of 8 real actors (4 of them robots that this client runs as
// the main client, walking the robot tree with their senses over the physics), 40 bullets flying
// through it on the bullet layer, on a floor with two bridges. Two cases, each also reported as a
// share of the 33 ms of a rendered frame at 30 frames a second (counter frame_share_pct):
//
//   BM_RobotBattleFrame        the whole rendered frame of one key frame: the engine's frame (fixed
//                              physics steps, animators, skeletons) and the battle driver
//   BM_RobotCatchUp/49         the driver catching up 49 key frames in one rendered frame (the most
//                              one frame takes), each a game step with one robot's turn
//
//   battle_bench --benchmark_filter=Robot
#include <chrono>
#include <cstdint>
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "platform/dispatch/MainThreadDispatcher.h"

#include "battle/FightManager.h"
#include "battle/MainLoopManager.h"
#include "battle/SceneData.h"
#include "battle/SyncData.h"
#include "data/UserData.h"
#include "foundation/LoadManager.h"
#include "net/FrameSyncService.h"
#include "net/protocol/UdpSprotoType.h"
#include "support/ActorContent.h"

namespace {

constexpr int kActors = 8;
constexpr int kBullets = 40;
constexpr double kFrameMs = 1000.0 / 30.0;

// Each actor's action as the server returns it: the players turn every key frame, the robots' come
// from their own wishes (here: kept walking the way they last went).
std::shared_ptr<UdpSprotoType::FrameActions> KeyFrame(std::int32_t number) {
    auto frame = std::make_shared<UdpSprotoType::FrameActions>();
    frame->SetFrame(number);
    frame->SetTime(number * 5);
    auto actions = std::make_shared<platform::sproto::RecordList<UdpSprotoType::PlayerAction>>();
    for (int uid = 1; uid <= kActors; ++uid) {
        auto action = std::make_shared<UdpSprotoType::PlayerAction>();
        action->SetUid(uid);
        action->SetDir((number / 20 + uid) % 2 == 0 ? 100 : -100);
        if (uid > 4 && number % 7 == uid)
            action->SetActions(0x1);  // a robot's jump
        actions->push_back(action);
    }
    frame->SetActions(actions);
    return frame;
}

class RobotRoom {
public:
    explicit RobotRoom(benchmark::State& state) {
        engine::Log::SetConsoleOutput(false);
        std::string error;
        if (!PrepareActorContent(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        InstallActorTypes();
        LoadManager::SetLoadAsset(&m_Loader);
        UserData::GetInstance().SetUid(1);
        Static("floor", "Ground", {0.0f, -0.5f}, {60.0f, 1.0f}, false);
        Static("bridge", "Bridge", {-6.0f, 3.0f}, {4.0f, 0.3f}, true);
        Static("bridge", "Bridge", {6.0f, 3.0f}, {4.0f, 0.3f}, true);
        SceneData& scene = SceneData::GetInstance();
        scene.MinPos = {-30.0f, 0.0f, 0.0f};
        scene.MaxPos = {30.0f, 20.0f, 0.0f};
        FightManager& fight = FightManager::GetInstance();
        fight.InitGameFight();
        platform::sproto::RecordList<UdpSprotoType::UserStatus> room;
        for (int uid = 2; uid <= kActors; ++uid) {
            auto status = std::make_shared<UdpSprotoType::UserStatus>();
            status->SetUid(uid);
            status->SetIsrobot(uid > 4);
            status->SetSkin(613 + uid);
            status->SetWeapon(700 + uid);
            status->SetX(uid * 300 - 1350);
            status->SetY(50);
            room.push_back(status);
        }
        fight.UpdateEnter(room);
        // The player's own actor, as the enter reply makes it.
        auto own = std::make_shared<EntityActor>(1);
        own->Pos = {-12.0f, 0.5f};
        fight.FightInfo()->ActorEntityDic().Add(own);
        fight.FightInfo()->UserEntity = own;
        fight.CreatePlayer(own, nullptr);
        fight.MainClient = 1;
        fight.IsMainClient = true;
        for (int i = 0; i < kBullets; ++i) {
            engine::GameObject* bullet = Static(
                "bullet", "Bullet", {static_cast<float>(i % 20) * 2.0f - 20.0f, 0.6f + (i / 20) * 1.5f},
                {0.3f, 0.3f}, true);
            auto* body = bullet->AddComponent<engine::Rigidbody2D>();
            body->SetBodyType(engine::RigidbodyType2D::Kinematic);
            body->SetVelocity({i % 2 == 0 ? 6.0f : -6.0f, 0.0f});
        }
        for (int i = 0; i < 30; ++i)
            m_World.Tick(engine::Engine::kFixedDeltaTime);  // the actors land
        FrameSyncService::Get().ParseFrameAction(KeyFrame(++m_Number));
        m_Loop.Update();  // the first frame's keyless step is behind us
    }
    ~RobotRoom() {
        m_Loop.Destroy();
        FightManager::GetInstance().LeaveRoom();
        LoadManager::SetLoadAsset(nullptr);
    }
    void Queue(std::int32_t frames) {
        for (std::int32_t i = 0; i < frames; ++i)
            FrameSyncService::Get().ParseFrameAction(KeyFrame(++m_Number));
    }
    void Check(benchmark::State& state) const {
        FightData* info = FightManager::GetInstance().FightInfo();
        if (!SyncData::Instance().FrameQueue().empty())
            state.SkipWithError("the rendered frame left key frames queued");
        if (info->ActorEntityDic().Count() != kActors || info->AIPlayerQueue().size() != 4)
            state.SkipWithError("the room lost actors");
    }
    engine::Engine& World() { return m_World; }
    MainLoopManager& Loop() { return m_Loop; }

private:
    engine::GameObject* Static(const char* name, const char* layer, engine::Vector2 at, engine::Vector2 size,
                               bool trigger) {
        engine::GameObject* o = engine::GameObject::Create(name);
        o->SetLayer(engine::Layers::NameToLayer(layer));
        o->GetTransform().SetPosition({at.x, at.y, 0.0f});
        auto* box = o->AddComponent<engine::BoxCollider2D>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return o;
    }

    platform::MainThreadDispatcher m_Dispatcher;
    engine::Engine m_World{&m_Dispatcher};
    BundleLoader m_Loader;
    MainLoopManager m_Loop;
    std::int32_t m_Number = 0;
};

void Share(benchmark::State& state, double totalMs) {
    state.counters["frame_share_pct"] =
        state.iterations() > 0 ? 100.0 * totalMs / static_cast<double>(state.iterations()) / kFrameMs : 0.0;
}

void BM_RobotBattleFrame(benchmark::State& state) {
    RobotRoom room(state);
    double totalMs = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        room.Queue(1);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        room.World().Tick(1.0f / 30.0f);
        room.Loop().Update();
        totalMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    room.Check(state);
    Share(state, totalMs);
}
BENCHMARK(BM_RobotBattleFrame)->Unit(benchmark::kMicrosecond);

void BM_RobotCatchUp(benchmark::State& state) {
    const auto perFrame = static_cast<std::int32_t>(state.range(0));
    RobotRoom room(state);
    double totalMs = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        room.Queue(perFrame);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        room.Loop().Update();
        totalMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    room.Check(state);
    Share(state, totalMs);
    state.SetItemsProcessed(state.iterations() * perFrame);
}
BENCHMARK(BM_RobotCatchUp)->Arg(MainLoopManager::kMaxKeyFramesPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
