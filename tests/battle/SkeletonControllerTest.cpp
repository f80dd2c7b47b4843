// The figure's motion state machine on the placeholder character: the next motion from each
// current one, the clip it plays, and the attack's end clearing IsAttacking.
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/SkeletonComponents.h"
#include "engine/anim/SkeletonData.h"

#include "ActorTestSupport.h"
#include "battle/SkeletonController.h"

namespace {

// Drives a SkeletonController over a figure built from the character file and checks the motion it
// chooses and the clip it starts. Both tests set the controller's public flags in place of input
// and physics, call UpdateMotion, then read CurrentMotion or the figure's track 0. The first test
// covers single transitions from a table. The second carries one controller through run, attack,
// run, idle and jump, so each of its steps depends on the state the previous ones left.
class SkeletonMotion : public ActorContentTest {
protected:
    engine::SkeletonAnimation* Figure() {
        // A file that cannot be opened leaves the text empty; the failure then shows up in the
        // validity check below, not here.
        std::ifstream in(std::string(CLIENT_ASSETS_DIR) + "/Skeletons/character.json");
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        auto* figure = engine::GameObject::Create("figure")->AddComponent<engine::SkeletonAnimation>();
        figure->SetSkeletonData(engine::ParseSkeletonData(text.str(), &error));
        // EXPECT rather than ASSERT: the fatal form returns without a value, which a function
        // returning a pointer does not allow. The caller gets the figure even after a failure.
        EXPECT_TRUE(figure->IsValid()) << error;
        return figure;
    }
};

TEST_F(SkeletonMotion, EachMotionLeadsToTheNextByTheFlags) {
    // One transition: the motion to start from, the flags to set on a fresh controller, and the
    // motion expected after a single update.
    struct Case {
        const char* name;
        ActionStatus from;
        std::function<void(SkeletonController&)> flags;
        ActionStatus to;
    };
    using A = ActionStatus;
    // A row sets only the flags that matter to it and leaves the others at their defaults, so a
    // row without IsGround is in the air. Rows that set several flags pin the priority: grounded
    // with JumpDown and Dir 1, idle goes to run, not jump.
    const Case cases[] = {
        {"idle stays", A::idle, [](SkeletonController& c) { c.IsGround = true; }, A::idle},
        {"idle: jump pressed on the ground", A::idle,
         [](SkeletonController& c) { c.IsGround = c.JumpDown = true; }, A::jump},
        {"idle: moving wins over the jump", A::idle,
         [](SkeletonController& c) { c.IsGround = c.JumpDown = true, c.Dir = 1; }, A::run},
        {"idle: attack wins over running", A::idle,
         [](SkeletonController& c) { c.IsGround = c.AttackDown = true, c.Dir = 1; }, A::attack},
        {"idle: falling in the air", A::idle, [](SkeletonController& c) { c.YSpeed = -2; }, A::fall},
        {"run: rising fast jumps", A::run, [](SkeletonController& c) { c.Dir = 1, c.YSpeed = 2; }, A::jump},
        {"run: still on the ground", A::run, [](SkeletonController& c) { c.IsGround = true; }, A::idle},
        {"run: falling in the air", A::run, [](SkeletonController& c) { c.Dir = 1, c.YSpeed = -1; }, A::fall},
        {"jump: landed moving", A::jump, [](SkeletonController& c) { c.IsGround = true, c.Dir = -1; },
         A::run},
        {"jump: still rising on the ground", A::jump,
         [](SkeletonController& c) { c.IsGround = true, c.YSpeed = 3; }, A::jump},
        {"fall: landed still", A::fall, [](SkeletonController& c) { c.IsGround = true; }, A::idle},
        {"fall: attack in the air", A::fall, [](SkeletonController& c) { c.AttackDown = true; }, A::attack},
        {"attack: over, on the ground", A::attack, [](SkeletonController& c) { c.IsGround = true; }, A::idle},
        {"attack: still attacking", A::attack,
         [](SkeletonController& c) { c.IsGround = c.IsAttacking = true; }, A::attack},
        {"attack: over, moving up", A::attack, [](SkeletonController& c) { c.YSpeed = 2; }, A::jump},
        {"behit: in the air, falling", A::behit, [](SkeletonController& c) { c.YSpeed = -1; }, A::fall},
        {"behit: in the air, rising", A::behit, [](SkeletonController& c) { c.YSpeed = 1; }, A::behit},
        {"the hit flag wins", A::run, [](SkeletonController& c) { c.IsGround = c.IsBehit = true; }, A::behit},
        {"death wins over all", A::run, [](SkeletonController& c) { c.IsBehit = c.IsDeath = true; },
         A::death},
        {"walk stays", A::walk, [](SkeletonController& c) { c.IsGround = true, c.Dir = 1; }, A::walk},
    };
    engine::SkeletonAnimation* figure = Figure();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new controller for each row keeps flags from leaking into the next; the figure is
        // shared.
        SkeletonController controller(figure);
        // The starting motion is written directly, so it must come before the update, which reads
        // it.
        controller.CurrentMotion = c.from;
        c.flags(controller);
        controller.UpdateMotion();
        // LastMotion takes the motion held before the update, even in rows where the motion does
        // not change.
        EXPECT_EQ(controller.LastMotion, c.from);
        EXPECT_EQ(controller.CurrentMotion, c.to);
    }
}

TEST_F(SkeletonMotion, AChangedMotionPlaysItsClipAndTheAttackEndsItself) {
    engine::SkeletonAnimation* figure = Figure();
    SkeletonController controller(figure);
    int started = 0;
    // Registered before the first update so that the start of the run clip is not missed.
    controller.RegisterCallback(ActionStatus::run, SkeletonCallbackType::Start, [&] { ++started; });
    controller.IsGround = true;
    controller.Dir = 1;
    controller.UpdateMotion();
    // Fatal, because the next lines dereference the track entry.
    ASSERT_NE(figure->State()->GetCurrent(0), nullptr);
    EXPECT_EQ(figure->State()->GetCurrent(0)->AnimationName(), "run");
    EXPECT_TRUE(figure->State()->GetCurrent(0)->Loop());
    Step(1);
    EXPECT_EQ(started, 1);

    controller.SetAttack(true);
    controller.UpdateMotion();
    EXPECT_EQ(figure->State()->GetCurrent(0)->AnimationName(), "attack");
    // The attack must not loop: IsAttacking is cleared by the clip coming to its end.
    EXPECT_FALSE(figure->State()->GetCurrent(0)->Loop());
    EXPECT_FLOAT_EQ(figure->TimeScale(), 1.5f);
    EXPECT_TRUE(controller.IsAttacking);
    // The button is released before the clip ends, so the update after it finds no new attack to
    // start.
    controller.SetAttack(false);
    Step(30);  // 0.6 s of attack at 1.5 x: over after 0.4 s
    EXPECT_FALSE(controller.IsAttacking);
    controller.UpdateMotion();
    // Dir is still 1 and the figure grounded, so the finished attack leads back to run, and the
    // speed returns to normal.
    EXPECT_EQ(controller.CurrentMotion, ActionStatus::run);
    EXPECT_FLOAT_EQ(figure->TimeScale(), 1.0f);
    // The clip's own length, not divided by the 1.5 playback speed.
    EXPECT_FLOAT_EQ(controller.GetAnimationTime(ActionStatus::attack), 0.6f);
    EXPECT_FLOAT_EQ(controller.GetAnimationTime(ActionStatus::behit), 0.0f);  // the figure has none

    // A jump pressed again while grounded restarts the jump's clip from 0.
    controller.Dir = 0;
    controller.UpdateMotion();  // idle
    controller.SetJump(true);
    controller.UpdateMotion();
    ASSERT_EQ(controller.CurrentMotion, ActionStatus::jump);
    Step(10);
    // Shows the clip has moved on, so the 0 checked at the end can only come from a restart.
    EXPECT_GT(figure->State()->GetCurrent(0)->TrackTime(), 0.1f);
    // IsGround and the pressed jump are both still set from before.
    controller.YSpeed = 5;  // still rising: the jump goes on
    controller.UpdateMotion();
    EXPECT_EQ(controller.CurrentMotion, ActionStatus::jump);
    // The update uses up the restart request, so it does not carry over to the next one.
    EXPECT_FALSE(controller.ReStart);
    EXPECT_FLOAT_EQ(figure->State()->GetCurrent(0)->TrackTime(), 0.0f);
}

}  // namespace
