// The battle's requests to the server during a fight, and the receiving end of the key-frame push.
//
// Every send builds a fresh body with exactly the fields named below and hands it to the battle
// session through UserHelper (dropped there while the battle session is down). Only GameStartRequest
// waits for a reply; every other send travels without a session.
//
// Units on the wire: positions are world units x 100 in single precision, truncated toward zero;
// directions are -100, 0 or 100 (the battle's -1, 0 or 1 x 100).
//
// Thread: main thread only. Lifetime: static; the two push callbacks stay registered from
// RegisterEvent until UnRegisterEvent (or a disconnect, which empties the slots).
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "platform/sproto/Encoder.h"

namespace UdpSprotoType {
class FrameActions;
class Pos;
class Upos;
class RobotAction;
class RobotStatus;
class Roommate;
}  // namespace UdpSprotoType

// What a hit report is made of (the `type` of a hit report).
enum class AttackType : std::int32_t { Normal = 1, Skill = 2, Infect = 3, TriggerTap = 4 };

class FightRequest {
public:
    FightRequest() = delete;

    // World units to wire units: value x 100 in single precision, truncated toward zero
    // (1.257 gives 125, -0.009 gives 0).
    static std::int64_t ToWire(float value);
    // A new wire position of p.
    static std::shared_ptr<UdpSprotoType::Pos> Pos(engine::Vector2 p);

    // gamestart with the start position; `action` runs (main thread) on its successful reply.
    static void GameStartRequest(engine::Vector2 pos, std::function<void()> action);
    // dir is the battle's direction -1, 0 or 1.
    static void SendNewDir(std::int32_t dir, engine::Vector2 pos, bool isground);
    // Plays the battle sound "jump" first.
    static void SendNewJump(engine::Vector2 pos);
    // Plays the battle sound "attack" first.
    static void SendNewAttack(engine::Vector2 pos, bool isground);
    static void UseSkillRequest(engine::Vector2 pos);
    // displacement is sent only when it is not 0.
    static void CommitPos(engine::Vector2 pos, std::int32_t displacement);
    static void PickUpRequest(std::int32_t id, engine::Vector2 pos);
    static void AddPointRequest(std::int32_t type);
    static void RebornRequest(bool bCharge);
    // skillid and trapid are sent only when not 0; the body shares `uposs`.
    static void SendHit(AttackType type,
                        std::shared_ptr<platform::sproto::RecordList<UdpSprotoType::Upos>> uposs,
                        std::int32_t skillid, std::int32_t trapid);
    static void SendTrap(std::int32_t skillid, const std::vector<engine::Vector2>& positions);
    // The body shares the caller's lists.
    static void UploadRobots(
        std::shared_ptr<platform::sproto::RecordList<UdpSprotoType::RobotAction>> actions,
        std::shared_ptr<platform::sproto::RecordList<UdpSprotoType::RobotStatus>> status,
        std::shared_ptr<platform::sproto::IntegerList> leaves);

    // Registers TimeOver (slot SYNC_TIMEUP) and UpdateSyncPlayerActions (slot SYNC_PLAYERACTIONS),
    // keeping callbacks already in those slots. UnRegisterEvent removes both slots.
    static void RegisterEvent();
    static void UnRegisterEvent();

    // Slot SYNC_PLAYERACTIONS: the pushed key frame (a FrameActions body) into ParseFrameAction. A
    // payload of another type is logged and ignored.
    static void UpdateSyncPlayerActions(std::any payload);
    // Queues one key frame on SyncData::Instance() through the battle's frame-sync service
    // (FrameSyncService.h; the field mapping is in battle/BattleServices.cpp). A uid named twice
    // keeps its last action; the rest of the frame is still taken (logged once per frame).
    static void ParseFrameAction(const std::shared_ptr<UdpSprotoType::FrameActions>& frame);

    // Slot SYNC_TIMEUP: finds the player's 1-based place in the pushed `roommate` list (the list's
    // length when the player is not in it: placed last) and hands it with the list (never null; empty
    // when the push has none) to the handler the battle installed (SetTimeOverHandler).
    using Roommates = std::shared_ptr<platform::sproto::RecordList<UdpSprotoType::Roommate>>;
    using TimeOverAction = std::function<void(std::int32_t place, Roommates roommates)>;
    static void TimeOver(std::any payload);
    // Installed by the battle: ends the fight and leads through the result screens.
    static void SetTimeOverHandler(TimeOverAction handler);
};
