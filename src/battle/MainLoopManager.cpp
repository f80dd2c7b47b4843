#include "battle/MainLoopManager.h"

#include "foundation/GlobalManager.h"

MainLoopManager::MainLoopManager() {
    m_NetDelayTimerId = GlobalManager::TimerInterval().Add(2.0f, 2.0f, [this] { OnNetDelayTimer(); });
}

MainLoopManager::~MainLoopManager() {
    Destroy();
}

void MainLoopManager::Update() {
    if (m_Destroyed) {
        return;
    }
    ++m_UpdateCount;
}

void MainLoopManager::Destroy() {
    if (m_Destroyed) {
        return;
    }
    m_Destroyed = true;
    GlobalManager::TimerInterval().Remove(m_NetDelayTimerId);
}

void MainLoopManager::OnNetDelayTimer() {
    ++m_NetDelayProbes;
}
