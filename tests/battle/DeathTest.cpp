// Deaths, revives and forced moves as the key frames give them, through the real game step on the
// real actor template: the kill notice and kill count, the follow-ups of the player's own death on
// the battle clock (also without a death effect template), revives at reborn points, and the two
// forced moves.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody2D.h"

#include "ActorTestSupport.h"
#include "battle/FightManager.h"
#include "battle/SceneData.h"
#include "battle/SyncData.h"
#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/FightEvent.h"
#include "net/protocol/UdpSprotoType.h"

namespace {

namespace us = UdpSprotoType;

// Set as the client's own user in SetUp, so an actor with this uid is the player's own and one
// with kOther is somebody else. The tests lean on that difference: the result screen and the
// Revive event are expected for the own uid alone.
constexpr std::int64_t kOwnUid = 7201;
constexpr std::int64_t kOther = 7202;
const std::string kResultScreen = "Prefabs/UI/FightUI/FastResultUI.prefab";

// Each test places actors with Actor(), hands the battle a key frame built by Death() or Revive(),
// and reads the outcome from the actor, the notice queue, the loader's requests and the collected
// log lines. The battle clock moves only when a test calls Update(50), so delays are counted in
// exact steps.
class DeathTest : public ActorContentTest {
protected:
    void SetUp() override {
        ActorContentTest::SetUp();
        UserData::GetInstance().SetUid(kOwnUid);
        fight().InitGameFight();
        fight().GameType = GameType::FreeMode;
        // Three different points, so a position tells which one was taken. A key frame counts them
        // from 1 while UpdateReborn counts from 0: index 2 means {6, 3} in the first case and {0,
        // 8} in the second.
        SceneData::GetInstance().RebornPoints = {{-6, 3}, {6, 3}, {0, 8}};
        m_Loader.Bare.insert(kResultScreen);
        // The hook writes into this fixture, so it must be removed before the fixture goes;
        // TearDown does that first.
        logHook = engine::Log::AddMessageHook(
            [this](engine::LogLevel, std::string_view line) { logs.emplace_back(line); });
    }
    void TearDown() override {
        engine::Log::RemoveMessageHook(logHook);
        // SyncData is a shared instance that outlives the test, so a key frame left in it would
        // still be there for the next one.
        SyncData::Instance().CurrentPerFrame.reset();
        fight().LeaveRoom();
        ActorContentTest::TearDown();
    }
    static FightManager& fight() { return FightManager::GetInstance(); }
    static FightData& info() { return *FightManager::GetInstance().FightInfo(); }

    // Puts the actor in the room's table and then builds its object at height 2, which is why
    // "revived in place" reads {3, 2} further down. The check is an EXPECT because a gtest ASSERT
    // cannot be used in a function that returns a value.
    std::shared_ptr<EntityActor> Actor(std::int64_t uid, const std::string& name, float x) {
        auto actor = std::make_shared<EntityActor>(uid);
        actor->Name = name;
        actor->Pos = {x, 2};
        info().ActorEntityDic().Add(actor);
        fight().CreatePlayer(actor, nullptr);
        EXPECT_NE(actor->Obj.Get(), nullptr);
        return actor;
    }
    // One game step with a key frame holding these actions.
    static void KeyFrame(std::vector<std::shared_ptr<us::PlayerAction>> actions) {
        PerFrame frame;
        frame.Frame = 1;
        for (auto& action : actions) {
            // Read before the call below: the order in which arguments are evaluated is not fixed,
            // so reading the uid beside the move could touch an action already moved from.
            const std::int64_t uid = action->uid();
            frame.AddPlayerAction(uid, std::move(action));
        }
        SyncData::Instance().CurrentPerFrame = std::move(frame);
        SyncData::Instance().GameFrame = 0;
        // This is a full game step of its own. Steps that a test counts after KeyFrame() start
        // with the next Update.
        fight().Update(50);
    }
    static std::shared_ptr<us::PlayerAction> Death(std::int64_t uid, std::int64_t killer, std::int64_t coin) {
        auto action = std::make_shared<us::PlayerAction>();
        action->SetUid(uid);
        action->SetActions(0x8 | 0x10);
        action->SetHp(0);
        action->SetKiller(killer);
        action->SetCoin(coin);
        return action;
    }
    // The index counts from 1 here: 1 is {-6, 3}, 3 is {0, 8}, and both 0 and 9 name no point. A
    // paid revive is expected to keep level and kills, a free one to set them to 0.
    static std::shared_ptr<us::PlayerAction> Revive(std::int64_t uid, std::int64_t index, bool paid) {
        auto action = std::make_shared<us::PlayerAction>();
        action->SetUid(uid);
        action->SetActions(0x100);
        action->SetRebornindex(index);
        action->SetChargereborn(paid);
        return action;
    }
    // Counts the loads asked for by path, so a test sees the screen being requested without
    // looking for it in the scene.
    int ResultRequests() const {
        int n = 0;
        for (const auto& path : m_Loader.Instances)
            n += path == kResultScreen ? 1 : 0;
        return n;
    }
    // Looks through the lines gathered since the last logs.clear(), so tests with several cases
    // clear them at the start of each round.
    bool Logged(std::string_view part) const {
        for (const auto& line : logs)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> logs;
    std::uint64_t logHook = 0;
};

TEST_F(DeathTest, AKillIsNoticedCountedAndTheVictimRevivesAtItsPoint) {
    auto killer = Actor(kOwnUid, "<b>me</b>", 0);
    // Unescaped, this name would close the notice's colour tag and open a black one of its own.
    auto victim = Actor(kOther, "x</color><color=#000000>y", 3);
    // Gives the death something to remove; the count of 0 below would prove nothing without it.
    victim->GetBuffContainer().AddBuff(2, std::int64_t{0});
    int notices = 0;
    EventListener<> hook(this, 1, [&] { ++notices; });
    EventsDispatcher::AddEventListener(FightEvent::FightNotity, hook);
    KeyFrame({Death(kOther, kOwnUid, 10)});
    EventsDispatcher::RemoveEventListener(FightEvent::FightNotity, hook);

    EXPECT_TRUE(victim->IsDeath);
    EXPECT_FALSE(victim->Obj.Get()->ActiveSelf());
    EXPECT_EQ(victim->GetBuffContainer().Count(), 0u);
    EXPECT_EQ(killer->KillNum, 1);
    EXPECT_EQ(notices, 1);
    ASSERT_EQ(info().NotifyQueue().size(), 1u);
    const std::string& line = info().NotifyQueue().front();
    // The names show as they stand: their markup is escaped, the line's own tags stay.
    EXPECT_EQ(line.find("<b>"), std::string::npos) << line;
    EXPECT_EQ(line.find("</color><color=#000000>y"), std::string::npos) << line;
    EXPECT_TRUE(line.starts_with("<color=#00ff00>")) << line;
    EXPECT_NE(line.find("<color=#ffffff>成功击杀</color><color=#ff0000>"), std::string::npos) << line;

    // 80 steps are 4 s, past the 60 steps after which the own death opens the screen, so a count
    // of 0 does not just mean it was read too early.
    for (int i = 0; i < 80; ++i)
        fight().Update(50);
    EXPECT_EQ(ResultRequests(), 0);  // another player's death opens nothing here

    KeyFrame({Revive(kOther, 2, false)});
    EXPECT_FALSE(victim->IsDeath);
    EXPECT_TRUE(victim->Obj.Get()->ActiveSelf());
    EXPECT_FLOAT_EQ(victim->Obj.Get()->GetTransform().Position().x, 6.0f);
    EXPECT_FLOAT_EQ(victim->Obj.Get()->GetTransform().Position().y, 3.0f);
}

// The player's own death: the result screen 3 s (60 game steps) later, also when the death effect
// template is missing; a killer that is not in the room gives no notice and no kill.
TEST_F(DeathTest, TheOwnDeathOpensTheResultScreenSixtyStepsLaterWithoutItsEffect) {
    auto own = Actor(kOwnUid, "me", 0);
    // With an empty name the path below would match no effect, and the missing template would go
    // untested.
    ASSERT_FALSE(own->DeathEffect.empty());
    m_Loader.Missing.insert("Prefabs/effects/Death/" + own->DeathEffect + ".prefab");
    KeyFrame({Death(kOwnUid, 99999, 25)});
    EXPECT_TRUE(own->IsDeath);
    EXPECT_TRUE(info().NotifyQueue().empty());
    // Runs 59 steps, one short of 3000 ms / 50 ms = 60, so the pair of checks pins the opening to
    // the exact step.
    for (int step = 1; step < 60; ++step)
        fight().Update(50);
    EXPECT_EQ(ResultRequests(), 0);
    fight().Update(50);
    EXPECT_EQ(ResultRequests(), 1);

    int revived = 0;
    EventListener<std::int64_t> hook(this, 2, [&](std::int64_t uid) { revived += uid == kOwnUid ? 1 : 0; });
    EventsDispatcher::AddEventListener(FightEvent::Revive, hook);
    KeyFrame({Revive(kOwnUid, 1, false)});
    EventsDispatcher::RemoveEventListener(FightEvent::Revive, hook);
    EXPECT_EQ(revived, 1);
    EXPECT_FLOAT_EQ(own->Obj.Get()->GetTransform().Position().x, -6.0f);
}

TEST_F(DeathTest, RevivesPaidOrFreeAndOutsideTheMapsPoints) {
    struct Case {
        const char* name;
        std::int64_t index;
        bool paid;
        std::int32_t level, kills;
        engine::Vector2 at;
        bool logged;
    };
    // Every round starts at level 4 with 2 kills and dies at {3, 2}. The last two cases must end
    // at that spot with a log line, and the paid one still keeps its 4 and 2: payment and point
    // are judged separately.
    const Case cases[] = {
        {"paid: level and kills stay, hit points full", 3, true, 4, 2, {0, 8}, false},
        {"free: level and kills start again", 1, false, 0, 0, {-6, 3}, false},
        {"a point the map lacks: revived where it died", 9, false, 0, 0, {3, 2}, true},
        {"index 0 is no point either", 0, true, 4, 2, {3, 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logs.clear();
        auto actor = Actor(kOther, "other", 3);
        actor->SetLevel(4);
        actor->KillNum = 2;
        KeyFrame({Death(kOther, 0, 0)});
        ASSERT_TRUE(actor->IsDeath);
        KeyFrame({Revive(kOther, c.index, c.paid)});
        EXPECT_FALSE(actor->IsDeath);
        EXPECT_EQ(actor->Level(), c.level);
        EXPECT_EQ(actor->KillNum, c.kills);
        EXPECT_EQ(actor->CurrentHp(), actor->MaxHp());
        EXPECT_FLOAT_EQ(actor->Obj.Get()->GetTransform().Position().x, c.at.x);
        EXPECT_FLOAT_EQ(actor->Obj.Get()->GetTransform().Position().y, c.at.y);
        EXPECT_EQ(Logged("which the map lacks: revived in place"), c.logged);
        // Taken out of the table so that the next round can enter a new actor under the same uid.
        info().ActorEntityDic().Remove(kOther);
        actor->Clear();
    }
}

TEST_F(DeathTest, TheBlackHoleHoldsTheActorForThirtySteps) {
    const std::string hole = "Prefabs/effects/props_effects/black_hole.prefab";
    m_Loader.Bare.insert(hole);
    auto actor = Actor(kOther, "other", 3);
    // Changes the logical position only; the object still stands at {3, 2}. The y of 5 checked
    // below therefore shows that Displacement moved the object to Pos.
    actor->Pos = {4, 5};
    actor->SetDir(1);
    actor->Displacement(1);
    engine::Transform* shown = fight().GetEffectLayer()->GetTransform().Find("black_hole");
    ASSERT_NE(shown, nullptr);
    EXPECT_FLOAT_EQ(shown->Position().x, 4.0f);
    EXPECT_FLOAT_EQ(shown->LocalScale().x, 0.0f);
    EXPECT_FLOAT_EQ(actor->Obj.Get()->GetTransform().Position().y, 5.0f);
    EXPECT_EQ(actor->StoredDir(), 0);
    // The hole grows with the engine's frames, while the hold counts game steps. These 30 frames
    // use up none of the hold, which still needs its full 30 updates below.
    for (int i = 0; i < 30; ++i)
        Step();  // 0.6 s of frames: the hole has opened
    EXPECT_FLOAT_EQ(shown->LocalScale().x, 1.0f);
    // Set by hand so that the false expected after the release must come from the release itself.
    actor->IsGround = true;
    // 29 steps keep the hole; the 30th, at 1.5 s, ends the hold and gravity reads 4.5.
    for (int step = 1; step < 30; ++step)
        fight().Update(50);
    EXPECT_NE(fight().GetEffectLayer()->GetTransform().Find("black_hole"), nullptr);
    fight().Update(50);
    Step();  // the destroyed hole goes at the end of the frame
    EXPECT_EQ(fight().GetEffectLayer()->GetTransform().Find("black_hole"), nullptr);
    EXPECT_FALSE(actor->IsGround);
    EXPECT_FLOAT_EQ(actor->Rigidbody()->GravityScale(), 4.5f);

    // A jump to a random reborn point on a map without any does nothing.
    SceneData::GetInstance().RebornPoints.clear();
    auto own = Actor(kOwnUid, "me", 0);
    logs.clear();
    own->Displacement(11);
    EXPECT_TRUE(logs.empty());
}

TEST_F(DeathTest, AReviveOutsideTheKeyFramesCountsItsPointsFromZero) {
    struct Case {
        const char* name;
        std::int64_t uid;
        std::int64_t index;
        engine::Vector2 at;
        int reviveEvents;
        bool logged;
    };
    // With three points the valid indexes are 0 to 2, so 3 is the first one past the end, though a
    // key frame would take it as the last point. Only the own actor is expected to raise the
    // Revive event.
    const Case cases[] = {
        {"the own actor at the first point", kOwnUid, 0, {-6, 3}, 1, false},
        {"another actor at the last point", kOther, 2, {0, 8}, 0, false},
        {"a point the map lacks: revived where it died", kOther, 3, {3, 2}, 0, true},
        {"a negative point neither", kOther, -1, {3, 2}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logs.clear();
        auto actor = Actor(c.uid, "actor", 3);
        actor->SetLevel(4);
        actor->KillNum = 2;
        KeyFrame({Death(c.uid, 0, 0)});
        ASSERT_TRUE(actor->IsDeath);
        ASSERT_FALSE(actor->Obj.Get()->ActiveSelf());
        int revived = 0;
        EventListener<std::int64_t> hook(this, 3, [&](std::int64_t uid) { revived += uid == c.uid ? 1 : 0; });
        EventsDispatcher::AddEventListener(FightEvent::Revive, hook);
        // Called directly, with no key frame or game step, so the results below must be in place
        // as soon as it returns.
        fight().UpdateReborn(c.uid, c.index);
        EventsDispatcher::RemoveEventListener(FightEvent::Revive, hook);
        EXPECT_EQ(revived, c.reviveEvents);
        EXPECT_FALSE(actor->IsDeath);
        EXPECT_TRUE(actor->Obj.Get()->ActiveSelf());
        EXPECT_FLOAT_EQ(actor->Obj.Get()->GetTransform().Position().x, c.at.x);
        EXPECT_FLOAT_EQ(actor->Obj.Get()->GetTransform().Position().y, c.at.y);
        // Reset: a fresh start at full hit points.
        EXPECT_EQ(actor->Level(), 0);
        EXPECT_EQ(actor->KillNum, 0);
        EXPECT_EQ(actor->CurrentHp(), actor->MaxHp());
        EXPECT_EQ(Logged("which the map lacks: revived in place"), c.logged);
        info().ActorEntityDic().Remove(c.uid);
        actor->Clear();
        // Dropped along with the table entry, so that the own actor's round leaves nothing here
        // for the rounds with another uid.
        info().UserEntity.reset();
    }
    // Nobody of that uid in the room: nothing happens (and no actor is made for it).
    fight().UpdateReborn(4242, 0);
    EXPECT_EQ(info().ActorEntityDic().Find(4242), nullptr);
}

TEST_F(DeathTest, ShowPlayersShowsTheLivingOnly) {
    auto living = Actor(kOwnUid, "me", 0);
    auto dead = Actor(kOther, "other", 3);
    KeyFrame({Death(kOther, 0, 0)});
    ASSERT_EQ(dead->CurrentHp(), 0);
    // Hidden by hand, so ShowPlayers has to show it again. The dead actor is already hidden by its
    // death and has to stay so.
    living->Obj.Get()->SetActive(false);
    fight().ShowPlayers();
    EXPECT_TRUE(living->Obj.Get()->ActiveSelf());
    EXPECT_FALSE(dead->Obj.Get()->ActiveSelf());
}

}  // namespace
