/*
 * Picks a figure's motion from flags its owner sets and plays the matching clip. The owner writes
 * the ground, speed, direction and press flags, then calls UpdateMotion, which saves the old
 * motion, lets Next choose the new one and has Play compare the two. Control also comes back from
 * the animation: callbacks on the track entry clear IsAttacking and IsJumping, and Next reads
 * IsAttacking on a later update to decide whether an attack may end.
 */
#include "battle/SkeletonController.h"

#include "engine/anim/SkeletonComponents.h"
#include "engine/core/Log.h"

namespace {

// grounded: run when moving, idle when still.
ActionStatus OnGround(float dir) {
    // The sign of dir does not matter: -1 and 1 both run.
    return dir != 0.0f ? ActionStatus::run : ActionStatus::idle;
}

}  // namespace

std::string ActionStatusName(ActionStatus status) {
    switch (status) {
        case ActionStatus::idle:
            return "idle";
        case ActionStatus::walk:
            return "walk";
        case ActionStatus::run:
            return "run";
        case ActionStatus::jump:
            return "jump";
        case ActionStatus::fall:
            return "fall";
        case ActionStatus::attack:
            return "attack";
        case ActionStatus::behit:
            return "behit";
        case ActionStatus::death:
            return "death";
    }
    return "idle";
}

// These actions capture this, which is why the class cannot be copied. Attack needs both of its
// callbacks: while IsAttacking is set, Next has no way out of attack, so a clip that finishes or
// is cut off must clear it.
SkeletonController::SkeletonController(engine::SkeletonAnimation* skeleton) : m_Skeleton(skeleton) {
    RegisterCallback(ActionStatus::jump, SkeletonCallbackType::Interrupt, [this] { IsJumping = false; });
    RegisterCallback(ActionStatus::attack, SkeletonCallbackType::Compelete, [this] { IsAttacking = false; });
    RegisterCallback(ActionStatus::attack, SkeletonCallbackType::Interrupt, [this] { IsAttacking = false; });
}

SkeletonController::~SkeletonController() {
    if (m_Current) {
        // The track entry is shared and can outlive the controller; a callback fired later would
        // write to a destroyed object.
        m_Current->onStart = m_Current->onComplete = m_Current->onInterrupt = m_Current->onEnd = nullptr;
    }
}

void SkeletonController::RegisterCallback(ActionStatus status, SkeletonCallbackType type,
                                          std::function<void()> action) {
    // Play copies the actions onto the entry when a clip starts, so a registration made during a
    // clip counts from the next time that motion starts.
    m_Callbacks[{status, type}] = std::move(action);
}

bool SkeletonController::SetJump(bool jump) {
    // The press is stored even in the air, where the result is false; it stays set until the next
    // SetJump.
    JumpDown = jump;
    return IsGround && jump;
}

bool SkeletonController::SetAttack(bool attack) {
    AttackDown = attack;
    return attack && CurrentMotion != ActionStatus::attack;
}

bool SkeletonController::CheckLoop(ActionStatus /*status*/) const {
    return CurrentMotion == ActionStatus::idle || CurrentMotion == ActionStatus::run;
}

float SkeletonController::GetAnimationTime(ActionStatus status) const {
    const engine::SkeletonAnimation* skeleton = m_Skeleton.Get();
    const engine::SkeletonAnimationClip* clip =
        skeleton != nullptr && skeleton->IsValid() ? skeleton->Data()->FindAnimation(ActionStatusName(status))
                                                   : nullptr;
    if (clip == nullptr) {
        engine::Log::Warning("there is no animation type of this");
        return 0.0f;
    }
    // This is the clip's own length, without the time scale: an attack clip of 0.9 s returns 0.9,
    // though at scale 1.5 it plays for 0.6 s.
    return clip->duration;
}

// Within a case the tests are not exclusive: a later one overwrites an earlier choice, so their
// order is the priority. Idle on the ground with jump pressed and Dir 1 first picks jump, then
// run; if YSpeed is 5 at the next update, run becomes jump.
ActionStatus SkeletonController::Next() const {
    const bool air = !IsGround;
    ActionStatus next = CurrentMotion;
    switch (CurrentMotion) {
        case ActionStatus::idle:
            if (IsGround && JumpDown)
                next = ActionStatus::jump;
            if (IsGround && Dir != 0.0f)
                next = ActionStatus::run;
            if (AttackDown)
                next = ActionStatus::attack;
            // Falling also beats an attack press: idle in the air with YSpeed -2 and AttackDown
            // gives fall, and the next update turns fall into attack if the press is still held.
            if (YSpeed < 0.0f && air && next != ActionStatus::jump)
                next = ActionStatus::fall;
            break;
        case ActionStatus::run:
            if (YSpeed > 1.0f)
                next = ActionStatus::jump;
            if (AttackDown)
                next = ActionStatus::attack;
            if (Dir == 0.0f && IsGround)
                next = ActionStatus::idle;
            if (YSpeed < 0.0f && air && next != ActionStatus::jump)
                next = ActionStatus::fall;
            break;
        case ActionStatus::jump:
            // Being grounded is not enough to end a jump: at take-off the ground flag may still be
            // set, and a YSpeed of 1 or more keeps the jump going.
            if (IsGround && YSpeed < 1.0f)
                next = OnGround(Dir);
            if (AttackDown)
                next = ActionStatus::attack;
            break;
        case ActionStatus::fall:
            next = IsGround ? OnGround(Dir) : ActionStatus::fall;
            if (AttackDown)
                next = ActionStatus::attack;
            break;
        case ActionStatus::attack:
            if (IsGround && !IsAttacking)
                next = OnGround(Dir);
            // Once the attack is over, vertical speed outranks the ground: grounded with Dir 1 and
            // YSpeed 0.5 picks run, then jump.
            if (YSpeed != 0.0f && !IsAttacking)
                next = ActionStatus::jump;
            break;
        case ActionStatus::behit:
            // Reached after the owner has cleared IsBehit, since UpdateMotion returns earlier
            // while it is set.
            next = IsGround ? OnGround(Dir) : (YSpeed < 0.0f ? ActionStatus::fall : ActionStatus::behit);
            break;
        case ActionStatus::walk:
        case ActionStatus::death:
            break;
    }
    return next;
}

void SkeletonController::UpdateMotion() {
    // Must come before any change to CurrentMotion, because Play detects a new motion by comparing
    // the two.
    LastMotion = CurrentMotion;
    if (IsDeath) {
        CurrentMotion = ActionStatus::death;
        return;
    }
    if (IsBehit) {
        CurrentMotion = ActionStatus::behit;
        return;
    }
    if (CurrentMotion == ActionStatus::jump && IsGround && JumpDown) {
        // Jumping again straight from a jump leaves the motion unchanged, so Play would not start
        // a clip; the flag makes it rewind the current one. Grounded with jump pressed and YSpeed
        // 5, Next stays at jump and the entry goes back to 0.
        ReStart = true;
    }
    CurrentMotion = Next();
    if (CurrentMotion == ActionStatus::attack) {
        IsAttacking = true;
    }
    Play();
}

void SkeletonController::Play() {
    engine::SkeletonAnimation* skeleton = m_Skeleton.Get();
    if (skeleton == nullptr || !skeleton->IsValid()) {
        return;
    }
    // Starting a clip just on a change lets a running one advance instead of beginning again at
    // each update.
    if (CurrentMotion != LastMotion) {
        const bool loop = CurrentMotion == ActionStatus::idle || CurrentMotion == ActionStatus::run;
        // The scale belongs to the whole component, so it has to be put back to 1 when an attack
        // gives way to another motion.
        skeleton->SetTimeScale(CurrentMotion == ActionStatus::attack ? 1.5f : 1.0f);
        m_Current = skeleton->SetAnimation(0, ActionStatusName(CurrentMotion), loop);
        if (!m_Current) {
            return;
        }
        const auto hook = [this](SkeletonCallbackType type) -> engine::TrackCallback {
            const auto found = m_Callbacks.find({CurrentMotion, type});
            if (found == m_Callbacks.end()) {
                return nullptr;
            }
            std::function<void()> action = found->second;
            return [action](engine::TrackEntry&) { action(); };
        };
        m_Current->onStart = hook(SkeletonCallbackType::Start);
        m_Current->onComplete = hook(SkeletonCallbackType::Compelete);
        m_Current->onInterrupt = hook(SkeletonCallbackType::Interrupt);
        m_Current->onEnd = hook(SkeletonCallbackType::End);
    } else if (ReStart && m_Current) {
        ReStart = false;
        m_Current->SetTrackTime(0.0f);
    }
}
