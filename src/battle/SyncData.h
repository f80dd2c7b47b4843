// The battle's frame-sync record: the queue of received key frames and the newest frame number.
//
// Thread: main thread only. Lifetime: one instance, created on first use, lives for the run.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "platform/sproto/Encoder.h"

#include "net/protocol/UdpSprotoTypeFwd.h"

// One key frame as queued for the battle. The lists are null (none) until the frame carries them;
// they share the decoded records of the key-frame message.
struct PerFrame {
    using ActionEntry = std::pair<std::int64_t, std::shared_ptr<UdpSprotoType::PlayerAction>>;

    std::int32_t Frame = 0;
    std::int64_t Time = 0;  // the key frame's time as received (the server's value x 10)
    std::shared_ptr<platform::sproto::RecordList<UdpSprotoType::Trap>> TrapList;
    std::shared_ptr<platform::sproto::RecordList<UdpSprotoType::UserStatus>> NewPlayers;
    std::shared_ptr<platform::sproto::IntegerList> LeavePlayers;  // uids that left
    std::shared_ptr<platform::sproto::RecordList<UdpSprotoType::Resource>> RefreshSource;
    bool RefreshItemBox = false;
    std::int64_t MainClient = 0;  // uid of the main client, 0 when none

    // The players' actions by uid, in the order they were added (empty at first).
    const std::vector<ActionEntry>& PlayerActions() const { return m_PlayerActions; }
    // Adds the action of a uid; false (and nothing changes) when the uid already has one.
    bool AddPlayerAction(std::int64_t uid, std::shared_ptr<UdpSprotoType::PlayerAction> action);
    // The action of a uid, or null.
    const UdpSprotoType::PlayerAction* FindPlayerAction(std::int64_t uid) const;

private:
    std::vector<ActionEntry> m_PlayerActions;
};

class SyncData {
public:
    static SyncData& Instance();

    // Key frames in arrival order, created empty on first use; the battle takes one per game step
    // and clears the queue when the room is left.
    std::deque<PerFrame>& FrameQueue();

    // The highest key-frame number received.
    std::int32_t NewestFrame = 0;

private:
    SyncData() = default;

    std::deque<PerFrame> m_FrameQueue;
};
