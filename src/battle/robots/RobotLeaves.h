// The leaves of the robot tree: 39 conditions and 11 actions, each asking the robot's actor one
// question or making it act (EntityActor's robot operations, EntityActorAI.cpp). A condition
// answers what the actor answers (CheckDirCD negates it); an action answers true whatever the actor
// answers. The leaves CheckAttack, CheckAttackDir, CheckAttackTarget, CheckBridge, CheckFollow,
// CheckFollowDir, CheckJumpCD and IsTargetMove are complete but in no tree.
//
// Thread: main thread only. Lifetime: shared by the trees that attach them.
#pragma once

#include "battle/robots/AITreeNode.h"

namespace AILeaves {

#define AI_LEAF(Name, Base)                         \
    class Name final : public Base {                \
    public:                                         \
        bool Execute(EntityActor& entity) override; \
    };

// Conditions.
AI_LEAF(BackPassable, ConditionNode)
AI_LEAF(CheckAttack, ConditionNode)
AI_LEAF(CheckAttackDir, ConditionNode)
AI_LEAF(CheckAttackTarget, ConditionNode)
AI_LEAF(CheckBridge, ConditionNode)
AI_LEAF(CheckBulletJump, ConditionNode)
AI_LEAF(CheckDirCD, ConditionNode)
AI_LEAF(CheckFight, ConditionNode)
AI_LEAF(CheckFollow, ConditionNode)
AI_LEAF(CheckFollowDir, ConditionNode)
AI_LEAF(CheckJumpCD, ConditionNode)
AI_LEAF(CheckMapEdge, ConditionNode)
AI_LEAF(CheckSkill, ConditionNode)
AI_LEAF(CheckTargetH, ConditionNode)
AI_LEAF(CheckTrapJump, ConditionNode)
AI_LEAF(CheckWall, ConditionNode)
AI_LEAF(DodgeBulletDir, ConditionNode)
AI_LEAF(DodgeTrapDir, ConditionNode)
AI_LEAF(HalfRandom, ConditionNode)
AI_LEAF(HaveTarget, ConditionNode)
AI_LEAF(IsAttackAni, ConditionNode)
AI_LEAF(IsBridgeBack, ConditionNode)
AI_LEAF(IsBridgeFront, ConditionNode)
AI_LEAF(IsBridgeUp, ConditionNode)
AI_LEAF(IsFaceTarget, ConditionNode)
AI_LEAF(IsGround, ConditionNode)
AI_LEAF(IsJumpBridge, ConditionNode)
AI_LEAF(IsJumpNone, ConditionNode)
AI_LEAF(IsJumpWall, ConditionNode)
AI_LEAF(IsRobotAttackCD, ConditionNode)
AI_LEAF(IsRobotCanAttack, ConditionNode)
AI_LEAF(IsRobotCanMove, ConditionNode)
AI_LEAF(IsRobotCanSkill, ConditionNode)
AI_LEAF(IsStop, ConditionNode)
AI_LEAF(IsTargetMove, ConditionNode)
AI_LEAF(IsTargetTooClose, ConditionNode)
AI_LEAF(OnBridge, ConditionNode)
AI_LEAF(PlayerHpLow, ConditionNode)
AI_LEAF(TargetPassable, ConditionNode)

// Actions (TrueNode is the framework's).
AI_LEAF(CheckJumpType, ActionNode)
AI_LEAF(DoAttack, ActionNode)
AI_LEAF(DoJump, ActionNode)
AI_LEAF(DoSkill, ActionNode)
AI_LEAF(FrontDir, ActionNode)
AI_LEAF(NotDir, ActionNode)
AI_LEAF(RandomDir, ActionNode)
AI_LEAF(StopDir, ActionNode)
AI_LEAF(SearchBridge, ActionNode)
AI_LEAF(SearchTarget, ActionNode)

#undef AI_LEAF

}  // namespace AILeaves
