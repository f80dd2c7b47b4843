#include "battle/FightManager.h"

#include "foundation/PoolManager.h"

FightManager& FightManager::GetInstance() {
    static FightManager* instance = new FightManager();  // lives for the run
    return *instance;
}

void FightManager::LeaveRoom() {
    GameStart = false;
    if (m_TimerOne) {
        m_TimerOne->Clear();
    }
    if (m_TimerInterval) {
        m_TimerInterval->Clear();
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
