// The battle's per-frame driver, created by GlobalManager's per-frame step on the first frame of a
// started battle.
//
// Creating it starts the driver, including a 2 s repeating timer on GlobalManager::TimerInterval()
// (the network-delay probe). Update() runs one rendered frame of the battle. Destroy() removes the
// timer; the loop does nothing more afterwards.
//
// For now a stand-in until the battle is built: Update() and the probe only count, so tests can see
// the driver run.
//
// Thread: main thread only. Lifetime: from the first frame of a started battle until the room is
// left or abandoned; destroying the object also removes its timer.
#pragma once

#include <cstdint>

class MainLoopManager {
public:
    MainLoopManager();
    ~MainLoopManager();
    MainLoopManager(const MainLoopManager&) = delete;
    MainLoopManager& operator=(const MainLoopManager&) = delete;

    // One rendered frame of the battle; nothing after Destroy().
    void Update();
    // Removes the probe timer and stops the loop. A second call does nothing.
    void Destroy();

    bool IsDestroyed() const { return m_Destroyed; }
    // Frames run and probes fired so far.
    std::int64_t UpdateCount() const { return m_UpdateCount; }
    std::int64_t NetDelayProbes() const { return m_NetDelayProbes; }

private:
    void OnNetDelayTimer();

    std::int64_t m_NetDelayTimerId = -1;
    std::int64_t m_UpdateCount = 0;
    std::int64_t m_NetDelayProbes = 0;
    bool m_Destroyed = false;
};
