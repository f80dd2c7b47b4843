// An animation state machine over a skeleton animation component: flags in (ground, jump and
// attack presses, direction, vertical speed, hit and death), one motion out, played on track 0.
// Nothing in the battle creates it (actors are animated by their Animator); it is kept as the
// figure's own motion logic.
//
// UpdateMotion: death and behit flags win (the motion becomes death or behit, nothing is played);
// otherwise the next motion follows from the current one:
//   idle   -> jump (grounded, jump pressed), then run (grounded, moving), then attack (attack
//             pressed); finally fall when falling in the air and the choice is not jump;
//   run    -> jump (YSpeed > 1), then attack, then idle (still, grounded); then the same fall rule;
//   jump   -> run or idle once grounded with YSpeed < 1, then attack; grounded with jump pressed
//             asks for a restart of the jump;
//   fall   -> run or idle when grounded, else fall; then attack;
//   attack -> run or idle when grounded and the attack is over, then jump when YSpeed != 0 and the
//             attack is over;
//   behit  -> run or idle when grounded, in the air fall when falling, else behit;
//   walk, death stay.
// A final choice of attack sets IsAttacking. A changed motion plays the clip of its name on track 0
// (looping for idle and run; the component's time scale 1.5 for attack, 1 otherwise) with the
// callbacks registered for it; an unchanged one with ReStart set plays its entry again from 0.
// Registered at construction: jump + Interrupt clears IsJumping, attack + Compelete and attack +
// Interrupt clear IsAttacking.
//
// Thread: main thread only. Lifetime: the caller's; it reads its component through a weak handle
// and takes its callbacks off the track entry it started when it goes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Object.h"

namespace engine {
class SkeletonAnimation;
class TrackEntry;
}  // namespace engine

enum class ActionStatus { idle = 0, walk = 1, run = 2, jump = 3, fall = 4, attack = 5, behit = 6, death = 7 };
enum class SkeletonCallbackType { Start = 0, Compelete = 1, Interrupt = 2, End = 3 };

// The clip name of a motion ("idle", "run", ...).
std::string ActionStatusName(ActionStatus status);

class SkeletonController {
public:
    explicit SkeletonController(engine::SkeletonAnimation* skeleton);
    ~SkeletonController();
    SkeletonController(const SkeletonController&) = delete;
    SkeletonController& operator=(const SkeletonController&) = delete;

    bool IsGround = false;
    bool IsJumping = false;
    bool IsAttacking = false;
    bool IsBehit = false;
    bool IsDeath = false;
    bool JumpDown = false;
    bool AttackDown = false;
    float Dir = 0.0f;
    float YSpeed = 0.0f;
    ActionStatus CurrentMotion = ActionStatus::idle;
    ActionStatus LastMotion = ActionStatus::idle;
    bool ReStart = false;

    // One action per (motion, callback type); a second registration replaces the first.
    void RegisterCallback(ActionStatus status, SkeletonCallbackType type, std::function<void()> action);
    void Clear() { m_Callbacks.clear(); }

    bool SetJump(bool jump);
    bool IsCanJump() const { return IsGround && JumpDown; }
    bool SetAttack(bool attack);
    bool IsCanAttack() const { return AttackDown && CurrentMotion != ActionStatus::attack; }
    bool IsCanRun() const { return IsGround && Dir != 0.0f; }
    bool IsCanFall() const { return YSpeed < 0.0f && !IsGround && CurrentMotion != ActionStatus::jump; }
    bool IsCanIdle() const { return Dir == 0.0f && IsGround; }
    bool IsCanBehit() const { return !IsBehit; }
    bool CheckLoop(ActionStatus status) const;
    // The duration of the motion's clip in seconds; 0 (logged) when the figure has none.
    float GetAnimationTime(ActionStatus status) const;

    void UpdateMotion();

private:
    ActionStatus Next() const;
    void Play();

    engine::Ref<engine::SkeletonAnimation> m_Skeleton;
    std::map<std::pair<ActionStatus, SkeletonCallbackType>, std::function<void()>> m_Callbacks;
    std::shared_ptr<engine::TrackEntry> m_Current;
};
