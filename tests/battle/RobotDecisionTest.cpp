// The robot tree's decisions on small fixture maps, on the main client: each case builds a map, lets
// one robot think and act for some game steps (its wishes coming back as its actions, as the server
// returns them) and checks what it wished and where it went.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RobotWorld.h"

namespace {

// Masks for a wish's action field; they combine, so kJump | kAttack (0x3) asks for both in one
// wish.
constexpr std::int64_t kJump = 0x1, kAttack = 0x2, kSkill = 0x4;

// One row of the table. The first wish is compared only after all steps have run, and check sees
// the state at the end, so the two can describe different moments of the same run.
struct DecisionCase {
    std::string name;
    // Builds the map and the actors; returns the robot.
    std::function<std::shared_ptr<EntityActor>(RobotWorld&)> build;
    int steps = 0;
    // The first wish: its direction (x 100) and the action bits it must hold.
    std::int64_t firstDir = 0;
    // A lower bound: further bits may be set in the wish. With firstDir and firstBits both 0, the
    // robot may also wish nothing at all.
    std::int64_t firstBits = 0;
    // What must hold at the end.
    std::function<void(RobotWorld&, EntityActor& robot)> check;
};

TEST_F(RobotWorld, TheTreeDecidesOnSmallMaps) {
    const std::vector<DecisionCase> cases = {
        {"no target on open ground: it sets off the way it faces",
         [](RobotWorld& w) {
             // The last argument is the height actors stand at. The robot joins at 1.2, slightly
             // above it, and has to come down before its steps begin.
             w.Floor(0, 40, 1);
             return w.Join(kRobot, {10, 1.2f}, true);
         },
         20, 100, 0, [](RobotWorld&, EntityActor& robot) { EXPECT_GT(RobotWorld::At(robot).x, 10.5f); }},
        {"walks to a target: it roams until the target comes into sight, then stops and shoots",
         [](RobotWorld& w) {
             w.Floor(0, 40, 1);
             w.Join(kPlayer + 1, {12, 1.2f}, false);
             return w.Join(kRobot, {2, 1.2f}, true);
         },
         40, 100, 0,
         [](RobotWorld& w, EntityActor& robot) {
             // The first wish is still the walk (100), so the stop and the shot, which must share
             // one wish, are looked for in the whole run.
             EXPECT_TRUE(std::any_of(w.Wishes.begin(), w.Wishes.end(), [](const auto& wish) {
                 return wish.dir() == 0 && (wish.actions() & kAttack) != 0;
             }));
             // From its start at 2 the robot must get past 4.5, yet stay below 7, more than 5
             // short of the target at 12.
             EXPECT_GT(w.Reach[robot.Uid()].second, 4.5f);
             EXPECT_LT(w.Reach[robot.Uid()].second, 7.0f) << "it stopped once the target was in sight";
         }},
        {"a target behind: it turns to it and shoots, and not again while the attack cools down",
         [](RobotWorld& w) {
             w.Floor(0, 40, 1);
             w.Join(kPlayer + 1, {5, 1.2f}, false);
             return w.Join(kRobot, {10, 1.2f}, true);
         },
         29, -100, kAttack,
         [](RobotWorld& w, EntityActor&) {
             // Exactly one shot in 29 steps holds only while the run ends within the cooldown;
             // raising the step count could let a second one in.
             EXPECT_EQ(std::count_if(w.Wishes.begin(), w.Wishes.end(),
                                     [](const auto& wish) { return (wish.actions() & kAttack) != 0; }),
                       1);
         }},
        {"jumps a gap: the higher ground beyond it stands ahead like a wall, the robot jumps over",
         [](RobotWorld& w) {
             auto& d = w;
             d.Floor(0, 12, 1);
             // The gap runs from 12 to 13.5 and the far side is one unit higher, so the final x
             // and y together prove a landing on top.
             d.Floor(13.5f, 40, 2);
             return d.Join(kRobot, {10, 1.2f}, true);
         },
         40, 100, 0,
         [](RobotWorld& w, EntityActor& robot) {
             EXPECT_TRUE(w.Wished(kJump));
             EXPECT_GT(RobotWorld::At(robot).x, 13.5f);
             EXPECT_NEAR(RobotWorld::At(robot).y, 2.0f, 0.1f);
         }},
        {"avoids a trap: a trap ahead turns the robot about, it never jumps over it",
         [](RobotWorld& w) {
             auto& d = w;
             d.Floor(0, 40, 1);
             d.Box("trap", "Trap", {14, 1.5f}, {1, 1}, true);
             auto robot = d.Join(kRobot, {10, 1.2f}, true);
             // Facing right puts the trap ahead, which makes the expected first wish of -100 a
             // real turn.
             robot->SetDir(1);
             return robot;
         },
         20, -100, 0,
         [](RobotWorld& w, EntityActor& robot) {
             EXPECT_FALSE(w.Wished(kJump));
             EXPECT_LT(RobotWorld::At(robot).x, 10.0f);
         }},
        {"attacks in range: a target ahead stops the robot and it shoots",
         [](RobotWorld& w) {
             auto& d = w;
             d.Floor(0, 40, 1);
             d.Join(kPlayer + 1, {14, 1.2f}, false);
             auto robot = d.Join(kRobot, {10, 1.2f}, true);
             robot->SetDir(1);
             return robot;
         },
         1, 0, kAttack, nullptr},
        {"a target a little higher: it stops, jumps in place and shoots",
         [](RobotWorld& w) {
             auto& d = w;
             d.Floor(0, 40, 1);
             // The target stands on a platform one unit above the robot's floor and 4 units away.
             d.Floor(13, 16, 2);
             d.Join(kPlayer + 1, {14, 2.2f}, false);
             return d.Join(kRobot, {10, 1.2f}, true);
         },
         1, 0, kJump | kAttack, nullptr},
        {"holding a skill, the skill goes first",
         [](RobotWorld& w) {
             auto& d = w;
             d.Floor(0, 40, 1);
             d.Join(kPlayer + 1, {14, 1.2f}, false);
             auto robot = d.Join(kRobot, {10, 1.2f}, true);
             robot->SetSkillId(902);
             return robot;
         },
         1, 0, kSkill, [](RobotWorld& w, EntityActor&) { EXPECT_FALSE(w.Wished(kAttack)); }},
        {"picks up a drop: walking on, it runs into a drop on the floor and reports the pickup",
         [](RobotWorld& w) {
             w.Floor(0, 40, 1);
             platform::sproto::RecordList<UdpSprotoType::DropItem> drops;
             auto drop = std::make_shared<UdpSprotoType::DropItem>();
             drop->SetId(900);
             drop->SetItemid(20);
             // Wire coordinates are hundredths: 1300 and 150 put the drop at (13, 1.5), 3 units
             // ahead of the robot.
             drop->SetX(1300);
             drop->SetY(150);
             drop->SetTotal(1);
             drops.push_back(drop);
             FightManager::GetInstance().FightInfo()->AddDropItem(drops);
             return w.Join(kRobot, {10, 1.2f}, true);
         },
         30, 100, 0,
         [](RobotWorld& w, EntityActor&) {
             // The id list is tested for presence before it is read, and must equal {900} exactly,
             // so a wish naming further ids does not count.
             EXPECT_TRUE(std::any_of(w.Wishes.begin(), w.Wishes.end(), [](const auto& wish) {
                 return (wish.actions() & 0x40) != 0 && wish.resourceid() &&
                        *wish.resourceid() == platform::sproto::IntegerList{900};
             }));
         }},
        {"a robot that cannot move and sees nothing wishes nothing",
         [](RobotWorld& w) {
             auto& d = w;
             d.Floor(0, 40, 1);
             auto robot = d.Join(kRobot, {10, 1.2f}, true);
             robot->IsAttackAni = true;  // the attack animation holds it
             robot->IsCanMove = false;
             return robot;
         },
         6, 0, 0, [](RobotWorld& w, EntityActor&) { EXPECT_TRUE(w.Wishes.empty()); }},
    };
    for (const DecisionCase& test : cases) {
        SCOPED_TRACE(test.name);
        // The fixture is already set up when the body starts, so each pass first takes down the
        // world before it. Otherwise floors, actors and wishes would carry over and Wishes.front()
        // could belong to an earlier case. The last world is left to the fixture's own TearDown.
        TearDown();
        SetUp();
        const std::shared_ptr<EntityActor> robot = test.build(*this);
        ASSERT_TRUE(robot && robot->Obj);
        Settle();
        // Steps start only from the ground. A failed ASSERT leaves the whole test, so the later
        // cases do not run.
        ASSERT_TRUE(robot->IsGround);
        GameSteps(test.steps);
        if (test.firstDir != 0 || test.firstBits != 0) {
            ASSERT_FALSE(Wishes.empty());
            EXPECT_EQ(Wishes.front().dir(), test.firstDir);
            // Masking first ignores extra bits: for an expected 0x3, actions of 0x7 pass and 0x2
            // fail.
            EXPECT_EQ(Wishes.front().actions() & test.firstBits, test.firstBits);
        } else if (!Wishes.empty()) {
            EXPECT_EQ(Wishes.front().dir(), 0);
        }
        // Two cases pass nullptr, and calling an empty std::function would throw.
        if (test.check)
            test.check(*this, *robot);
    }
}

}  // namespace
