// The behaviour-tree framework, a robot's movement and action leaves with their cool-downs, and the
// reports that gather in its pending RobotAction.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Random.h"

#include "RobotWorld.h"
#include "battle/robots/AITreeNode.h"
#include "battle/robots/RobotLeaves.h"

namespace {

using Moves = RobotWorld;

// A leaf that answers a fixed value and counts its runs.
class Fixed final : public ConditionNode {
public:
    explicit Fixed(bool answer) : m_Answer(answer) {}
    bool Execute(EntityActor&) override {
        ++runs;
        return m_Answer;
    }
    // Read by the test after the tree has run; 0 shows that the parent stopped before it reached
    // this leaf.
    int runs = 0;

private:
    bool m_Answer;
};

// Without children a selector answers false and a sequence true, the answers each also gives when
// no child decides. The table then checks the result together with the run counts, since a
// composite that ran every child could still return the right value.
TEST_F(Moves, CompositesWalkTheirChildrenInOrderAndStopAtTheDecidingOne) {
    EntityActor actor(kRobot);
    EXPECT_FALSE(SelectorNode().Execute(actor)) << "an empty selector";
    EXPECT_TRUE(SequenceNode().Execute(actor)) << "an empty sequence";
    NotNode notTrue;
    notTrue.AddChild(std::make_shared<TrueNode>());
    EXPECT_FALSE(notTrue.Execute(actor));
    notTrue.AddChild(std::make_shared<Fixed>(false));  // replaces the child
    EXPECT_TRUE(notTrue.Execute(actor));

    struct Case {
        bool selector;
        std::vector<bool> answers;
        bool result;
        std::vector<int> runs;
    };
    // In the first row the selector passes over false, ends at the first true and leaves the third
    // leaf at 0 runs. The third row mirrors it: the sequence passes true, ends at false and its
    // last leaf stays at 0.
    const std::vector<Case> cases = {
        {true, {false, true, true}, true, {1, 1, 0}},
        {true, {false, false}, false, {1, 1}},
        {false, {true, false, true}, false, {1, 1, 0}},
        {false, {true, true}, true, {1, 1}},
    };
    for (const Case& test : cases) {
        std::shared_ptr<CompositeNode> node;
        if (test.selector)
            node = std::make_shared<SelectorNode>();
        else
            node = std::make_shared<SequenceNode>();
        std::vector<std::shared_ptr<Fixed>> leaves;
        for (bool answer : test.answers) {
            leaves.push_back(std::make_shared<Fixed>(answer));
            node->AddChild(leaves.back());
        }
        AITreeRoot root;
        root.AddChild(std::make_shared<TrueNode>());
        root.AddChild(node);  // replaces the root
        EXPECT_EQ(root.Execute(actor), test.result);
        for (std::size_t i = 0; i < leaves.size(); ++i)
            EXPECT_EQ(leaves[i]->runs, test.runs[i]) << i;
    }
}

// From a standstill, draws below 80 set off towards the faced side and the rest go the other way.
// For a moving robot 79 changes nothing, 80 writes a stop and 90 writes the reverse direction.
// Directions are written times 100, so 1 becomes 100.
TEST_F(Moves, RandomDirSetsOffForwardsMostlyAndKeepsGoingMostly) {
    struct Case {
        std::int32_t dir;
        bool faceRight;
        std::int32_t draw;
        bool writes;
        std::int64_t written;
    };
    const std::vector<Case> cases = {
        {0, true, 0, true, 100},   {0, true, 79, true, 100},  {0, true, 80, true, -100},
        {0, false, 0, true, -100}, {0, false, 99, true, 100}, {1, true, 79, false, 0},
        {1, true, 80, true, 0},    {1, true, 90, true, -100}, {-1, true, 90, true, 100},
    };
    auto robot = Join(kRobot, {10, 1}, true);
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.dir) + " " + std::to_string(test.draw));
        // One robot serves all the cases, so a record left by the previous case would make a case
        // that writes nothing look as if it had written.
        robot->RobotAction.reset();
        robot->SetDir(test.dir);
        robot->FaceRight = test.faceRight;
        draw = test.draw;
        // The leaf succeeds even when it keeps the present direction and leaves no record, as with
        // direction 1 and a draw of 79.
        EXPECT_TRUE(robot->RandomDir());
        ASSERT_EQ(static_cast<bool>(robot->RobotAction), test.writes);
        if (test.writes) {
            EXPECT_EQ(robot->RobotAction->dir(), test.written);
            EXPECT_TRUE(robot->RobotAction->HasPos());
        }
    }
}

TEST_F(Moves, DirectionLeavesWriteTheLastDirectionAndPositionAndRestartTheCoolDown) {
    auto robot = Join(kRobot, {10, 1}, true);
    robot->SetDir(1);
    robot->FaceRight = true;
    // Both values differ from what a restart gives, so the checks below can tell an untouched
    // cool-down from a restarted one.
    robot->m_DirRandomTime = 5000;
    robot->m_DirDuringTime = 700;
    robot->FrontDir();
    EXPECT_FALSE(robot->RobotAction) << "already moving the way it faces";
    EXPECT_EQ(robot->m_DirDuringTime, 700);

    robot->SetDir(-1);  // moving away from the side it faces: NotDir still writes
    robot->FaceRight = false;
    // The fixture adds this to the lower bound of the range. With a lower bound of 1000 the new
    // cool-down length becomes 1250, and the elapsed time returns to 0.
    draw = 250;
    robot->NotDir();
    ASSERT_TRUE(robot->RobotAction);
    EXPECT_EQ(robot->RobotAction->dir(), 100);
    EXPECT_EQ(robot->m_DirDuringTime, 0);
    EXPECT_EQ(robot->m_DirRandomTime, 1250);

    // Positions are written in hundredths and cut towards zero: -0.017 gives -1.7 and so -1, where
    // rounding down would give -2, and 12.349 gives 1234.
    Put(*robot, {-0.017f, 12.349f});
    robot->StopDir();  // the last direction and position win
    EXPECT_EQ(robot->StoredDir(), 0) << "StopDir stops the actor at once";
    EXPECT_EQ(robot->RobotAction->dir(), 0);
    EXPECT_EQ(robot->RobotAction->pos()->x(), -1);
    EXPECT_EQ(robot->RobotAction->pos()->y(), 1234);

    // Unlike the direction and position, which are overwritten, action bits add up in the record,
    // so the later skill keeps the two bits already set.
    robot->DoAttack();
    robot->DoJump();
    EXPECT_EQ(robot->RobotAction->actions(), 0x1 | 0x2);
    EXPECT_TRUE(robot->BlackBoard->DoAttack);
    robot->DoSkill();
    EXPECT_EQ(robot->RobotAction->actions(), 0x1 | 0x2 | 0x4);
    EXPECT_TRUE(robot->BlackBoard->DoSkill);
}

TEST_F(Moves, TheAttackCoolDownHoldsThirtyStepsAndTheDirectionCoolDownStaysInItsBounds) {
    auto robot = Join(kRobot, {10, 1}, true);
    robot->DoAttack();
    // Steps 1 to 30 reach 1500 ms with the cool-down still holding; step 31, at 1550 ms, is the
    // first at which it is over.
    for (int step = 1; step <= 31; ++step) {
        robot->AIUpdate(50);  // the step's update, after the turn
        EXPECT_EQ(robot->IsRobotAttackCD(), step < 31) << step;
    }

    // Until the first direction write the cool-down length is 0: the first check draws one.
    EXPECT_FALSE(robot->CheckDirCD());
    EXPECT_TRUE(robot->CheckDirCD());
    // With the fixed draw the loop below would test one and the same length 2000 times. The
    // fixture's SetUp installs the fixed draw again for the next test.
    AICommon::SetDrawForTests(nullptr);  // the robots' own generator
    for (int i = 0; i < 2000; ++i) {
        robot->RandomDirCDTime();
        ASSERT_GE(robot->m_DirRandomTime, 1000);
        ASSERT_LE(robot->m_DirRandomTime, 9999);
    }
    // The jump cool-down: restarted at once while it runs, never once it has run out.
    robot->m_JumpRandomTime = 0;
    EXPECT_FALSE(robot->CheckJumpCD());
    robot->RandomJump();
    EXPECT_TRUE(robot->IsJumpRandomCD());
    // This check finds the cool-down running and sets its elapsed time back to 0, so asking has a
    // side effect.
    EXPECT_TRUE(robot->CheckJumpCD());
    EXPECT_EQ(robot->m_JumpDuringTime, 0);
}

// Seven calls leave five action bits: the two hits share one, as do the two pick-ups, while their
// details collect in lists in call order.
TEST_F(Moves, ReportsBetweenTwoUploadsShareOneRecord) {
    auto robot = Join(kRobot, {10, 1}, true);
    auto uposs = std::make_shared<platform::sproto::RecordList<UdpSprotoType::Upos>>();
    robot->AIHit(AttackType::Normal, uposs, 0, 0);
    robot->AIHit(AttackType::TriggerTap, nullptr, 12, 34);
    robot->AIAddTrap(905, {{1.257f, 2}, {-1, 0.5f}});
    robot->AICommitPos({3, 4}, 0);
    robot->AIPickUp(7, {1, 1});
    robot->AIPickUp(8, {1, 1});
    robot->AIReborn();
    ASSERT_TRUE(robot->RobotAction);
    const UdpSprotoType::RobotAction& record = *robot->RobotAction;
    EXPECT_EQ(record.actions(), 0x8 | 0x10 | 0x20 | 0x40 | 0x100);
    ASSERT_TRUE(record.hit());
    ASSERT_EQ(record.hit()->size(), 2u);
    EXPECT_EQ((*record.hit())[0]->type(), 1);
    // This compares pointers, so the record must hold the very list passed in, not an equal copy.
    EXPECT_EQ((*record.hit())[0]->upos(), uposs);
    // A skill id or trap id of 0 leaves its field unset, whereas a displacement of 0 is still
    // written.
    EXPECT_FALSE((*record.hit())[0]->HasSkillid());
    EXPECT_FALSE((*record.hit())[0]->HasTrapdynamicid());
    EXPECT_EQ((*record.hit())[1]->skillid(), 12);
    EXPECT_EQ((*record.hit())[1]->trapdynamicid(), 34);
    EXPECT_EQ(record.trapskillid(), 905);
    ASSERT_TRUE(record.trappos());
    // The same cut to hundredths applies to trap positions: 1.257 becomes 125, not 126.
    EXPECT_EQ((*record.trappos())[0]->x(), 125);
    EXPECT_EQ((*record.trappos())[1]->y(), 50);
    EXPECT_EQ(record.pos()->x(), 300);
    EXPECT_TRUE(record.HasDisplacement()) << "set even when 0";
    ASSERT_TRUE(record.resourceid());
    EXPECT_EQ(*record.resourceid(), (platform::sproto::IntegerList{7, 8}));
    // None of the calls above reports these two fields, so they must stay absent rather than
    // appear with a default value.
    EXPECT_FALSE(record.HasIsground());
    EXPECT_FALSE(record.HasAbility());
}

}  // namespace
