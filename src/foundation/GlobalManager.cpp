/*
 * Holds the game status, the timer tables and the battle's main loop, and forwards room and chat
 * requests to their services. Update drives the loop: it runs only in the Fight status once the
 * battle service reports a started game, and creates the loop when first needed. The loop then
 * lives until DestroyMainLoop. The remaining functions are scene helpers for level bounds, random
 * points, debug lines and the UI canvas.
 */
#include "foundation/GlobalManager.h"

#include <atomic>
#include <cmath>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/DebugLines.h"
#include "engine/ui/Canvas.h"

#include "foundation/BattleService.h"
#include "foundation/ChatService.h"
#include "foundation/GlobalData.h"

namespace {

std::atomic<GameStatus> g_GameStatus{GameStatus::None};
std::unique_ptr<IBattleLoop> m_MainLoopManager;

}  // namespace

GameStatus GlobalManager::GameStatus() {
    return g_GameStatus.load();
}

// The member function GameStatus hides the enum inside this class, so the type is written
// ::GameStatus.
void GlobalManager::SetGameStatus(::GameStatus status) {
    // exchange sets the new status and returns the old one in a single step, so setting Login
    // twice in a row saves the chat only on the first change.
    const ::GameStatus before = g_GameStatus.exchange(status);
    // Back in the lobby: notices parked since the leave request went out are stored now, not only
    // when the next room is left.
    if (status == ::GameStatus::Login && before != ::GameStatus::Login && !GlobalData::ChatCache().empty())
        SaveChat();
}

TimerOne& GlobalManager::TimerOne() {
    static auto* table = new ::TimerOne();  // never destroyed: timers may be touched during exit
    return *table;
}

TimerInterval& GlobalManager::TimerInterval() {
    // Not deleted either, for the same reason as the table in TimerOne().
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
    // Leaving Fight does not clear the loop, so without DestroyMainLoop the next battle would
    // continue with the old one. If creation gives null, the next Update tries again.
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
    // A repeated call does nothing. Destroy runs while the object is still alive, before reset
    // frees it.
    if (m_MainLoopManager) {
        m_MainLoopManager->Destroy();
        m_MainLoopManager.reset();
    }
}

void GlobalManager::LoadFightRoom(std::int32_t type) {
    BattleService::Get().LoadFightRoom(type);
}

void GlobalManager::LeaveRoom(std::function<void()>) {
    BattleService::Get().LeaveRoomByRequest();
}

namespace {

// Two decimals, halves to even (the rounding of the default floating-point environment).
float Round2(float value) {
    // 0.125 becomes 12.5, rounds to the even 12 and gives 0.12; 0.375 becomes 37.5 and gives 0.38.
    return static_cast<float>(std::nearbyint(static_cast<double>(value) * 100.0) / 100.0);
}

}  // namespace

void GlobalManager::CheckSceneInfo(engine::Vector3& minpos, engine::Vector3& maxpos) {
    // Zeroed first, so both outputs are defined when there is no "level" object or it has no edge
    // collider.
    minpos = engine::Vector3{};
    maxpos = engine::Vector3{};
    engine::GameObject* level = engine::GameObject::Find("level");
    const auto* edge = level ? level->GetComponent<engine::EdgeCollider2D>() : nullptr;
    if (edge == nullptr)
        return;
    const engine::Bounds2D box = edge->Bounds();
    minpos = engine::Vector3{Round2(box.min.x), Round2(box.min.y), 0.0f};
    maxpos = engine::Vector3{Round2(box.max.x), Round2(box.max.y), 0.0f};
}

std::optional<engine::Vector3> GlobalManager::RandomPos(const engine::Vector3& min,
                                                        const engine::Vector3& max, std::uint32_t masklayer,
                                                        float factor) {
    for (int attempt = 0; attempt < kRandomPosAttempts; ++attempt) {
        const engine::Vector2 point{engine::Random::Range(min.x, max.x), engine::Random::Range(min.y, max.y)};
        // A point counts only if the circle of radius factor around it touches a collider in
        // masklayer; otherwise a new point is drawn, up to the attempt limit.
        if (engine::Physics2D::OverlapCircle(point, factor, masklayer) != nullptr)
            return engine::Vector3{point.x, point.y, 0.0f};
    }
    return std::nullopt;
}

void GlobalManager::DrawRects(const engine::Vector3& min, const engine::Vector3& max) {
    constexpr float kSeconds = 1000.0f;
    const engine::Color red{1.0f, 0.0f, 0.0f, 1.0f};
    const engine::Vector3 corners[] = {
        {min.x, min.y, 0.0f}, {min.x, max.y, 0.0f}, {max.x, max.y, 0.0f}, {max.x, min.y, 0.0f}};
    for (int i = 0; i < 3; ++i)
        engine::DebugLines::DrawLine(corners[i], corners[i + 1], red, kSeconds);
}

void GlobalManager::SaveChat() {
    ChatService::Get().SaveChat();
}

engine::Canvas* GlobalManager::GetUICanvas() {
    static engine::Ref<engine::Canvas> s_Canvas;
    // The search by name runs only while the cached reference yields null. A failed search stores
    // null, so the next call looks again.
    if (engine::Canvas* canvas = s_Canvas.Get())
        return canvas;
    engine::GameObject* root = engine::GameObject::Find("Canvas");
    s_Canvas = root ? root->GetComponent<engine::Canvas>() : nullptr;
    return s_Canvas.Get();
}
