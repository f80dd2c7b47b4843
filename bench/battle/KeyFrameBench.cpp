// One rendered frame of the battle driver: the key-frame loop applying 1 key frame (a client that
// keeps up) and catching up 49 (the most one rendered frame takes), each key frame carrying the
// actions of a full room of 8 actors. Compare against the 33 ms of a rendered frame at 30 frames a
// second. The actors are real: made from the actor template of the client's content (body,
// colliders, skeleton, animator) standing on a floor, each stepping its full per-step update. A
// second benchmark times the whole rendered frame of one key frame: the engine's frame (fixed
// physics steps, animators, skeletons) and the driver.
//
//   battle_bench --benchmark_filter=KeyFrame
//
// Argument: key frames applied in the rendered frame.
#include <cstdint>
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "platform/dispatch/MainThreadDispatcher.h"

#include "battle/BattleServices.h"
#include "battle/FightManager.h"
#include "battle/MainLoopManager.h"
#include "battle/SyncData.h"
#include "foundation/LoadManager.h"
#include "net/FrameSyncService.h"
#include "net/protocol/UdpSprotoType.h"
#include "support/ActorContent.h"

namespace {

constexpr int kActors = 8;

std::shared_ptr<UdpSprotoType::FrameActions> KeyFrame(std::int32_t number) {
    auto frame = std::make_shared<UdpSprotoType::FrameActions>();
    frame->SetFrame(number);
    frame->SetTime(number * 5);
    auto actions = std::make_shared<platform::sproto::RecordList<UdpSprotoType::PlayerAction>>();
    for (int uid = 1; uid <= kActors; ++uid) {
        auto action = std::make_shared<UdpSprotoType::PlayerAction>();
        action->SetUid(uid);
        action->SetDir(number % 2 == 0 ? 100 : -100);
        actions->push_back(action);
    }
    frame->SetActions(actions);
    return frame;
}

// A room of kActors real actors (robots from uid 5) on a floor, made through the battle's join.
class Room {
public:
    explicit Room(benchmark::State& state) {
        engine::Log::SetConsoleOutput(false);
        std::string error;
        if (!PrepareActorContent(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        InstallActorTypes();
        LoadManager::SetLoadAsset(&m_Loader);
        engine::GameObject* floor = engine::GameObject::Create("floor");
        floor->SetLayer(engine::Layers::NameToLayer("Ground"));
        floor->GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
        floor->AddComponent<engine::BoxCollider2D>()->SetSize({60.0f, 1.0f});
        FightManager& fight = FightManager::GetInstance();
        fight.InitGameFight();
        platform::sproto::RecordList<UdpSprotoType::UserStatus> room;
        for (int uid = 1; uid <= kActors; ++uid) {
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
        for (const auto& entry : fight.FightInfo()->ActorEntityDic().Entries()) {
            if (!entry.second->Obj)
                state.SkipWithError("an actor has no scene object");
        }
        for (int i = 0; i < 30; ++i)
            m_World.Tick(engine::Engine::kFixedDeltaTime);  // the actors land
        FrameSyncService::Get().ParseFrameAction(KeyFrame(++m_Number));
        m_Loop.Update();  // the first frame's keyless step is behind us
    }
    ~Room() {
        m_Loop.Destroy();
        FightManager::GetInstance().LeaveRoom();
        LoadManager::SetLoadAsset(nullptr);
    }
    void Queue(std::int32_t frames) {
        for (std::int32_t i = 0; i < frames; ++i)
            FrameSyncService::Get().ParseFrameAction(KeyFrame(++m_Number));
    }
    void Check(benchmark::State& state) const {
        if (!SyncData::Instance().FrameQueue().empty())
            state.SkipWithError("the rendered frame left key frames queued");
        if (FightManager::GetInstance().FightInfo()->ActorEntityDic().Count() != kActors)
            state.SkipWithError("the room lost actors");
    }
    engine::Engine& World() { return m_World; }
    MainLoopManager& Loop() { return m_Loop; }

private:
    platform::MainThreadDispatcher m_Dispatcher;
    engine::Engine m_World{&m_Dispatcher};
    BundleLoader m_Loader;
    MainLoopManager m_Loop;
    std::int32_t m_Number = 0;
};

void BM_KeyFrameRenderedFrame(benchmark::State& state) {
    const auto perFrame = static_cast<std::int32_t>(state.range(0));
    Room room(state);
    for (auto _ : state) {
        state.PauseTiming();
        room.Queue(perFrame);
        state.ResumeTiming();
        room.Loop().Update();
    }
    room.Check(state);
    state.SetItemsProcessed(state.iterations() * perFrame);
}

// The engine's frame of 33 ms (one or two fixed physics steps, the animators and skeletons of the
// 8 actors) and the driver with one key frame.
void BM_KeyFrameWholeRenderedFrame(benchmark::State& state) {
    Room room(state);
    for (auto _ : state) {
        state.PauseTiming();
        room.Queue(1);
        state.ResumeTiming();
        room.World().Tick(1.0f / 30.0f);
        room.Loop().Update();
    }
    room.Check(state);
}
BENCHMARK(BM_KeyFrameWholeRenderedFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_KeyFrameRenderedFrame)
    ->Arg(1)
    ->Arg(MainLoopManager::kMaxKeyFramesPerFrame)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
