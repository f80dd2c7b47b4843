#include "battle/MainLoopManager.h"

#include "foundation/GlobalManager.h"

MainLoopManager::MainLoopManager() {
    m_TimeId = GlobalManager::TimerInterval().Add(2.0f, 2.0f, [this] { OnNetDelayTimer(); });
}

MainLoopManager::~MainLoopManager() {
    Destroy();
}

void MainLoopManager::Update() {
    if (m_Destroyed) {
        return;
    }
}

void MainLoopManager::Destroy() {
    if (m_Destroyed) {
        return;
    }
    m_Destroyed = true;
    GlobalManager::TimerInterval().Remove(m_TimeId);
}

void MainLoopManager::OnNetDelayTimer() {
    // The latency probe (GlobalManager's network delay) is asked here once it exists.
}
