/*
 * Defines how each leaf of the robot tree answers, by forwarding to the actor it is given. Two
 * macros generate the bodies: one returns the value of an expression, the other makes a call and
 * then answers true. The leaves keep nothing between calls, so one object can serve every robot.
 */
#include "battle/robots/RobotLeaves.h"

#include "battle/EntityActor.h"

namespace AILeaves {

// Hit points below which a robot keeps away from its target.
constexpr std::int32_t kLowHp = 200;

// The answer is pasted into the body and refers to the parameter by name, so it must be called
// entity. Each Name needs its class declared in the header first.
#define AI_ASK(Name, answer)                  \
    bool Name::Execute(EntityActor& entity) { \
        return answer;                        \
    }
// The call's own result is dropped. In a sequence such a leaf therefore never blocks the steps
// after it, and in a selector it ends the search; the tree's negated SearchTarget relies on this.
#define AI_DO(Name, call)                     \
    bool Name::Execute(EntityActor& entity) { \
        call;                                 \
        return true;                          \
    }

// Entries without parentheses, such as IsGround, read a field of the actor; the others call it. A
// leaf may share its name with an actor method, because entity.X is looked up in EntityActor.
// PlayerHpLow is strict: 199 hit points are low, 200 are not.
AI_ASK(BackPassable, entity.BackPassable())
AI_ASK(CheckAttack, entity.CheckAttack())
AI_ASK(CheckAttackDir, entity.CheckAttackDir())
AI_ASK(CheckAttackTarget, entity.CheckAttackTarget())
AI_ASK(CheckBridge, entity.CheckBridge())
AI_ASK(CheckBulletJump, entity.CheckBulletJump())
AI_ASK(CheckDirCD, !entity.CheckDirCD())
AI_ASK(CheckFight, entity.CheckFight())
AI_ASK(CheckFollow, entity.CheckFollow())
AI_ASK(CheckFollowDir, entity.CheckFollowDir())
AI_ASK(CheckJumpCD, entity.CheckJumpCD())
AI_ASK(CheckMapEdge, entity.CheckMapEdge())
AI_ASK(CheckSkill, entity.CheckSkill())
AI_ASK(CheckTargetH, entity.CheckTargetH())
AI_ASK(CheckTrapJump, entity.CheckTrapJump())
AI_ASK(CheckWall, entity.CheckWall())
AI_ASK(DodgeBulletDir, entity.DodgeBulletDir())
AI_ASK(DodgeTrapDir, entity.DodgeTrapDir())
AI_ASK(HalfRandom, entity.HalfRandom())
AI_ASK(HaveTarget, entity.HaveTarget())
AI_ASK(IsAttackAni, entity.IsAttackAni)
AI_ASK(IsBridgeBack, entity.IsBridgeBack())
AI_ASK(IsBridgeFront, entity.IsBridgeFront())
AI_ASK(IsBridgeUp, entity.IsBridgeUp())
AI_ASK(IsFaceTarget, entity.IsFaceTarget())
AI_ASK(IsGround, entity.IsGround)
AI_ASK(IsJumpBridge, entity.IsJumpBridge())
AI_ASK(IsJumpNone, entity.IsJumpNone())
AI_ASK(IsJumpWall, entity.IsJumpWall())
AI_ASK(IsRobotAttackCD, entity.IsRobotAttackCD())
AI_ASK(IsRobotCanAttack, entity.IsRobotCanAttack())
AI_ASK(IsRobotCanMove, entity.IsCanMove)
AI_ASK(IsRobotCanSkill, entity.IsCanSkill)
AI_ASK(IsStop, entity.Dir() == 0)
AI_ASK(IsTargetMove, entity.IsTargetMove())
AI_ASK(IsTargetTooClose, entity.IsTargetTooClose())
AI_ASK(OnBridge, entity.IsBridge)
AI_ASK(PlayerHpLow, entity.CurrentHp() < kLowHp)
AI_ASK(TargetPassable, entity.TargetPassable())

AI_DO(CheckJumpType, entity.CheckJumpType())
AI_DO(DoAttack, entity.DoAttack())
AI_DO(DoJump, entity.DoJump())
AI_DO(DoSkill, entity.DoSkill())
AI_DO(FrontDir, entity.FrontDir())
AI_DO(NotDir, entity.NotDir())
AI_DO(RandomDir, entity.RandomDir())
AI_DO(StopDir, entity.StopDir())
AI_DO(SearchBridge, entity.SearchBridge())
AI_DO(SearchTarget, entity.SearchTarget())

#undef AI_ASK
#undef AI_DO

}  // namespace AILeaves
