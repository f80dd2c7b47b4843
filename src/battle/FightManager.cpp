#include "battle/FightManager.h"

#include "battle/SyncData.h"
#include "data/UserData.h"
#include "foundation/GlobalData.h"
#include "foundation/PoolManager.h"

FightManager& FightManager::GetInstance() {
    static FightManager* instance = new FightManager();  // lives for the run
    return *instance;
}

void FightManager::InitGameFight() {
    if (m_FightInfo) {
        m_FightInfo->ClearAll();
    }
    m_FightInfo = std::make_unique<FightData>(*this);
}

void FightManager::Update(std::int32_t delta) {
    if (IsCD) {
        DuringTime += delta;
        if (DuringTime >= static_cast<std::int32_t>(GlobalData::AttackColdTime)) {
            IsCD = false;
            DuringTime = 0;
        }
    }
    TimerOne().Update(delta);
    TimerInterval().Update(delta);

    SyncData& sync = SyncData::Instance();
    if (sync.CurrentPerFrame) {
        const PerFrame& frame = *sync.CurrentPerFrame;
        // Here, in this order, as the battle grows: the frame's traps, its joining actors, the map
        // resources it refreshes and its item-box refresh.
        if (frame.MainClient != 0) {
            UpdateMainClient(frame.MainClient);
        }
        // Then the robots' step on the main client, each actor's revival and per-step update (the
        // actor table counted again before every pass), and the frame's leaving actors.
        sync.CurrentPerFrame.reset();
    }
    // Always last: the traps' step.
}

void FightManager::UpdateMainClient(std::int64_t uid) {
    MainClient = uid;
    IsMainClient = uid == UserData::GetInstance().Uid();
    // The main client fills the room with robots here once the robot manager exists.
}

void FightManager::LeaveRoom() {
    GameStart = false;
    if (m_TimerOne) {
        m_TimerOne->Clear();
    }
    if (m_TimerInterval) {
        m_TimerInterval->Clear();
    }
    MainClient = 0;
    IsMainClient = false;
    SyncData& sync = SyncData::Instance();
    sync.FrameQueue().clear();
    sync.CurrentPerFrame.reset();
    if (m_FightInfo) {
        m_FightInfo->ClearAll();
        m_FightInfo.reset();
    }
}

TimerOne& FightManager::TimerOne() {
    if (!m_TimerOne) {
        m_TimerOne = std::make_unique<::TimerOne>();
    }
    return *m_TimerOne;
}

TimerInterval& FightManager::TimerInterval() {
    if (!m_TimerInterval) {
        m_TimerInterval = std::make_unique<::TimerInterval>();
    }
    return *m_TimerInterval;
}

engine::GameObject* FightManager::GetDeathLayer() {
    return FindDeathLayer();  // the pools' parking object, kept by the pool manager
}
