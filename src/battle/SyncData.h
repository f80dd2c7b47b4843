// The battle's frame-sync record: the queue of received key frames and the newest frame number.
//
// Thread: main thread only. Lifetime: one instance, created on first use, lives for the run.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

// One key frame as queued for the battle. The lists are absent (none) until the frame carries them.
struct PerFrame {
    std::int32_t Frame = 0;
    std::int64_t Time = 0;  // the key frame's time as received (the server's value x 10)
    std::optional<std::vector<std::int64_t>> LeavePlayers;  // uids that left
    bool RefreshItemBox = false;
    std::int64_t MainClient = 0;  // uid of the main client, 0 when none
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
