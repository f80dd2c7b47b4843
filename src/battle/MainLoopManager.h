// The battle's per-frame driver, created by GlobalManager's per-frame step (through the battle
// service, BattleServices.h) on the first frame of a started battle.
//
// Creating it starts the driver, including a 2 s repeating timer on GlobalManager::TimerInterval()
// (the network-delay probe). Update() runs one rendered frame of the battle. Destroy() removes the
// timer; the loop does nothing more afterwards.
//
// For now only the driver's frame: Update() and the probe do nothing yet (the battle's game step and
// the latency probe come with the battle).
//
// Thread: main thread only. Lifetime: from the first frame of a started battle until the room is
// left or abandoned; destroying the object also removes its timer.
#pragma once

#include <cstdint>

#include "foundation/BattleService.h"

class MainLoopManager final : public IBattleLoop {
public:
    MainLoopManager();
    ~MainLoopManager() override;
    MainLoopManager(const MainLoopManager&) = delete;
    MainLoopManager& operator=(const MainLoopManager&) = delete;

    // One rendered frame of the battle; nothing after Destroy().
    void Update() override;
    // Removes the probe timer and stops the loop. A second call does nothing.
    void Destroy() override;

    bool IsDestroyed() const { return m_Destroyed; }

private:
    void OnNetDelayTimer();

    std::int64_t m_TimeId = -1;
    bool m_Destroyed = false;
};
