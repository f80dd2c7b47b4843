// The battle's frame-sync record: the queue of received key frames, the key frame of the game step
// being run, and the counters of the battle driver's key-frame loop (MainLoopManager.h).
//
// Thread: main thread only. Lifetime: one instance, created on first use, lives for the run.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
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
    // Adds the action of a uid. A uid that already has one keeps its place and takes the new action
    // (the last one named wins); false then.
    bool AddPlayerAction(std::int64_t uid, std::shared_ptr<UdpSprotoType::PlayerAction> action);
    // The action of a uid, or null.
    const UdpSprotoType::PlayerAction* FindPlayerAction(std::int64_t uid) const;

private:
    std::vector<ActionEntry> m_PlayerActions;
};

// Per-actor frame records of the sync model. The battle reads its actions from the key frames'
// PlayerAction records instead; these are kept as plain values for tools and later use.
struct SyncAction {
    bool Jump = false;
    bool Attack = false;
    std::int32_t Dir = 0;
    float X = 0.0f;
    float Y = 0.0f;
    std::int32_t Order = 0;
};

struct SyncFrame {
    bool Jump = false;
    bool Attack = false;
    std::int32_t Dir = 0;
    std::int32_t SkillId = 0;
    engine::Vector2 pos;
    // A new frame assumes the actor stands.
    bool IsGround = true;
};

struct PlayerFrame {
    std::int32_t Dir = 0;
    bool Jump = false;
    bool Attack = false;
    bool Skill = false;
    bool Hurt = false;
    bool Dead = false;
    bool TriggerTrap = false;
    bool PickUp = false;
    bool AddPoint = false;
    bool Reborn = false;
    std::int32_t Displacement = 0;
    std::int32_t SkillId = 0;
    bool IsGround = false;
    engine::Vector2 pos;
};

class SyncData {
public:
    static SyncData& Instance();

    // Resets the counters (CurrentFrame, NewestFrame, GameFrame to 0); the queue and CurrentPerFrame
    // stay as they are. Called when a battle driver is created.
    void Init();

    // Key frames in arrival order, created empty on first use; the battle takes one per game step
    // and clears the queue when the room is left.
    std::deque<PerFrame>& FrameQueue();

    // A key frame newer than the last one taken has been received (CurrentFrame < NewestFrame).
    bool HasNewestKeyFrame() const { return CurrentFrame < NewestFrame; }
    // The game steps of the current key frame are done (GameFrame >= TotalFrame).
    bool FinishGameFrame() const { return GameFrame >= TotalFrame; }
    // Takes the oldest queued key frame into CurrentPerFrame and sets CurrentFrame to its number;
    // false (and nothing changes) when the queue is empty.
    bool NextKeyFrame();
    // The current key frame's action of a uid, or null when no key frame is current or it holds
    // none for the uid. Valid until the game step that took the key frame ends.
    const UdpSprotoType::PlayerAction* GetSyncFrameByUid(std::int64_t uid) const;

    // The key frame of the game step being run; none between game steps (the step drops it).
    std::optional<PerFrame> CurrentPerFrame;
    // Number of the key frame last taken from the queue.
    std::int32_t CurrentFrame = 0;
    // The highest key-frame number received (the push handler raises it).
    std::int32_t NewestFrame = 0;
    // Game steps run since a key frame was last taken.
    std::int32_t GameFrame = 0;
    // Game steps per key frame.
    static constexpr std::int32_t TotalFrame = 1;
    // Length of one game step in ms: the delta of every game step.
    static constexpr std::int32_t GamePerFrameTime = 50;

private:
    SyncData() = default;

    std::deque<PerFrame> m_FrameQueue;
};
