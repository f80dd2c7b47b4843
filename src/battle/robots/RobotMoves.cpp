// A robot's hands: the direction and action leaves write the robot's pending RobotAction, never the
// actor itself (the wish comes back as the robot's action in a later key frame), except StopDir,
// which also stops the actor at once. Next to them the direction, attack and jump cool-downs.
#include "engine/core/Transform.h"

#include "battle/EntityActor.h"
#include "battle/robots/AICommon.h"
#include "battle/robots/Robot2.h"
#include "net/protocol/UdpSprotoType.h"

namespace {

// These bits share the actions field with the report bits in RobotReports.cpp (0x8, 0x10, 0x20,
// 0x40, 0x100), so a new bit must collide with neither set.
constexpr std::int64_t kJumpBit = 0x1;
constexpr std::int64_t kAttackBit = 0x2;
constexpr std::int64_t kSkillBit = 0x4;
// The robot's attack cool-down, ms.
constexpr std::int32_t kRobotAttackCD = 1500;

}  // namespace

// With both the drawn and the elapsed direction times at 0, the first CheckDirCD finds no
// cool-down running (0 < 0 is false) and draws the first real one.
void EntityActor::InitAI() {
    m_RobotAttackCD = false;
    m_AttackCD = 0;
    m_DirRandomTime = 0;
    m_DirDuringTime = 0;
    m_JumpDuringTime = 0;
    m_JumpRandomTime = 0;
    BlackBoard = std::make_unique<::BlackBoard>();
}

void EntityActor::Execute() {
    if (!BlackBoard) {
        return;
    }
    BlackBoard->Reset();
    Robot2::Instance().Execute(*this);
}

void EntityActor::AIUpdate(std::int32_t delta) {
    if (m_RobotAttackCD) {
        m_AttackCD += delta;
        // The comparison is strict and the surplus is dropped: in steps of 100 ms the flag clears
        // at 1600, not at 1500.
        if (m_AttackCD > kRobotAttackCD) {
            m_AttackCD = 0;
            m_RobotAttackCD = false;
        }
    }
    m_DirDuringTime += delta;
    m_JumpDuringTime += delta;
}

UdpSprotoType::RobotAction& EntityActor::PendingAction() {
    // Created on first use; later leaves and reports then add to the same record for as long as it
    // stays pending.
    if (!RobotAction) {
        RobotAction = std::make_shared<UdpSprotoType::RobotAction>();
    }
    return *RobotAction;
}

engine::Vector2 EntityActor::WorldPos() const {
    if (const engine::GameObject* object = Obj.Get()) {
        const engine::Vector3 at = object->GetTransform().Position();
        return {at.x, at.y};
    }
    return Pos;
}

void EntityActor::WritePos() {
    PendingAction().SetPos(FightRequest::Pos(WorldPos()));
}

void EntityActor::WriteDir(std::int32_t dir) {
    // The direction travels as hundredths: -1 becomes -100, 0 stays 0.
    PendingAction().SetDir(100 * dir);
    WritePos();
    // Writing a direction restarts the direction cool-down, so a change made for another reason
    // also delays the next random one.
    RandomDirCDTime();
}

bool EntityActor::NotDir() {
    WriteDir(-Facing());
    return true;
}

bool EntityActor::FrontDir() {
    if (Dir() != Facing()) {
        WriteDir(Facing());
    }
    return true;
}

bool EntityActor::RandomDir() {
    const std::int32_t r = AICommon::GetRandom(0, 100);
    const std::int32_t current = Dir();
    std::int32_t next = current;
    // A standing robot sets off the way it faces for r below 80, otherwise backwards. A moving one
    // keeps going below 80, stops from 80 to 89 and reverses from 90.
    if (current == 0) {
        next = r < 80 ? Facing() : -Facing();
    } else if (r >= 90) {
        next = -current;
    } else if (r >= 80) {
        next = 0;
    }
    // An unchanged direction is not written, so the cool-down is not restarted either.
    if (next != current) {
        WriteDir(next);
    }
    return true;
}

bool EntityActor::StopDir() {
    m_Dir = 0;
    WriteDir(0);
    return true;
}

bool EntityActor::DoAttack() {
    UdpSprotoType::RobotAction& action = PendingAction();
    // Or-ing keeps the bits of earlier leaves: a jump followed by an attack gives 0x1 | 0x2 = 0x3.
    action.SetActions(action.actions() | kAttackBit);
    WritePos();
    if (BlackBoard) {
        BlackBoard->DoAttack = true;
    }
    // Starts the cool-down that AIUpdate counts and ends.
    m_RobotAttackCD = true;
    return true;
}

bool EntityActor::DoJump() {
    UdpSprotoType::RobotAction& action = PendingAction();
    action.SetActions(action.actions() | kJumpBit);
    WritePos();
    return true;
}

bool EntityActor::DoSkill() {
    UdpSprotoType::RobotAction& action = PendingAction();
    action.SetActions(action.actions() | kSkillBit);
    WritePos();
    if (BlackBoard) {
        BlackBoard->DoSkill = true;
    }
    return true;
}

void EntityActor::RandomDirCDTime() {
    m_DirRandomTime = AICommon::GetRandom(DirRandomMinxTime, DirRandomMaxTime);
    m_DirDuringTime = 0;
}

// True means the current direction still has to be held. Once the time is up, the call itself
// draws the next period, so asking again at once normally gives true.
bool EntityActor::CheckDirCD() {
    if (m_DirDuringTime < m_DirRandomTime) {
        return true;
    }
    RandomDirCDTime();
    return false;
}

void EntityActor::RandomJump() {
    m_JumpRandomTime = AICommon::GetRandom(JumpRandomMinTime, JumpRandomMaxTime);
    m_JumpDuringTime = 0;
}

bool EntityActor::CheckJumpCD() {
    if (m_JumpDuringTime < m_JumpRandomTime) {
        RandomJump();
        return true;
    }
    return false;
}
