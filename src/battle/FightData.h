// The state of one battle room, from room entry (FightManager::InitGameFight) to room exit
// (FightManager::LeaveRoom: ClearAll, then dropped).
//
// Every container is created empty on first access and owned by the record; after ClearAll a
// container that is accessed again is a new, empty one. For now the record holds what exists of
// the battle: the bullet and trap containers and the kill-notice queue (the actors, robot queue,
// resources, item boxes and ability icons join it with their parts).
//
// Thread: main thread only. Lifetime: see above; references into it are valid until ClearAll or the
// record's end.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "battle/BulletContainer.h"
#include "battle/TrapContainer.h"

class FightManager;

class FightData {
public:
    explicit FightData(FightManager& manager) : m_FightManager(&manager) {}

    // The battle manager the record belongs to.
    FightManager& Manager() const { return *m_FightManager; }

    // Live bullets, advanced by real time once per rendered frame.
    ::BulletContainer& BulletContainer();
    // Live traps, advanced by every game step.
    ::TrapContainer& TrapContainer();
    // Kill notices to show, first in first out (filled on deaths, drained by the heads-up display).
    std::deque<std::string>& NotifyQueue();

    // Kept in the record; nothing in the battle reads or writes them.
    std::uint32_t FrameNum = 0;
    std::int32_t StartTime = 0;
    std::int32_t StartFrame = 0;

    // Clears the battle's objects, in this order: the notice queue is dropped, then the bullets and
    // then the traps are cleared and their containers dropped.
    void ClearAll();

private:
    FightManager* m_FightManager;
    std::unique_ptr<std::deque<std::string>> m_NotifyQueue;
    std::unique_ptr<::BulletContainer> m_BulletContainer;
    std::unique_ptr<::TrapContainer> m_TrapContainer;
};
