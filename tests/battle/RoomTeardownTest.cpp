// The room's teardown and the start of a loaded room, without a network: a second LeaveRoom, the
// releases of what the room preloaded, and key frames that arrived while the room was loading.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/UIRegistration.h"

#include "BattleContent.h"
#include "battle/BattleServices.h"
#include "battle/FightManager.h"
#include "battle/LoadFightRoom.h"
#include "battle/SceneData.h"
#include "battle/SyncData.h"
#include "data/UserData.h"
#include "foundation/GlobalManager.h"
#include "foundation/LoadManager.h"
#include "net/FrameSyncService.h"

namespace {

constexpr std::int64_t kOwnUid = 7001;

void Push(std::int32_t number) {
    auto frame = std::make_shared<UdpSprotoType::FrameActions>();
    frame->SetFrame(number);
    FrameSyncService::Get().ParseFrameAction(frame);
}

class RoomTeardown : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterUIComponents();
        InstallBattleServices();
        LoadManager::SetLoadAsset(&loader);
        UserData::GetInstance().SetUid(kOwnUid);
    }
    void TearDown() override {
        GlobalManager::DestroyMainLoop();
        FightManager::GetInstance().LeaveRoom();
        GlobalManager::SetGameStatus(GameStatus::None);
        LoadManager::SetLoadAsset(nullptr);
    }

    engine::Engine world;
    ContentLoader loader;
};

// A second LeaveRoom clears the timers, flags, scene data and queue again and touches no battle
// state (there is none any more).
TEST_F(RoomTeardown, ASecondLeaveRoomIsHarmless) {
    FightManager& fight = FightManager::GetInstance();
    fight.InitGameFight();
    fight.FightInfo()->GetEntityById(5);
    fight.LeaveRoom();
    ASSERT_EQ(fight.FightInfo(), nullptr);

    int fired = 0;
    fight.TimerOne().Add(0.0f, [&] { ++fired; });
    fight.IsCD = true;
    fight.DuringTime = 300;
    fight.GameStart = true;
    fight.MainClient = kOwnUid;
    fight.IsMainClient = true;
    SceneData::GetInstance().RebornPoints.push_back({1, 1});
    SceneData::GetInstance().Name = "Map3";
    Push(1);
    const auto released = loader.Released;

    fight.LeaveRoom();
    EXPECT_EQ(fight.FightInfo(), nullptr);
    EXPECT_TRUE(fight.TimerOne().TimerDic.empty());
    EXPECT_FALSE(fight.IsCD);
    EXPECT_EQ(fight.DuringTime, 0);
    EXPECT_FALSE(fight.GameStart);
    EXPECT_EQ(fight.MainClient, 0);
    EXPECT_FALSE(fight.IsMainClient);
    EXPECT_TRUE(SceneData::GetInstance().RebornPoints.empty());
    EXPECT_FALSE(SceneData::GetInstance().Name);
    EXPECT_TRUE(SyncData::Instance().FrameQueue().empty());
    fight.TimerOne().Update(100);
    EXPECT_EQ(fired, 0);
    // The room's own releases run again (each gives back what nobody holds: the loader ignores it).
    EXPECT_EQ(loader.Released["Prefabs/Actor/player.prefab"], released.at("Prefabs/Actor/player.prefab") + 1);
}

// Every path the room preloads is given back once by the teardown, the player's template included.
TEST_F(RoomTeardown, TheTeardownReleasesWhatTheRoomPreloaded) {
    FightManager& fight = FightManager::GetInstance();
    fight.InitGameFight();
    fight.PreLoadUITexture(nullptr);
    fight.PreLoadRes();
    fight.PreLoadSkill();
    fight.PreLoadPlayer(nullptr);
    const auto requested = loader.Requested;
    loader.Released.clear();
    fight.LeaveRoom();
    for (const auto& [path, count] : requested) {
        if (path.find("/attribute_") != std::string::npos)
            continue;  // the ability icons give theirs back on arrival
        EXPECT_EQ(loader.Released[path], count) << path;
    }
    EXPECT_GT(requested.at("Prefabs/Actor/player.prefab"), 0);
    EXPECT_GT(requested.at("Prefabs/UI/FightUI/InfoPanel.prefab"), 0);
    EXPECT_GT(requested.at("Textures/ui/gaming/921.png"), 0);
}

// Key frames queued while the room loads wait; after the start reply the driver takes them in
// order once the next frame has come (the new driver starts from frame number 0).
TEST_F(RoomTeardown, KeyFramesQueuedWhileLoadingAreAppliedAfterTheStart) {
    FightManager& fight = FightManager::GetInstance();
    fight.InitGameFight();
    std::vector<std::int32_t> steps;
    fight.TimerInterval().Add(0.0f, 0.05f, [&] {
        const auto& current = SyncData::Instance().CurrentPerFrame;
        steps.push_back(current ? current->Frame : 0);
    });
    GlobalManager::SetGameStatus(GameStatus::Loading);
    for (std::int32_t frame = 1; frame <= 5; ++frame)
        Push(frame);
    world.Tick(1.0f / 30.0f);
    GlobalManager::Update();
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(GlobalManager::MainLoop(), nullptr);

    auto room = std::make_shared<LoadFightRoom>(GameType::FreeMode);
    room->OnStartReply();
    EXPECT_TRUE(fight.GameStart);
    EXPECT_EQ(GlobalManager::GameStatus(), GameStatus::Fight);
    world.Tick(1.0f / 30.0f);
    GlobalManager::Update();  // the driver is made; nothing newer than its frame 0 yet
    EXPECT_NE(GlobalManager::MainLoop(), nullptr);
    EXPECT_TRUE(steps.empty());

    Push(6);
    world.Tick(1.0f / 30.0f);
    GlobalManager::Update();
    EXPECT_EQ(steps, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6}));
}

}  // namespace
