// The recording double of the battle service (foundation/BattleService.h) for the tests of the layers
// below the battle: GameStart is a plain flag the test sets, LeaveRoom is recorded, the loops made
// are counted, and the loops keep the driver's contract (a 2 s repeating probe timer on
// GlobalManager::TimerInterval() from creation to Destroy) while counting what they are asked.
//
// Install it with ScopedService<IBattleService> (ScopedService.h). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/BattleService.h"
#include "services/ScopedService.h"

class RecordingMainLoop final : public IBattleLoop {
public:
    RecordingMainLoop();
    ~RecordingMainLoop() override;

    void Update() override;
    void Destroy() override;

    bool IsDestroyed() const { return m_Destroyed; }
    // Frames run and probes fired so far.
    std::int64_t UpdateCount() const { return m_UpdateCount; }
    std::int64_t NetDelayProbes() const { return m_NetDelayProbes; }

private:
    std::int64_t m_TimerId = -1;
    std::int64_t m_UpdateCount = 0;
    std::int64_t m_NetDelayProbes = 0;
    bool m_Destroyed = false;
};

class RecordingBattle final : public IBattleService {
public:
    bool GameStart() const override { return Started; }
    std::unique_ptr<IBattleLoop> CreateMainLoop() override;
    void LeaveRoom() override;
    // Recorded as "LoadFightRoom <type>" and "LeaveRoomByRequest".
    void LoadFightRoom(std::int32_t type) override;
    void LeaveRoomByRequest() override;

    // What GameStart() answers (LeaveRoom clears it).
    bool Started = false;
    // Calls by operation name ("LeaveRoom", ...), oldest first.
    std::vector<std::string> Calls;
    // Loops made by CreateMainLoop so far.
    int LoopsMade = 0;
};
