/*
 * Assembles the robots' decision tree out of small builder helpers and shared subtrees. A walk
 * tries the root's children in order, and the first that answers true ends the robot's turn, so
 * position means priority. Actions always answer true, which is why they can end a selector, and
 * why a Not around one makes a step that acts yet lets the walk continue.
 */
#include "battle/robots/Robot2.h"

#include <initializer_list>

#include "battle/robots/RobotLeaves.h"

namespace {

// Copying the pointers shares the nodes: a subtree passed to several parents stays one object.
AINodePtr Seq(std::initializer_list<AINodePtr> children) {
    auto node = std::make_shared<SequenceNode>();
    for (const AINodePtr& child : children) {
        node->AddChild(child);
    }
    return node;
}

AINodePtr Sel(std::initializer_list<AINodePtr> children) {
    auto node = std::make_shared<SelectorNode>();
    for (const AINodePtr& child : children) {
        node->AddChild(child);
    }
    return node;
}

AINodePtr Not(AINodePtr child) {
    auto node = std::make_shared<NotNode>();
    node->AddChild(std::move(child));
    return node;
}

// Makes a new leaf at each mention; leaves have no fields, so separate copies behave alike.
template <class Leaf>
AINodePtr L() {
    return std::make_shared<Leaf>();
}

}  // namespace

Robot2& Robot2::Instance() {
    static Robot2* instance = new Robot2();  // lives for the run
    return *instance;
}

Robot2::Robot2() {
    using namespace AILeaves;

    // IsGround stands first so that a robot in the air neither changes direction nor jumps.
    const AINodePtr jumpForward = Seq({L<IsGround>(), L<FrontDir>(), L<DoJump>()});
    const AINodePtr jumpHere = Seq({L<IsGround>(), L<StopDir>(), L<DoJump>()});
    const AINodePtr edgeTurn = Seq({L<CheckMapEdge>(), L<NotDir>()});

    // Toward or up to a bridge: with a target a little higher, or on a half draw.
    const auto bridgeJump = [] { return Sel({Seq({L<HaveTarget>(), L<CheckTargetH>()}), L<HalfRandom>()}); };
    // A wall is handled before the map's edge, and the edge before bridges. SearchBridge answers
    // true whatever it finds, so the bridge conditions after it make the decision.
    const AINodePtr onGround = Seq({
        Not(L<OnBridge>()),
        L<IsGround>(),
        Sel({
            Seq({L<CheckWall>(), jumpForward}),
            edgeTurn,
            Seq({
                L<SearchBridge>(),
                Sel({
                    Seq({L<IsBridgeUp>(), bridgeJump(), jumpHere}),
                    Seq({L<IsBridgeFront>(), bridgeJump(), jumpForward}),
                }),
            }),
        }),
    });
    // The second child ends in a negated TrueNode: it always answers false and runs only for the
    // effect of its two actions. Next, a robot with a planned jump that is still moving stops,
    // which ends the turn; the jumps come into question only once it stands. RandomDir comes last
    // and always succeeds, so on a bridge this subtree never fails.
    const AINodePtr onBridge = Seq({
        L<OnBridge>(),
        Sel({
            edgeTurn,
            Seq({L<SearchBridge>(), L<CheckJumpType>(), Not(L<TrueNode>())}),
            Seq({Not(L<IsJumpNone>()), Not(L<IsStop>()), L<StopDir>()}),
            Seq({L<IsJumpWall>(), jumpForward}),
            Seq({
                L<IsJumpBridge>(),
                Sel({
                    Seq({L<IsBridgeUp>(), jumpHere}),
                    Seq({L<IsBridgeFront>(), jumpForward}),
                    Seq({L<IsBridgeBack>(), Seq({L<IsGround>(), L<NotDir>(), L<DoJump>()})}),
                    jumpForward,
                }),
            }),
            L<RandomDir>(),
        }),
    });
    // A robot that may not move answers true at once, which keeps it from the two branches below.
    const AINodePtr move = Sel({Not(L<IsRobotCanMove>()), onGround, onBridge});

    // Once a bullet or trap has to be dodged the turn ends here: if the jump is not wanted, or the
    // robot is in the air, NotDir still succeeds.
    const AINodePtr dodging = Sel({
        Seq({L<DodgeBulletDir>(), Sel({Seq({L<CheckBulletJump>(), jumpForward}), L<NotDir>()})}),
        Seq({L<DodgeTrapDir>(), Sel({Seq({L<CheckTrapJump>(), jumpForward}), L<NotDir>()})}),
    });
    // Must stay before the subtrees that ask HaveTarget, so that they judge the target of this
    // turn.
    const AINodePtr targetSearch = Not(L<SearchTarget>());
    const AINodePtr roaming = Seq({
        Not(L<HaveTarget>()),
        Sel({move, Sel({Seq({L<CheckDirCD>(), L<RandomDir>()})})}),
    });
    // The turning and hopping steps end in StopDir and TrueNode, so they cannot stop the sequence
    // before the attack. A skill is tried before a plain attack.
    const AINodePtr fighting = Seq({
        L<CheckFight>(),
        Not(L<IsRobotAttackCD>()),
        L<TargetPassable>(),
        Sel({Seq({Not(L<IsFaceTarget>()), L<NotDir>()}), L<StopDir>()}),
        Sel({Seq({L<CheckTargetH>(), jumpHere}), L<TrueNode>()}),
        Sel({
            L<IsRobotAttackCD>(),
            Sel({
                Seq({L<CheckSkill>(), L<IsRobotCanSkill>(), L<DoSkill>()}),
                Seq({L<IsRobotCanAttack>(), L<DoAttack>()}),
                L<CheckSkill>(),
                L<IsRobotCanSkill>(),
                L<DoSkill>(),
            }),
            L<IsRobotCanAttack>(),
            L<DoAttack>(),
        }),
    });
    // Comes after fighting, so a robot with 150 hit points still fights while the fighting
    // conditions hold and backs off only when they fail.
    const AINodePtr keepingAway = Seq({
        L<HaveTarget>(),
        Not(L<IsAttackAni>()),
        Sel({L<PlayerHpLow>(), L<IsRobotAttackCD>(), Seq({L<HalfRandom>(), L<IsTargetTooClose>()})}),
        Sel({Seq({L<IsFaceTarget>(), Sel({Seq({L<BackPassable>(), L<NotDir>()}), L<StopDir>()})}), move}),
    });
    const AINodePtr following = Seq({
        L<HaveTarget>(),
        Sel({Seq({Not(L<IsFaceTarget>()), L<BackPassable>(), L<NotDir>()}), move}),
    });

    AddChild(Sel({dodging, targetSearch, roaming, fighting, keepingAway, following, move}));
}
