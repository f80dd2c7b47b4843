/*
 * Stands in for the battle by noting calls and counting loops, while each loop keeps a repeating
 * timer registered from construction until Destroy.
 */
#include "services/RecordingBattle.h"

#include <string>

#include "foundation/GlobalManager.h"

RecordingMainLoop::RecordingMainLoop() {
    // The callback captures this, so the timer must be removed before the loop goes; the
    // destructor calls Destroy for that.
    m_TimerId = GlobalManager::TimerInterval().Add(2.0f, 2.0f, [this] { ++m_NetDelayProbes; });
}

RecordingMainLoop::~RecordingMainLoop() {
    Destroy();
}

void RecordingMainLoop::Update() {
    if (!m_Destroyed) {
        ++m_UpdateCount;
    }
}

void RecordingMainLoop::Destroy() {
    // Lets an explicit Destroy be followed by the destructor's.
    if (m_Destroyed) {
        return;
    }
    m_Destroyed = true;
    GlobalManager::TimerInterval().Remove(m_TimerId);
}

std::unique_ptr<IBattleLoop> RecordingBattle::CreateMainLoop() {
    ++LoopsMade;
    return std::make_unique<RecordingMainLoop>();
}

void RecordingBattle::LeaveRoom() {
    Calls.emplace_back("LeaveRoom");
    Started = false;
}

void RecordingBattle::LoadFightRoom(std::int32_t type) {
    Calls.push_back("LoadFightRoom " + std::to_string(type));
}

void RecordingBattle::LeaveRoomByRequest() {
    Calls.emplace_back("LeaveRoomByRequest");
}
