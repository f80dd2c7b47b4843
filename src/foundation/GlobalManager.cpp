#include "foundation/GlobalManager.h"

#include <atomic>
#include <memory>

#include "engine/core/Scene.h"

#include "battle/FightManager.h"
#include "battle/MainLoopManager.h"
#include "foundation/LoadManager.h"
#include "foundation/SoundManager.h"
#include "net/NetWorkManager.h"
#include "ui/UIManager.h"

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

void GlobalManager::ReLogin() {
    if (engine::SceneManager::GetActiveScene().Name() == "Map3")
        LoadManager::LoadScene("scene/Start");
    SoundManager::GetInstance().PlayStop();
    NetWorkManager::GetInstance().DisConnect();
    UIManager::GetInstance().RemoveAllUI();
    UIManager::GetInstance().LoadingLoginUI([] {
        const ::GameStatus status = GameStatus();
        if (status == GameStatus::Loading || status == GameStatus::Fight)
            FightManager::GetInstance().LeaveRoom();
    });
}
