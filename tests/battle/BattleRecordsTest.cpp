// The battle's plain records as they are created: the per-actor frame records, the bullet records,
// the skill assets and the skill state, and the actor's and buff container's model fields.
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "battle/BuffContainer.h"
#include "battle/BulletEntity.h"
#include "battle/EntityActor.h"
#include "battle/SkillAssets.h"
#include "battle/SyncData.h"

namespace {

// The records are declared without braces, so a zero or false read here has to come from the
// type's own defaults and not from value initialisation at the point of use.
TEST(BattleRecordsTest, FrameRecordsStartEmptyAndASyncFrameOnTheGround) {
    const SyncAction action;
    EXPECT_FALSE(action.Jump);
    EXPECT_FALSE(action.Attack);
    EXPECT_EQ(action.Dir, 0);
    EXPECT_EQ(action.X, 0.0f);
    EXPECT_EQ(action.Y, 0.0f);
    EXPECT_EQ(action.Order, 0);

    const SyncFrame frame;
    // IsGround is the one flag here that starts true; the same flag of a PlayerFrame starts false,
    // so a default of one record can't stand in for the other.
    EXPECT_TRUE(frame.IsGround);
    EXPECT_FALSE(frame.Jump);
    EXPECT_FALSE(frame.Attack);
    EXPECT_EQ(frame.Dir, 0);
    EXPECT_EQ(frame.SkillId, 0);
    EXPECT_EQ(frame.pos.x, 0.0f);
    EXPECT_EQ(frame.pos.y, 0.0f);

    // A player frame has no default of its own: every flag off, nothing held, in the air.
    const PlayerFrame player;
    // The loop goes over copies of the ten flags, so a failure shows that one of them is on but
    // not which.
    for (bool flag : {player.Jump, player.Attack, player.Skill, player.Hurt, player.Dead, player.TriggerTrap,
                      player.PickUp, player.AddPoint, player.Reborn, player.IsGround})
        EXPECT_FALSE(flag);
    EXPECT_EQ(player.Dir, 0);
    EXPECT_EQ(player.Displacement, 0);
    EXPECT_EQ(player.SkillId, 0);
}

TEST(BattleRecordsTest, AnArrowLivesThreeWhereABulletParentLivesNone) {
    const BulletParent parent;
    EXPECT_EQ(parent.m_UserId, 0);
    EXPECT_EQ(parent.m_BulletType, 0);
    EXPECT_EQ(parent.liveTime, 0);

    ArrowBullet arrow;
    EXPECT_EQ(arrow.liveTime, 3);
    EXPECT_EQ(arrow.m_UserId, 0);
    // Reading through the base shows that the 3 is stored in the parent's own field. Were liveTime
    // declared a second time in ArrowBullet, arrow.liveTime could be 3 while base.liveTime stayed
    // 0.
    const BulletParent& base = arrow;
    EXPECT_EQ(base.liveTime, 3);
}

TEST(BattleRecordsTest, SkillAssetsStartEmptyAndTheirActionsDoNothing) {
    // The numbers are pinned as well as the names: a new enumerator put between two old ones would
    // shift those after it and fail here.
    EXPECT_EQ(static_cast<int>(ActorType::None), 0);
    EXPECT_EQ(static_cast<int>(ActorType::Self), 1);
    EXPECT_EQ(static_cast<int>(ActorType::Friends), 2);
    EXPECT_EQ(static_cast<int>(ActorType::Enemies), 3);
    EXPECT_EQ(static_cast<int>(ActorType::All), 4);
    EXPECT_EQ(static_cast<int>(EffectActionType::None), 0);
    EXPECT_EQ(static_cast<int>(EffectActionType::PlayEffect), 1);

    Skill skill;
    EXPECT_EQ(skill.SkillId, 0);
    EXPECT_TRUE(skill.SkillName.empty());
    EXPECT_TRUE(skill.Animation.empty());
    EXPECT_TRUE(skill.EffectList.empty());

    auto event = std::make_unique<EffectEvent>();
    EXPECT_EQ(event->Skill, nullptr);
    EXPECT_EQ(event->StartTime, 0.0f);
    EXPECT_EQ(event->TargetType, ActorType::None);
    EXPECT_TRUE(event->EffectActionList.empty());
    // Ownership runs downwards, from the skill through its event to the action, by the moves
    // below. The Skill pointers lead back up without owning, so the skill must stay where it is
    // while they are used.
    event->Skill = &skill;
    auto play = std::make_unique<PlayEffect>();
    play->Skill = &skill;
    play->StartTime = 0.5f;
    // After the moves play and event are null, which is why the checks further down reach both
    // objects through skill.EffectList.
    event->EffectActionList.push_back(std::move(play));
    skill.EffectList.push_back(std::move(event));

    // Executing or "excuting" changes nothing of the skill.
    EffectAction& action = *skill.EffectList[0]->EffectActionList[0];
    action.Execute();
    // The static_cast is unchecked and holds only because the object put in the list above is a
    // PlayEffect.
    static_cast<PlayEffect&>(action).Excute();
    EXPECT_EQ(action.Skill, &skill);
    EXPECT_EQ(static_cast<PlayEffect&>(action).StartTime, 0.5f);
    EXPECT_EQ(skill.EffectList.size(), 1u);
    EXPECT_EQ(skill.EffectList[0]->EffectActionList.size(), 1u);
}

TEST(BattleRecordsTest, SkillDataResetStartsOnlyTheCountAgain) {
    SkillData data;
    EXPECT_EQ(data.CountTime(), 0.0f);
    EXPECT_EQ(data.ColdTime(), 0.0f);
    EXPECT_EQ(data.SkillId(), 0u);
    EXPECT_FALSE(data.SkillAction());

    int ran = 0;
    data.SetType(SkillType::Skill);
    data.SetColdTime(1.5f);
    data.SetCountTime(0.75f);
    data.SetSkillId(909u);
    data.SetSkillAction([&] { ++ran; });
    // Only the count goes back, from 0.75 to 0. Type, the cold time of 1.5, id 909 and the action
    // stay, so the skill can count again without being set up again.
    data.Reset();
    EXPECT_EQ(data.CountTime(), 0.0f);
    EXPECT_EQ(data.Type(), SkillType::Skill);
    EXPECT_EQ(data.ColdTime(), 1.5f);
    EXPECT_EQ(data.SkillId(), 909u);
    // Asserted, not just expected, because the next line calls the action. That ran ends at
    // exactly 1 also shows that Reset did not run it.
    ASSERT_TRUE(data.SkillAction());
    data.SkillAction()();
    EXPECT_EQ(ran, 1);
}

TEST(BattleRecordsTest, TheActorsModelFieldsAndListsStartEmpty) {
    EntityActor actor(5);
    EXPECT_EQ(actor.AnimationState, AniState::Idle);
    EXPECT_EQ(actor.XNormal, 0.0f);
    EXPECT_EQ(actor.YNormal, 0.0f);
    EXPECT_TRUE(actor.MonitorPlayers().empty());
    EXPECT_TRUE(actor.MonitorBullets().empty());
    EXPECT_TRUE(actor.MonitorTraps().empty());
    // The same list on every use.
    EXPECT_EQ(&actor.MonitorPlayers(), &actor.MonitorPlayers());
    // Each state stands at the index equal to its expected number, from Idle at 0 to Fall at 5. A
    // new state needs an entry here and a higher bound in the loop.
    const int states[] = {static_cast<int>(AniState::Idle),  static_cast<int>(AniState::Run),
                          static_cast<int>(AniState::Jump),  static_cast<int>(AniState::Attack),
                          static_cast<int>(AniState::Skill), static_cast<int>(AniState::Fall)};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(states[i], i);

    const BuffContainer buffs;
    EXPECT_TRUE(buffs.BuffTypeDic.empty());
}

}  // namespace
