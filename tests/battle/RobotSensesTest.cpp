// A robot's senses on real physics: the target search and its ranges, the position tests at their
// bounds, bullets and traps, walls, the map's edges, bridges and the jump-type decision, and the
// two passability casts.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RobotWorld.h"

namespace {

using Senses = RobotWorld;

// Widens an actor's body so that the 12-wide search box reaches it at larger distances.
void Widen(EntityActor& actor, float width) {
    auto* box = actor.Obj.Get()->GetComponent<engine::BoxCollider2D>();
    // Only the width changes. The new size reaches the queries after the caller's SyncTransforms.
    box->SetSize({width, box->Size().y});
}

// The table fixes the ranges: a distance below 8 gives Fight, from 8 to below 12 gives Follow, and
// 12 gives None without a target. The later parts cover a search that finds nobody else and one
// that finds several actors.
TEST_F(Senses, TheTargetSearchSortsByRangeAndKeepsTheLastTypeUntilItChanges) {
    struct Case {
        float dx;
        AITargetType type;
        bool target;
    };
    const std::vector<Case> cases = {{7.9f, AITargetType::Fight, true},
                                     {8.0f, AITargetType::Follow, true},
                                     {11.75f, AITargetType::Follow, true},
                                     {12.0f, AITargetType::None, false}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.dx);
        // Each case rebuilds the whole world, so that actors of the previous case are not found
        // and the same uids can join again. The last SetUp is matched by the TearDown the test
        // framework runs.
        TearDown();
        SetUp();
        auto robot = Join(kRobot, {10, 1}, true);
        auto other = Join(kPlayer + 1, {10 + test.dx, 1}, false);
        Widen(*other, 12.0f);
        engine::Physics2D::SyncTransforms();
        BlackBoard& board = *robot->BlackBoard;
        // The remembered type and one entry in Bodys are planted first, so that both keeping and
        // emptying Bodys can be seen afterwards.
        board.LastTargetType = AITargetType::Fight;
        board.Bodys.emplace_back(other->Obj.Get());
        robot->Execute();  // the search runs as the tree's second child
        board.Reset();
        robot->SearchTarget();
        EXPECT_EQ(board.TargetType, test.type);
        EXPECT_EQ(board.Target() == other.get(), test.target);
        // A change of type empties Bodys; the same type as before keeps it.
        EXPECT_EQ(board.Bodys.empty(), test.type != AITargetType::Fight);
    }

    // Only the robot itself (its body and its trigger child) in the box: no target, type None; the
    // last type and Bodys stay.
    TearDown();
    SetUp();
    auto alone = Join(kRobot, {10, 1}, true);
    engine::Physics2D::SyncTransforms();
    BlackBoard& board = *alone->BlackBoard;
    board.LastTargetType = AITargetType::Follow;
    board.TargetType = AITargetType::Follow;
    board.Bodys.emplace_back(alone->Obj.Get());
    alone->SearchTarget();
    EXPECT_EQ(board.TargetType, AITargetType::None);
    EXPECT_FALSE(alone->HaveTarget());
    EXPECT_EQ(board.LastTargetType, AITargetType::Follow);
    EXPECT_EQ(board.Bodys.size(), 1u);

    // Every actor found gives the type of the last change: the walk runs to the end and the target
    // is the farthest.
    auto near = Join(kPlayer + 1, {12, 1}, false);
    auto far = Join(kPlayer + 2, {14, 1}, false);
    engine::Physics2D::SyncTransforms();
    // Both actors stand within the Fight range, at distances 2 and 4. With Fight already
    // remembered there is no change of type, so the walk does not stop early and the one entry in
    // Bodys survives.
    board.LastTargetType = AITargetType::Fight;
    alone->SearchTarget();
    EXPECT_EQ(board.TargetType, AITargetType::Fight);
    EXPECT_EQ(board.Target(), far.get());
    EXPECT_EQ(board.Bodys.size(), 1u);
    // An actor can appear through its body and its trigger child, so the list may hold more than
    // one entry per actor and the check sets only a lower limit.
    ASSERT_GE(board.Players.size(), 2u);
    const engine::GameObject* nearest = board.Players.front().object.Get();
    EXPECT_TRUE(nearest == near->Obj.Get() ||
                nearest->GetTransform().Parent() == &near->Obj.Get()->GetTransform())
        << "nearest first (its body or its trigger child)";
}

// The height test holds for a height difference strictly between 0.5 and 2, and the closeness test
// for a distance strictly below 5. Facing needs the target strictly on the faced side, so an equal
// x does not count.
TEST_F(Senses, PositionTestsHoldInsideTheirOpenBounds) {
    auto robot = Join(kRobot, {10, 1}, true);
    auto target = Join(kPlayer + 1, {12, 1}, false);
    robot->BlackBoard->TargetData = target;
    struct Case {
        engine::Vector2 at;  // the target's place; the robot stands at (10, 1) facing right
        bool high, tooClose, faces;
    };
    // The bounds are hit with values that a float holds exactly. The target at (13, 5) is 3 across
    // and 4 up, which makes exactly 5 and is not too close; lowering it to 4.875 gives about 4.9,
    // which is.
    const std::vector<Case> cases = {
        {{12.0f, 1.5f}, false, true, true},    // dy exactly 0.5
        {{12.0f, 1.625f}, true, true, true},   // dy 0.625
        {{12.0f, 3.0f}, false, true, true},    // dy exactly 2
        {{13.0f, 5.0f}, false, false, true},   // distance exactly 5
        {{13.0f, 4.875f}, false, true, true},  // distance under 5
        {{10.0f, 1.0f}, false, true, false},   // the same x: not facing
        {{8.0f, 1.0f}, false, true, false},    // behind
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.at.x) + "," + std::to_string(test.at.y));
        Put(*target, test.at);
        EXPECT_EQ(robot->CheckTargetH(), test.high);
        EXPECT_EQ(robot->IsTargetTooClose(), test.tooClose);
        EXPECT_EQ(robot->IsFaceTarget(), test.faces);
        EXPECT_EQ(robot->CheckFollowDir(), !test.faces);
    }
    robot->BlackBoard->TargetType = AITargetType::Fight;
    // The last case left the target at x 8, behind the robot, so a fight calls for a turn here.
    EXPECT_TRUE(robot->CheckAttackDir());
    EXPECT_FALSE(EntityActor::IsFaceTarget(1, {10, 0}, {10, 0}));
    EXPECT_TRUE(EntityActor::IsFaceTarget(-1, {10, 0}, {9, 0}));
    // Having no target is not the same as having one behind: both direction checks answer false
    // here, although CheckFollowDir was true for each target the robot did not face.
    robot->BlackBoard->TargetData.reset();
    EXPECT_FALSE(robot->CheckAttackDir());
    EXPECT_FALSE(robot->CheckFollowDir());
    EXPECT_FALSE(robot->IsTargetMove());
}

// The margin is 0.7 and its bound is open: 0.7 from the left end is not near, 0.6875 is. On the
// right, x 39.25 leaves 0.75 and is not near, while 39.375 leaves 0.625 and is.
TEST_F(Senses, TheMapEdgeIsNearWithinItsMarginOfTheMapsBounds) {
    auto robot = Join(kRobot, {10, 1}, true);
    SceneData& scene = SceneData::GetInstance();
    struct Case {
        float minX, x;
        bool faceRight, near;
    };
    const std::vector<Case> cases = {
        {0.0f, 0.7f, false, false},     // exactly 0.7 from the left end
        {0.0f, 0.6875f, false, true},   //
        {0.0f, 39.25f, true, false},    // 0.75 from the right end (40)
        {0.0f, 39.375f, true, true},    //
        {-20.0f, 0.5f, false, false},   // a map whose left end is at -20: the middle is no edge
        {-20.0f, -19.5f, false, true},  // and its left end is
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.minX) + " " + std::to_string(test.x));
        // The scene data is shared by the whole process. The fixture's SetUp puts the bounds back,
        // so a left end of -20 does not reach the next test.
        scene.MinPos.x = test.minX;
        robot->FaceRight = test.faceRight;
        Put(*robot, {test.x, 1});
        EXPECT_EQ(robot->CheckMapEdge(), test.near);
    }
}

// A dodge needs a bullet within the radius, with a rigid body and a velocity towards the robot,
// and then a draw below 70: 69 dodges and 70 does not.
TEST_F(Senses, OnlyABulletFlyingAtTheRobotIsDodgedAndOnlyOnADrawBelowSeventy) {
    struct Case {
        std::string name;
        float x, vx;
        bool body;
        std::int32_t draw;
        bool dodge;
    };
    const std::vector<Case> cases = {
        {"flying at it from the right", 12, -10, true, 69, true},
        {"flying at it, the draw is 70", 12, -10, true, 70, false},
        {"flying away", 12, 10, true, 0, false},
        {"standing still in x", 8, 0, true, 0, false},
        {"no rigid body", 12, -10, false, 0, false},
        {"beyond the radius of 3", 13.5f, -10, true, 0, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TearDown();
        SetUp();
        auto robot = Join(kRobot, {10, 1}, true);
        if (test.body) {
            Bullet({test.x, 1.5f}, test.vx);
        } else {
            // This bullet has the same collider and layer but no body to read a velocity from, so
            // it cannot count as aimed.
            Box("bullet", "Bullet", {test.x, 1.5f}, {0.3f, 0.3f}, true);
        }
        engine::Physics2D::SyncTransforms();
        draw = test.draw;
        // Counting starts after the world is set up, so the expected number covers just the two
        // bullet checks below.
        draws = 0;
        EXPECT_EQ(robot->DodgeBulletDir(), test.dodge);
        EXPECT_EQ(robot->BlackBoard->DodgeBullet, test.dodge);
        EXPECT_FALSE(robot->CheckBulletJump()) << "every hit of the bullet search lies at distance 0";
        // In this table an aimed bullet is one with a negative vx, a body and an x below 13, which
        // is the robot's x plus the radius. The first two cases therefore draw once, and the
        // bullet at 13.5 costs no draw although it flies at the robot.
        EXPECT_EQ(draws, test.vx < 0 && test.body && test.x < 13 ? 1 : 0)
            << "a draw only for an aimed bullet";
    }
}

TEST_F(Senses, ATrapAheadIsDodgedWithoutADraw) {
    auto robot = Join(kRobot, {10, 1}, true);
    EXPECT_FALSE(robot->DodgeTrapDir());
    // The trap's near face is at x 14. A radius of 3 around the robot ends at 13, so the trap is
    // found only because the cast carries on 2 further, to 15.
    Box("trap", "Trap", {14.5f, 1.5f}, {1, 1}, true);  // within the cast: 3 around, 2 ahead
    engine::Physics2D::SyncTransforms();
    draws = 0;
    EXPECT_TRUE(robot->DodgeTrapDir());
    EXPECT_EQ(draws, 0);
    // The dodge found above must not carry over into the check that follows.
    robot->BlackBoard->Reset();
    robot->FaceRight = false;  // behind it now
    EXPECT_FALSE(robot->DodgeTrapDir());
    EXPECT_FALSE(robot->CheckTrapJump());
}

TEST_F(Senses, AWallAheadIsFoundButNotTheFloorTheBoxDipsInto) {
    Floor(0, 40, 1);
    auto robot = Join(kRobot, {10, 1}, true);
    // The robot has to land first: the floor case means something only when its feet rest on the
    // floor's top at y 1.
    Settle();
    ASSERT_TRUE(robot->IsGround);
    EXPECT_FALSE(robot->CheckWall()) << "the floor is under the robot, not ahead";
    engine::GameObject* wall = Box("wall", "Ground", {12.5f, 2}, {1, 2});
    engine::Physics2D::SyncTransforms();
    EXPECT_TRUE(robot->CheckWall());
    // The check also leaves the wall it found on the blackboard, and it must be this box rather
    // than the floor on the same layer.
    EXPECT_EQ(robot->BlackBoard->Wall.object.Get(), wall);
    robot->FaceRight = false;
    EXPECT_FALSE(robot->CheckWall());
    // On a bridge, a wall remembered in Bodys does not count.
    robot->FaceRight = true;
    robot->IsBridge = true;
    // The wall stays in place and the robot faces it again, so the false answer comes from the
    // bridge flag together with this entry.
    robot->BlackBoard->Bodys.emplace_back(wall);
    EXPECT_FALSE(robot->CheckWall());
}

// The draw is compared differently in each situation. With a wall and a bridge, 49 picks the wall
// and 50 the bridge. With a wall alone, 50 still picks it, and from 51 it counts only when near.
// With a bridge alone on the ground, 29 refuses it and 30 takes it.
TEST_F(Senses, TheJumpTypeFollowsOneDraw) {
    struct Case {
        std::string name;
        bool wall, bridge;
        float wallX;  // the wall's near face
        std::int32_t draw;
        JumpType type;
        bool remembered;  // the lowest bridge went into Bodys
    };
    const std::vector<Case> cases = {
        {"wall and bridge, 49", true, true, 11.5f, 49, JumpType::wall, false},
        {"wall and bridge, 50", true, true, 11.5f, 50, JumpType::bridge, false},
        {"wall only, 50", true, false, 12.5f, 50, JumpType::wall, false},
        {"wall only, 51, the wall far", true, false, 12.5f, 51, JumpType::none, false},
        {"wall only, 51, the wall near", true, false, 11.0f, 51, JumpType::wall, false},
        {"bridge only on the ground, 29", false, true, 0, 29, JumpType::none, true},
        {"bridge only on the ground, 30", false, true, 0, 30, JumpType::bridge, false},
        {"nothing", false, false, 0, 0, JumpType::none, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TearDown();
        SetUp();
        Floor(0, 40, 1);
        if (test.wall)
            Box("wall", "Ground", {test.wallX + 0.5f, 2}, {1, 2});
        // Both bridges hang above the robot at x 10, with tops at 3 and 4. The lower one is kept
        // because it is the one that a refused jump puts into Bodys.
        engine::GameObject* low = test.bridge ? Bridge(9, 11, 3) : nullptr;
        if (test.bridge)
            Bridge(9, 11, 4);
        auto robot = Join(kRobot, {10, 1}, true);
        Settle();
        draw = test.draw;
        // The search fills the list of bridges on the blackboard, so it has to run before the
        // checks that ask about a bridge.
        robot->SearchBridge();
        EXPECT_EQ(robot->CheckBridge(), test.bridge);
        // The answer is true even when the type is none, so the decision must be read from the
        // blackboard and not from the return value.
        EXPECT_TRUE(robot->CheckJumpType());
        EXPECT_EQ(robot->BlackBoard->JumpType, test.type);
        // In the cases without a bridge low is null, and a null object must not be reported as
        // remembered.
        EXPECT_EQ(robot->BlackBoard->InBodys(low), test.remembered);
    }
}

TEST_F(Senses, BridgesAreFoundAboveAndPlacedAheadOverheadOrBehind) {
    auto robot = Join(kRobot, {10, 1}, true);
    struct Case {
        float x0, x1, top;
        bool front, up, back;
    };
    const std::vector<Case> cases = {
        {11.5f, 13.5f, 3, true, false, false},   // its near end 1.5 ahead
        {10.5f, 12.5f, 3, false, false, false},  // only 0.5 ahead
        {9, 11, 3, false, true, false},          // overhead
        {6, 8.5f, 3, false, false, true},        // 1.5 behind
        {9, 11, 4.3f, false, false, false},      // 3 or more higher
        {9, 11, 0.9f, false, false, false},      // below
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.x0) + ".." + std::to_string(test.x1) + " at " +
                     std::to_string(test.top));
        engine::GameObject* bridge = Bridge(test.x0, test.x1, test.top);
        engine::Physics2D::SyncTransforms();
        robot->BlackBoard->Reset();
        robot->SearchBridge();
        EXPECT_EQ(robot->IsBridgeFront(), test.front);
        EXPECT_EQ(robot->IsBridgeUp(), test.up);
        EXPECT_EQ(robot->IsBridgeBack(), test.back);
        // All the cases share one world, so each bridge is switched off before the next one is
        // placed; otherwise the next search would find it too.
        bridge->SetActive(false);
    }
    // Lowest first; a bridge in Bodys is left alone.
    engine::GameObject* high = Bridge(9, 11, 4);
    engine::GameObject* low = Bridge(9, 11, 3);
    engine::Physics2D::SyncTransforms();
    robot->BlackBoard->Reset();
    robot->SearchBridge();
    ASSERT_EQ(robot->BlackBoard->Bridges.size(), 2u);
    EXPECT_EQ(robot->BlackBoard->Bridges.front().object.Get(), low);
    robot->BlackBoard->Bodys.emplace_back(low);
    // There is no Reset before this second search. A count of 1 therefore also shows that a search
    // replaces the earlier list instead of adding to it.
    robot->SearchBridge();
    ASSERT_EQ(robot->BlackBoard->Bridges.size(), 1u);
    EXPECT_EQ(robot->BlackBoard->Bridges.front().object.Get(), high);
}

// The limit is a distance of 10 from the map's left end. At 9.9 the way back is free only with a
// bridge behind, so even trap 1003 leaves it closed. At 10 the way is free unless trap 1001 or
// 1002 lies there, and 1003 no longer matters.
TEST_F(Senses, TheWayBehindNearTheEdgeIsFreeOnlyOverABridgeAndElseOnlyTwoTrapsBlockIt) {
    struct Case {
        std::string name;
        float x;
        bool bridgeBehind;
        std::int32_t trapBehind;  // -1: none; 0: an object on the trap layer without its component
        bool passable;
    };
    const std::vector<Case> cases = {
        {"9.9 from the left end, nothing behind", 9.9f, false, -1, false},
        {"9.9, a bridge behind", 9.9f, true, -1, true},
        {"9.9, a trap behind", 9.9f, false, 1003, false},
        {"10, nothing behind", 10, false, -1, true},
        {"10, the placed skill trap behind", 10, false, 1001, false},
        {"10, the black hole behind", 10, false, 1002, false},
        {"10, another trap behind", 10, false, 1003, true},
        {"10, a trap-layer object without its trap component", 10, false, 0, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TearDown();
        SetUp();
        auto robot = Join(kRobot, {test.x, 1}, true);
        // Behind is taken from the direction of movement, so it has to be set: without one the
        // cast finds nothing, as the next test shows.
        robot->SetDir(1);  // moving right: behind is to the left
        if (test.bridgeBehind)
            Bridge(test.x - 4, test.x - 2, 1.5f);
        // -1 places nothing, while 0 still places a bare object on the trap layer, hence the
        // comparison with 0 rather than a test for non-zero.
        if (test.trapBehind >= 0)
            Trap({test.x - 3, 1}, test.trapBehind);
        engine::Physics2D::SyncTransforms();
        EXPECT_EQ(robot->BackPassable(), test.passable);
    }
}

// The cast meets things in order of distance, and the first one apart from the robot itself
// decides. A trap blocks when it comes first, but not when another actor stands in front of it.
TEST_F(Senses, TheWayToTheTargetIsBlockedByTheFirstThingAheadOfTheRobotsOwnBody) {
    auto robot = Join(kRobot, {10, 1}, true);
    auto target = Join(kPlayer + 1, {16, 1}, false);
    robot->BlackBoard->TargetData = target;
    engine::GameObject* bare = Trap({12, 1}, 0);
    engine::Physics2D::SyncTransforms();
    EXPECT_TRUE(robot->TargetPassable()) << "no trap component: it does not block";
    // The bare object at x 12 would otherwise stay in front of the real trap at 13 and be met
    // first.
    bare->SetActive(false);
    Trap({13, 1}, 1001);
    engine::Physics2D::SyncTransforms();
    EXPECT_FALSE(robot->TargetPassable()) << "the robot's own body at the start does not count";
    // This actor stands at 11.5, between the robot at 10 and the trap at 13, which is still
    // active.
    auto between = Join(kPlayer + 2, {11.5f, 1}, false);
    engine::Physics2D::SyncTransforms();
    EXPECT_TRUE(robot->TargetPassable()) << "an actor between hides the trap";
    // At x 10 the robot is just outside the edge rule, so a cast that finds nothing leaves the way
    // back free.
    robot->SetDir(0);
    EXPECT_TRUE(robot->BackPassable()) << "a cast without a direction finds nothing";
}

}  // namespace
