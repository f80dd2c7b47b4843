#include "foundation/GlobalManager.h"

#include <atomic>
#include <memory>

#include "battle/FightManager.h"
#include "battle/MainLoopManager.h"

namespace {

std::atomic<GameStatus> g_GameStatus{GameStatus::None};
FightManager* m_FightManager = nullptr;
std::unique_ptr<MainLoopManager> m_MainLoopManager;

}  // namespace

GameStatus GlobalManager::GameStatus() {
    return g_GameStatus.load();
}

void GlobalManager::SetGameStatus(::GameStatus status) {
    g_GameStatus.store(status);
}

TimerOne& GlobalManager::TimerOne() {
    static auto* table = new ::TimerOne();  // never destroyed: timers may be touched during exit
    return *table;
}

TimerInterval& GlobalManager::TimerInterval() {
    static auto* table = new ::TimerInterval();
    return *table;
}

void GlobalManager::Update() {
    if (GameStatus() != ::GameStatus::Fight) {
        return;
    }
    if (m_FightManager == nullptr) {
        m_FightManager = &FightManager::GetInstance();
    }
    if (!m_FightManager->GameStart) {
        return;
    }
    if (!m_MainLoopManager) {
        m_MainLoopManager = std::make_unique<MainLoopManager>();
    }
    m_MainLoopManager->Update();
}

MainLoopManager* GlobalManager::MainLoop() {
    return m_MainLoopManager.get();
}

void GlobalManager::DestroyMainLoop() {
    if (m_MainLoopManager) {
        m_MainLoopManager->Destroy();
        m_MainLoopManager.reset();
    }
}
