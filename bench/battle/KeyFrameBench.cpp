// One rendered frame of the battle driver: the key-frame loop applying 1 key frame (a client that
// keeps up) and catching up 49 (the most one rendered frame takes), each key frame carrying the
// actions of a full room of 8 actors. Compare against the 33 ms of a rendered frame at 30 frames a
// second. The actors are the battle's actors as the key frames make them (identity, position,
// direction), without scene objects yet; the full actor update will add to this.
//
//   battle_bench --benchmark_filter=KeyFrame
//
// Argument: key frames applied in the rendered frame.
#include <cstdint>
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include "battle/BattleServices.h"
#include "battle/FightManager.h"
#include "battle/MainLoopManager.h"
#include "battle/SyncData.h"
#include "net/FrameSyncService.h"
#include "net/protocol/UdpSprotoType.h"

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

void BM_KeyFrameRenderedFrame(benchmark::State& state) {
    engine::Log::SetConsoleOutput(false);
    const auto perFrame = static_cast<std::int32_t>(state.range(0));
    engine::Engine world;
    InstallBattleServices();
    FightManager& fight = FightManager::GetInstance();
    fight.InitGameFight();
    platform::sproto::RecordList<UdpSprotoType::UserStatus> room;
    for (int uid = 1; uid <= kActors; ++uid) {
        auto status = std::make_shared<UdpSprotoType::UserStatus>();
        status->SetUid(uid);
        status->SetIsrobot(uid > 4);
        room.push_back(status);
    }
    fight.UpdateEnter(room);
    MainLoopManager loop;
    std::int32_t number = 0;
    FrameSyncService::Get().ParseFrameAction(KeyFrame(++number));
    loop.Update();  // the first frame's keyless step is behind us
    for (auto _ : state) {
        state.PauseTiming();
        for (std::int32_t i = 0; i < perFrame; ++i)
            FrameSyncService::Get().ParseFrameAction(KeyFrame(++number));
        state.ResumeTiming();
        loop.Update();
    }
    if (!SyncData::Instance().FrameQueue().empty())
        state.SkipWithError("the rendered frame left key frames queued");
    if (fight.FightInfo()->ActorEntityDic().Count() != kActors)
        state.SkipWithError("the room lost actors");
    state.SetItemsProcessed(state.iterations() * perFrame);
    loop.Destroy();
    fight.LeaveRoom();
}
BENCHMARK(BM_KeyFrameRenderedFrame)
    ->Arg(1)
    ->Arg(MainLoopManager::kMaxKeyFramesPerFrame)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
