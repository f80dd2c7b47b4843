#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include "ActorTestSupport.h"
#include "battle/BattleServices.h"
#include "battle/FightManager.h"
#include "battle/MainLoopManager.h"
#include "battle/SyncData.h"
#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/FightEvent.h"
#include "foundation/GlobalManager.h"
#include "net/FrameSyncService.h"
#include "net/protocol/UdpSprotoType.h"

namespace {

constexpr std::int64_t kOwnUid = 7001;
constexpr float kFrameSeconds = 0.03125f;  // 31.25 ms: the bullets get 31
constexpr std::int64_t kFrameMs = 31;

std::vector<std::int32_t> Range(std::int32_t first, std::int32_t last) {
    std::vector<std::int32_t> out;
    for (std::int32_t frame = first; frame <= last; ++frame)
        out.push_back(frame);
    return out;
}

std::vector<std::int32_t> Concat(std::vector<std::int32_t> a, const std::vector<std::int32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A key frame as the battle session delivers it, through the installed frame-sync service.
void Push(std::int32_t number, std::int64_t mainClient = 0) {
    auto frame = std::make_shared<UdpSprotoType::FrameActions>();
    frame->SetFrame(number);
    frame->SetTime(number * 5);
    if (mainClient != 0)
        frame->SetMainclient(mainClient);
    FrameSyncService::Get().ParseFrameAction(frame);
}

// A started battle in a fresh world: the services installed, the room's state made, status Fight.
// Every game step is recorded through the battle's own repeating timer, which fires once per 50 ms
// step: the number of the key frame the step applies, 0 for a step without one.
class BattleLoop : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareActorContent();  // joiners get their real scene objects, inside the step
        InstallActorTypes();
        LoadManager::SetLoadAsset(&loader);
        UserData::GetInstance().SetUid(kOwnUid);
        FightManager& fight = FightManager::GetInstance();
        fight.InitGameFight();
        fight.TimerInterval().Add(0.0f, 0.05f, [this] {
            const auto& current = SyncData::Instance().CurrentPerFrame;
            steps.push_back(current ? current->Frame : 0);
        });
        fight.GameStart = true;
        GlobalManager::SetGameStatus(GameStatus::Fight);
    }

    void TearDown() override {
        GlobalManager::DestroyMainLoop();
        FightManager::GetInstance().LeaveRoom();
        GlobalManager::SetGameStatus(GameStatus::None);
        LoadManager::SetLoadAsset(nullptr);
    }

    // One rendered frame: the engine's frame, then GlobalManager's per-frame step (which creates the
    // driver on the first one). Returns the steps it ran and the bullets' real time; the traps
    // must have aged 50 ms of battle time per step.
    std::vector<std::int32_t> RenderFrame(std::int64_t* bulletMs) {
        steps.clear();
        FightData* fightData = FightManager::GetInstance().FightInfo();
        const std::int64_t before = fightData->BulletContainer().ElapsedMs();
        const std::int64_t trapsBefore = fightData->TrapContainer().ElapsedMs();
        world.Tick(kFrameSeconds);
        GlobalManager::Update();
        *bulletMs = fightData->BulletContainer().ElapsedMs() - before;
        EXPECT_EQ(fightData->TrapContainer().ElapsedMs() - trapsBefore,
                  static_cast<std::int64_t>(steps.size()) * SyncData::GamePerFrameTime);
        return steps;
    }

    engine::Engine world;
    BundleLoader loader;
    std::vector<std::int32_t> steps;
};

struct RenderedFrame {
    std::vector<std::int32_t> arrive;  // key-frame numbers pushed before this rendered frame
    bool timeUp = false;               // the time-up cleared GameStart before this rendered frame
    std::vector<std::int32_t> steps;   // expected game steps (0: without a key frame)
    std::int32_t newest = 0;           // when set: SyncData's newest number before this frame
};

struct QueueCase {
    std::string name;
    std::vector<RenderedFrame> frames;
};

TEST_F(BattleLoop, KeyFramesAreAppliedInOrderWithinTheLimit) {
    const std::vector<QueueCase> cases = {
        {"nothing queued: no step, the bullets still move", {{{}, false, {}}, {{}, false, {}}}},
        {"first frame with 10 queued: one keyless step, then the 10",
         {{Range(1, 10), false, Concat({0}, Range(1, 10))}, {{}, false, {}}}},
        {"60 pending: 49, then one keyless step and the other 11, then nothing",
         {{{1}, false, {0, 1}},
          {Range(2, 61), false, Range(2, 50)},
          {{}, false, Concat({0}, Range(51, 61))},
          {{}, false, {}}}},
        // A newest number that no queued frame stands behind (HasNewestKeyFrame with an empty queue):
        // the loop waits for the server instead of running keyless steps up to the limit, and goes
        // on without an extra keyless step once the frames are there.
        {"queue empty below the newest number: no keyless steps ahead of the server",
         {{{1}, false, {0, 1}}, {{}, false, {}, 3}, {{}, false, {}}, {{2, 3}, false, {2, 3}}}},
        {"after the time-up nothing runs and the bullets stop, frames stay queued",
         {{{1, 2}, false, {0, 1, 2}}, {{3, 4}, true, {}}, {{}, true, {}}}},
    };
    for (const QueueCase& test : cases) {
        SCOPED_TRACE(test.name);
        TearDown();
        SetUp();
        std::int64_t created = 0;
        EXPECT_EQ(RenderFrame(&created), std::vector<std::int32_t>{});  // the driver exists from here
        for (std::size_t i = 0; i < test.frames.size(); ++i) {
            SCOPED_TRACE("rendered frame " + std::to_string(i + 1));
            const RenderedFrame& frame = test.frames[i];
            for (std::int32_t number : frame.arrive)
                Push(number);
            if (frame.newest != 0)
                SyncData::Instance().NewestFrame = frame.newest;
            if (frame.timeUp)
                FightManager::GetInstance().GameStart = false;
            std::int64_t bulletMs = -1;
            EXPECT_EQ(RenderFrame(&bulletMs), frame.steps);
            EXPECT_EQ(bulletMs, frame.timeUp ? 0 : kFrameMs);
        }
        if (test.frames.back().timeUp) {
            EXPECT_EQ(SyncData::Instance().FrameQueue().size(), 2u);  // 3 and 4, never taken
            EXPECT_NE(GlobalManager::MainLoop(), nullptr);            // the driver stays until the leave
        }
    }
}

TEST_F(BattleLoop, FramesQueuedBeforeTheDriverWaitForTheFirstNewOne) {
    // Queued while the room loads: the new driver's counters start at 0, so they run once a key
    // frame arrives after its creation, and then all in order.
    Push(1);
    Push(2);
    std::int64_t bulletMs = 0;
    EXPECT_EQ(RenderFrame(&bulletMs), std::vector<std::int32_t>{});
    ASSERT_NE(GlobalManager::MainLoop(), nullptr);
    EXPECT_EQ(SyncData::Instance().FrameQueue().size(), 2u);
    Push(3);
    EXPECT_EQ(RenderFrame(&bulletMs), (std::vector<std::int32_t>{0, 1, 2, 3}));
}

TEST_F(BattleLoop, TheStepsKeyFrameIsCurrentOnlyDuringItsStep) {
    auto frame = std::make_shared<UdpSprotoType::FrameActions>();
    frame->SetFrame(1);
    auto action = std::make_shared<UdpSprotoType::PlayerAction>();
    action->SetUid(kOwnUid);
    auto actions = std::make_shared<platform::sproto::RecordList<UdpSprotoType::PlayerAction>>();
    actions->push_back(action);
    frame->SetActions(actions);
    FrameSyncService::Get().ParseFrameAction(frame);

    SyncData& sync = SyncData::Instance();
    std::vector<const UdpSprotoType::PlayerAction*> seen;
    FightManager::GetInstance().TimerInterval().Add(0.0f, 0.05f,
                                                    [&] { seen.push_back(sync.GetSyncFrameByUid(kOwnUid)); });
    MainLoopManager loop;
    sync.NewestFrame = 1;  // as if the frame had come after the driver
    loop.Update();
    EXPECT_EQ(seen, (std::vector<const UdpSprotoType::PlayerAction*>{nullptr, action.get()}));
    EXPECT_FALSE(sync.CurrentPerFrame);
    EXPECT_EQ(sync.GetSyncFrameByUid(kOwnUid), nullptr);
    EXPECT_EQ(sync.CurrentFrame, 1);
    EXPECT_EQ(sync.GameFrame, 1);
    EXPECT_FALSE(sync.NextKeyFrame());  // an empty queue changes nothing
    EXPECT_EQ(sync.CurrentFrame, 1);

    sync.Init();  // counters only
    EXPECT_EQ(sync.CurrentFrame, 0);
    EXPECT_EQ(sync.NewestFrame, 0);
    EXPECT_EQ(sync.GameFrame, 0);
}

TEST_F(BattleLoop, KeyFramesNameTheMainClientAndTheLeaveForgetsIt) {
    FightManager& fight = FightManager::GetInstance();
    std::int64_t bulletMs = 0;
    RenderFrame(&bulletMs);  // the driver exists from here
    struct Case {
        std::int64_t named;
        std::int64_t mainClient;
        bool isMain;
    };
    // A frame that names none keeps the last one.
    for (const Case& c : {Case{kOwnUid, kOwnUid, true}, Case{0, kOwnUid, true}, Case{42, 42, false},
                          Case{kOwnUid, kOwnUid, true}}) {
        static std::int32_t number = 0;
        Push(++number, c.named);
        RenderFrame(&bulletMs);
        EXPECT_EQ(fight.MainClient, c.mainClient) << "named " << c.named;
        EXPECT_EQ(fight.IsMainClient, c.isMain) << "named " << c.named;
    }

    Push(100);
    fight.LeaveRoom();
    EXPECT_EQ(fight.MainClient, 0);
    EXPECT_FALSE(fight.IsMainClient);
    EXPECT_FALSE(fight.GameStart);
    EXPECT_TRUE(SyncData::Instance().FrameQueue().empty());
    EXPECT_EQ(fight.FightInfo(), nullptr);
}

using StatusList = platform::sproto::RecordList<UdpSprotoType::UserStatus>;

std::shared_ptr<UdpSprotoType::UserStatus> Joiner(std::int64_t uid, std::string name, bool robot = false) {
    auto status = std::make_shared<UdpSprotoType::UserStatus>();
    status->SetUid(uid);
    status->SetName(std::move(name));
    status->SetIsrobot(robot);
    return status;
}

std::shared_ptr<UdpSprotoType::PlayerAction> Facing(std::int64_t uid, std::int64_t dir) {
    auto action = std::make_shared<UdpSprotoType::PlayerAction>();
    action->SetUid(uid);
    action->SetDir(dir);
    return action;
}

// A joiner is in the room for the step of its key frame, a leaver still gets its last frame's
// update; the player's own uid, a second join of a uid and a leave of an unknown uid change nothing.
TEST_F(BattleLoop, JoinersStepInTheirFrameAndLeaversGetTheirLastUpdate) {
    std::int64_t bulletMs = 0;
    RenderFrame(&bulletMs);  // the driver exists from here
    FightData& data = *FightManager::GetInstance().FightInfo();

    auto alice = Joiner(11, "alice");
    alice->SetX(250);
    alice->SetY(-105);
    alice->SetHp(80);
    alice->SetLevel(3);
    alice->SetNamecolor(2);
    alice->SetSkin(613);
    alice->SetWeapon(702);
    alice->SetShadow(4);
    auto join = std::make_shared<UdpSprotoType::FrameActions>();
    join->SetFrame(1);
    join->SetNewplayers(
        std::make_shared<StatusList>(StatusList{alice, Joiner(kOwnUid, "me"), Joiner(12, "bot", true)}));
    join->SetActions(std::make_shared<platform::sproto::RecordList<UdpSprotoType::PlayerAction>>(
        platform::sproto::RecordList<UdpSprotoType::PlayerAction>{Facing(11, -100)}));
    FrameSyncService::Get().ParseFrameAction(join);
    EXPECT_EQ(RenderFrame(&bulletMs), (std::vector<std::int32_t>{0, 1}));

    ASSERT_EQ(data.ActorEntityDic().Count(), 2u);  // not the player's own uid
    EXPECT_EQ(data.ActorEntityDic().Entries()[0].first, 11);
    EXPECT_EQ(data.ActorEntityDic().Entries()[1].first, 12);
    const std::shared_ptr<EntityActor> joined = data.ActorEntityDic().Entries()[0].second;
    EXPECT_EQ(joined->Dir(), -1);  // updated in the step it joined
    EXPECT_EQ(joined->Name, "alice");
    EXPECT_FLOAT_EQ(joined->Pos.x, 2.5f);
    EXPECT_FLOAT_EQ(joined->Pos.y, -1.05f);
    EXPECT_EQ(joined->CurrentHp(), 80);
    EXPECT_EQ(joined->Level(), 3);
    EXPECT_EQ(joined->CurrentExp(), 0);  // not given
    EXPECT_EQ(joined->NameColor, 2);
    EXPECT_EQ(joined->SkinId(), 613);
    EXPECT_EQ(joined->BulletId(), 702);
    EXPECT_EQ(joined->ShadowId(), 4);
    EXPECT_FALSE(joined->IsRobot);
    EXPECT_TRUE(data.ActorEntityDic().Find(12)->IsRobot);
    ASSERT_EQ(data.AIPlayerQueue().size(), 1u);
    EXPECT_EQ(data.AIPlayerQueue().front()->Uid(), 12);

    auto leave = std::make_shared<UdpSprotoType::FrameActions>();
    leave->SetFrame(2);
    leave->SetNewplayers(std::make_shared<StatusList>(StatusList{Joiner(11, "again")}));
    leave->SetActions(std::make_shared<platform::sproto::RecordList<UdpSprotoType::PlayerAction>>(
        platform::sproto::RecordList<UdpSprotoType::PlayerAction>{Facing(11, 100)}));
    leave->SetLeaveplayers(
        std::make_shared<platform::sproto::IntegerList>(platform::sproto::IntegerList{11, 99}));
    engine::LogCapture log;
    FrameSyncService::Get().ParseFrameAction(leave);
    EXPECT_EQ(RenderFrame(&bulletMs), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);  // the second join, once
    EXPECT_EQ(joined->Name, "alice");                     // the first actor was kept
    EXPECT_EQ(joined->Dir(), 1);                          // its last frame's update
    EXPECT_TRUE(joined->IsCleared());
    EXPECT_EQ(data.ActorEntityDic().Find(11), nullptr);
    EXPECT_EQ(data.ActorEntityDic().Count(), 1u);

    // The time-up stops the bodies; the direction last received stays.
    data.ActorEntityDic().Find(12)->SetDir(1);
    FightManager::GetInstance().GameOver();
    EXPECT_EQ(data.ActorEntityDic().Find(12)->Dir(), 1);
}

// Bit 0x100 revives a dead actor before its per-step update in the same step (a paid revive stops
// the actor, the update then turns it the frame's way); a living actor or a frame without the bit
// changes nothing.
TEST_F(BattleLoop, TheReviveBitRevivesADeadActorBeforeItsUpdate) {
    struct Case {
        const char* name;
        bool dead;
        std::int64_t bits;
        bool paid;
        bool deadAfter;
        std::int64_t dirAfter;
        int revives;  // "Revive" events of the player's own actor
    };
    const Case cases[] = {
        {"dead, paid revive", true, 0x100, true, false, 1, 1},
        {"dead, free revive", true, 0x100 | 0x2, false, false, 1, 1},
        {"dead, no revive bit", true, 0x2, true, true, 1, 0},
        {"living, revive bit", false, 0x100, true, false, 1, 0},
    };
    std::int64_t bulletMs = 0;
    RenderFrame(&bulletMs);  // the driver exists from here
    FightData& data = *FightManager::GetInstance().FightInfo();
    auto own = std::make_shared<EntityActor>(kOwnUid);
    own->Obj = engine::GameObject::Create("own");  // an actor steps only with its scene object
    data.UserEntity = own;
    data.ActorEntityDic().Add(own);
    int revives = 0;
    EventListener<std::int64_t> onRevive(this, 1, [&](std::int64_t uid) {
        EXPECT_EQ(uid, kOwnUid);
        ++revives;
    });
    EventsDispatcher::AddEventListener(FightEvent::Revive, onRevive);
    std::int32_t number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        own->IsDeath = c.dead;
        own->SetDir(-1);
        revives = 0;
        auto action = Facing(kOwnUid, 100);
        action->SetActions(c.bits);
        action->SetRebornindex(2);
        action->SetChargereborn(c.paid);
        auto frame = std::make_shared<UdpSprotoType::FrameActions>();
        frame->SetFrame(++number);
        frame->SetActions(std::make_shared<platform::sproto::RecordList<UdpSprotoType::PlayerAction>>(
            platform::sproto::RecordList<UdpSprotoType::PlayerAction>{action}));
        FrameSyncService::Get().ParseFrameAction(frame);
        const std::vector<std::int32_t> ran = RenderFrame(&bulletMs);
        ASSERT_FALSE(ran.empty());
        EXPECT_EQ(ran.back(), number);
        EXPECT_EQ(own->IsDeath, c.deadAfter);
        EXPECT_EQ(own->Dir(), c.dirAfter);
        EXPECT_EQ(revives, c.revives);
    }
    EventsDispatcher::RemoveEventListener(FightEvent::Revive, onRevive);
}

TEST(FightDataEnterTest, TheEnterReplyMakesTheOwnActorWithDefaultLooksAndJoinsTheOthers) {
    engine::Engine world;
    FightManager& fight = FightManager::GetInstance();
    UserData& user = UserData::GetInstance();
    user.SetUid(kOwnUid);
    user.SetName(std::string("me"));
    user.SetShadow(5);
    struct Case {
        std::int32_t skin, weapon;
        std::int64_t skinAfter, weaponAfter;
    };
    for (const Case& c : {Case{0, 0, 613, 701}, Case{620, 705, 620, 705}}) {
        user.SetSkinId(c.skin);
        user.SetBulletId(c.weapon);
        fight.InitGameFight();
        FightData& data = *fight.FightInfo();
        data.SaveEntityData(nullptr, 1);  // no status list: no actors
        EXPECT_EQ(data.ActorEntityDic().Count(), 0u);
        EXPECT_EQ(data.UserEntity, nullptr);

        data.SaveEntityData(
            std::make_shared<StatusList>(StatusList{Joiner(kOwnUid, "ignored"), Joiner(21, "bob")}), 1);
        ASSERT_NE(data.UserEntity, nullptr);
        EXPECT_EQ(data.ActorEntityDic().Find(kOwnUid), data.UserEntity.get());
        EXPECT_EQ(data.UserEntity->Name, "me");
        EXPECT_EQ(data.UserEntity->SkinId(), c.skinAfter);
        EXPECT_EQ(data.UserEntity->BulletId(), c.weaponAfter);
        EXPECT_EQ(data.UserEntity->ShadowId(), 5);
        EXPECT_FLOAT_EQ(data.UserEntity->Pos.x, 0.0f);  // no map points yet: the origin
        ASSERT_EQ(data.ActorEntityDic().Count(), 2u);
        EXPECT_EQ(data.ActorEntityDic().Entries()[1].second->Name, "bob");
    }
    user.SetSkinId(0);
    user.SetBulletId(0);
    fight.LeaveRoom();
}

TEST(FightManagerLeaveTest, ALeavingRobotLeavesTheQueueGoingOnWithTheOneAfterIt) {
    engine::Engine world;
    UserData::GetInstance().SetUid(kOwnUid);
    const std::vector<std::pair<std::int64_t, std::vector<std::int64_t>>> cases = {
        {3, {4, 1, 2}}, {1, {2, 3, 4}}, {4, {1, 2, 3}}, {7, {1, 2, 3, 4}},  // 7: a robot out of the queue
    };
    FightManager& fight = FightManager::GetInstance();
    for (const auto& [leaver, expected] : cases) {
        SCOPED_TRACE(leaver);
        fight.InitGameFight();
        fight.UpdateEnter(StatusList{Joiner(1, "A", true), Joiner(2, "B", true), Joiner(3, "C", true),
                                     Joiner(4, "D", true), Joiner(7, "G", true)});
        auto& queue = fight.FightInfo()->AIPlayerQueue();
        queue.pop_back();  // G is in the room but not queued
        fight.UpdateLeaveRoom(leaver);
        std::vector<std::int64_t> order;
        for (const auto& robot : queue)
            order.push_back(robot->Uid());
        EXPECT_EQ(order, expected);
        EXPECT_EQ(fight.FightInfo()->ActorEntityDic().Find(leaver), nullptr);
        fight.UpdateLeaveRoom(leaver);  // a second leave is ignored
        EXPECT_EQ(queue.size(), expected.size());
    }
    fight.LeaveRoom();
}

TEST(FightManagerStepTest, AttackCooldownEndsAfter1500MsOfGameSteps) {
    FightManager& fight = FightManager::GetInstance();
    struct Case {
        std::int32_t during;
        int steps;
        bool isCD;
        std::int32_t after;
    };
    for (const Case& c : {Case{0, 29, true, 1450}, Case{0, 30, false, 0}, Case{1480, 1, false, 0}}) {
        fight.IsCD = true;
        fight.DuringTime = c.during;
        for (int i = 0; i < c.steps; ++i)
            fight.Update(SyncData::GamePerFrameTime);
        EXPECT_EQ(fight.IsCD, c.isCD) << c.during << " + " << c.steps << " steps";
        EXPECT_EQ(fight.DuringTime, c.after) << c.during << " + " << c.steps << " steps";
    }
    fight.IsCD = false;
    fight.DuringTime = 0;
    fight.Update(SyncData::GamePerFrameTime);  // no cooldown running: nothing counts
    EXPECT_EQ(fight.DuringTime, 0);
    fight.LeaveRoom();
}

TEST(FightDataTest, ClearAllLeavesEmptyContainers) {
    FightManager& fight = FightManager::GetInstance();
    fight.InitGameFight();
    FightData* data = fight.FightInfo();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(&data->Manager(), &fight);
    data->NotifyQueue().push_back("kill");
    data->BulletContainer().Update(40);
    data->BulletContainer().Update(-5);
    data->TrapContainer().Update(50);
    EXPECT_EQ(data->BulletContainer().ElapsedMs(), 40);
    EntityActor& made = data->GetEntityById(5);
    EXPECT_EQ(&data->GetEntityById(5), &made);  // from then on in the table
    EXPECT_EQ(data->ActorEntityDic().Find(5), &made);
    const std::shared_ptr<EntityActor> held = data->ActorEntityDic().Entries()[0].second;
    data->AIPlayerQueue().push_back(held);
    data->ClearAll();
    EXPECT_TRUE(held->IsCleared());
    EXPECT_EQ(data->ActorEntityDic().Count(), 0u);
    EXPECT_TRUE(data->AIPlayerQueue().empty());
    EXPECT_TRUE(data->NotifyQueue().empty());
    EXPECT_EQ(data->BulletContainer().ElapsedMs(), 0);
    EXPECT_EQ(data->TrapContainer().ElapsedMs(), 0);
    fight.InitGameFight();  // a new room gets a new record
    EXPECT_TRUE(fight.FightInfo()->NotifyQueue().empty());
    fight.LeaveRoom();
    EXPECT_EQ(fight.FightInfo(), nullptr);
}

TEST(FightManagerLayersTest, EachLayerIsFoundOrMadeOnceAndFoundAgainInANewScene) {
    using Layer = engine::GameObject* (FightManager::*)();
    const std::pair<Layer, const char*> layers[] = {
        {&FightManager::GetResLayer, "ResLayer"},
        {&FightManager::GetPropLayer, "PropLayer"},
        {&FightManager::GetSkillItemLayer, "SkillItemLayer"},
        {&FightManager::GetBombLayer, "BombLayer"},
        {&FightManager::GetEffectLayer, "EffectLayer"},
        {&FightManager::GetTrapLayer, "TrapLayer"},
        {&FightManager::GetBoxLayer, "BoxLayer"},
        {&FightManager::GetDeathLayer, "DeathLayer"},
    };
    FightManager& fight = FightManager::GetInstance();
    for (const auto& [get, name] : layers) {
        SCOPED_TRACE(name);
        {
            engine::Engine world;
            engine::GameObject* made = (fight.*get)();
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->Name(), name);
            EXPECT_EQ((fight.*get)(), made);
            EXPECT_EQ(engine::GameObject::Find(name), made);
        }
        {
            // A new world: the cached object is gone, and the scene's own layer is used.
            engine::Engine world;
            engine::GameObject* existing = engine::GameObject::Create(name);
            EXPECT_EQ((fight.*get)(), existing);
        }
    }
}

TEST(FightManagerPoolsTest, PoolsAreMadeOnFirstUseAndEmptiedAndForgottenByTheLeave) {
    engine::Engine world;
    FightManager& fight = FightManager::GetInstance();
    TimerInterval& global = GlobalManager::TimerInterval();
    const std::size_t timersBefore = global.TimerDic.size();

    EXPECT_EQ(&fight.BulletPool(), &fight.BulletPool());
    EXPECT_FLOAT_EQ(fight.BulletPool().m_LifeTime, 60.0f);
    EXPECT_FLOAT_EQ(fight.EffectPool().m_LifeTime, 60.0f);
    EXPECT_FLOAT_EQ(fight.ItemPool().m_LifeTime, 60.0f);
    EXPECT_FLOAT_EQ(fight.SkillPool().m_LifeTime, 60.0f);
    EXPECT_EQ(global.TimerDic.size(), timersBefore + 4);  // one check timer each

    engine::Ref<engine::GameObject> bullet = engine::GameObject::Create("bullet");
    fight.BulletPool().SetObjectDead(701, bullet.Get());
    fight.SkillPool().SetObjectDead("buff", engine::GameObject::Create("buff"));
    EXPECT_EQ(fight.BulletPool().ParkedCount(701), 1u);

    fight.LeaveRoom();
    EXPECT_EQ(global.TimerDic.size(), timersBefore);
    world.Tick(0.0f);  // the parked objects' destruction completes at the end of the frame
    EXPECT_FALSE(bullet);
    EXPECT_EQ(fight.BulletPool().ParkedCount(701), 0u);  // a new, empty pool
    EXPECT_EQ(fight.SkillPool().ParkedCount("buff"), 0u);
    fight.LeaveRoom();
}

}  // namespace
