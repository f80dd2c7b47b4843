/*
 * Holds the key frames waiting for the battle and the one being played. Received frames go into
 * FrameQueue, NextKeyFrame moves the oldest into CurrentPerFrame, and GetSyncFrameByUid then looks
 * up a player's action there.
 */
#include "battle/SyncData.h"

#include "net/protocol/UdpSprotoType.h"

SyncData& SyncData::Instance() {
    static SyncData* instance = new SyncData();  // lives for the run
    return *instance;
}

void SyncData::Init() {
    CurrentFrame = 0;
    NewestFrame = 0;
    GameFrame = 0;
}

std::deque<PerFrame>& SyncData::FrameQueue() {
    return m_FrameQueue;
}

bool SyncData::NextKeyFrame() {
    if (m_FrameQueue.empty()) {
        return false;
    }
    // Taking a frame replaces the previous one, so action pointers obtained from that one must not
    // be kept across this call.
    CurrentPerFrame = std::move(m_FrameQueue.front());
    m_FrameQueue.pop_front();
    CurrentFrame = CurrentPerFrame->Frame;
    return true;
}

const UdpSprotoType::PlayerAction* SyncData::GetSyncFrameByUid(std::int64_t uid) const {
    return CurrentPerFrame ? CurrentPerFrame->FindPlayerAction(uid) : nullptr;
}

bool PerFrame::AddPlayerAction(std::int64_t uid, std::shared_ptr<UdpSprotoType::PlayerAction> action) {
    // Adding uids 7, 9 and 7 again leaves the order 7, 9, with 7 holding the second action.
    for (auto& entry : m_PlayerActions) {
        if (entry.first == uid) {
            entry.second = std::move(action);
            return false;
        }
    }
    m_PlayerActions.emplace_back(uid, std::move(action));
    return true;
}

const UdpSprotoType::PlayerAction* PerFrame::FindPlayerAction(std::int64_t uid) const {
    for (const auto& [id, action] : m_PlayerActions) {
        if (id == uid) {
            return action.get();
        }
    }
    return nullptr;
}
