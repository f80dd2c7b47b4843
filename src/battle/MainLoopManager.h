// The battle's per-frame driver, created by GlobalManager's per-frame step (through the battle
// service, BattleServices.h) on the first frame of a started battle.
//
// Creating it resets SyncData's counters and starts a repeating timer (start 0 s, every 2 s) on
// GlobalManager::TimerInterval() for the network-delay probe: each firing asks the lobby for its
// round trip (GlobalManager::GetNetDelay) and raises "PingSet" with the delay in ms when it answers. Update()
// runs one rendered frame of the battle:
//   1. samples the controls and sends them from the place of the player's own actor: a new
//      direction when the horizontal axis changed (any difference) and the actor's object is
//      active, a jump when "Jump" went down and the actor can jump, an attack for every press of
//      "Attack" (the cooldown is the button's), a skill use for "Skill"; with no own actor in the
//      scene nothing is sent;
//   2. the key-frame loop: one game step, FightManager::Update(50), per queued key frame, oldest
//      first, at most kMaxKeyFramesPerFrame key frames per rendered frame. A step without a key
//      frame runs on the driver's first frame and on the frame after one that reached the limit.
//      Keyless steps never run ahead of the server: once the current key frame's step is done and
//      the queue is empty, the loop stops, whatever the newest frame number says;
//   3. advances the battle's bullets by the real duration of the rendered frame (ms, truncated).
// Destroy() removes the timer; the loop does nothing more afterwards.
//
// Thread: main thread only. Lifetime: from the first frame of a started battle until the room is
// left or abandoned; destroying the object also removes its timer.
#pragma once

#include <cstdint>

#include "foundation/BattleService.h"

class FightManager;

// The virtual buttons of the on-screen controls.
enum class SkillType : int { Jump = 0, Attack = 1, Skill = 2 };
constexpr const char* SkillTypeName(SkillType type) {
    return type == SkillType::Jump ? "Jump" : type == SkillType::Attack ? "Attack" : "Skill";
}

class MainLoopManager final : public IBattleLoop {
public:
    // Key frames taken in one rendered frame at most (2.45 s of battle).
    static constexpr int kMaxKeyFramesPerFrame = 49;

    MainLoopManager();
    ~MainLoopManager() override;
    MainLoopManager(const MainLoopManager&) = delete;
    MainLoopManager& operator=(const MainLoopManager&) = delete;

    // One rendered frame of the battle; nothing after Destroy().
    void Update() override;
    // Removes the probe timer and stops the loop. A second call does nothing.
    void Destroy() override;

    bool IsDestroyed() const { return m_Destroyed; }

    // The horizontal control axis in the previous and in the current rendered frame (-1, 0 or 1).
    float LastDir = 0.0f;
    float Dir = 0.0f;

private:
    void SendInput();
    void UpdateKeyFrames();
    void OnNetDelayTimer();

    FightManager* m_FightManager;
    std::int64_t m_TimeId = -1;
    bool m_Destroyed = false;
};
