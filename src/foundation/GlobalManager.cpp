#include "foundation/GlobalManager.h"

#include <atomic>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

#include "foundation/BattleService.h"
#include "foundation/ChatService.h"

namespace {

std::atomic<GameStatus> g_GameStatus{GameStatus::None};
std::unique_ptr<IBattleLoop> m_MainLoopManager;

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
    IBattleService& battle = BattleService::Get();
    if (!battle.GameStart()) {
        return;
    }
    if (!m_MainLoopManager) {
        m_MainLoopManager = battle.CreateMainLoop();
    }
    if (m_MainLoopManager) {
        m_MainLoopManager->Update();
    }
}

IBattleLoop* GlobalManager::MainLoop() {
    return m_MainLoopManager.get();
}

void GlobalManager::DestroyMainLoop() {
    if (m_MainLoopManager) {
        m_MainLoopManager->Destroy();
        m_MainLoopManager.reset();
    }
}

void GlobalManager::SaveChat() {
    ChatService::Get().SaveChat();
}

engine::Canvas* GlobalManager::GetUICanvas() {
    static engine::Ref<engine::Canvas> s_Canvas;
    if (engine::Canvas* canvas = s_Canvas.Get())
        return canvas;
    engine::GameObject* root = engine::GameObject::Find("Canvas");
    s_Canvas = root ? root->GetComponent<engine::Canvas>() : nullptr;
    return s_Canvas.Get();
}
