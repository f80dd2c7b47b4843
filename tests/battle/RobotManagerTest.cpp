// The robot manager: generation fills the room up to eight actors with bounded draws, the upload
// cadence and its batches only on the main client, one robot's turn per game step, and the death of
// a robot (leave for good in a crowded room, else a revive after 5 s).
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Random.h"

#include "RobotWorld.h"
#include "battle/robots/AIPlayerManager.h"

namespace {

// An engine random source that always gives the same value: every draw hits the bottom of its range.
class Stuck final : public engine::IRandomSource {
public:
    std::uint32_t NextU32() override { return 0; }
};

class Manager : public RobotWorld {
protected:
    void SetUp() override {
        RobotWorld::SetUp();
        engine::Random::SetSeed(7);
        robots = FightManager::GetInstance().RobotManager();
        ASSERT_NE(robots, nullptr);
    }
    void TearDown() override {
        engine::Random::Install(nullptr);
        RobotWorld::TearDown();
    }
    // n actors without scene objects (players unless robot).
    void Fill(int n, bool robot = false) {
        FightData& info = *FightManager::GetInstance().FightInfo();
        for (int i = 0; i < n; ++i) {
            EntityActor& actor =
                info.GetEntityById(2000 + static_cast<std::int64_t>(info.ActorEntityDic().Count()));
            actor.Name = "player" + std::to_string(i);
            if (robot) {
                actor.IsRobot = true;
                actor.InitAI();
            }
        }
    }
    AIPlayerManager* robots = nullptr;
};

TEST_F(Manager, GenerationFillsTheRoomUpToEightActors) {
    for (const int present : {3, 7, 8, 9}) {
        SCOPED_TRACE(present);
        TearDown();
        SetUp();
        Fill(present);
        robots->Generate({"Ann", "Bob", "Cid", "Dee", "Eve", "Fay"});
        const std::size_t expected = present < 8 ? static_cast<std::size_t>(8 - present) : 0u;
        ASSERT_EQ(robots->CreateList.size(), expected);
        std::set<std::int64_t> uids;
        std::set<std::string> names;
        for (const auto& robot : robots->CreateList) {
            uids.insert(robot->Uid());
            names.insert(robot->Name);
            EXPECT_GE(robot->Uid(), 100);
            EXPECT_LT(robot->Uid(), 999);
            EXPECT_GE(robot->SkinId(), 613);
            EXPECT_LT(robot->SkinId(), 635);
            EXPECT_GE(robot->BulletId(), 701);
            EXPECT_LT(robot->BulletId(), 724);
            EXPECT_LE(robot->Level(), 20);
            EXPECT_EQ(robot->StoredDir(), 0);
            EXPECT_FALSE(robot->Obj) << "records only, never shown";
        }
        EXPECT_EQ(uids.size(), expected);
        EXPECT_EQ(names.size(), expected);
    }
    EXPECT_EQ(FightManager::GetInstance().FightInfo()->ActorEntityDic().Count(), 9u)
        << "generated robots join only when the server lists them";
}

TEST_F(Manager, NameAndUidDrawsAreBoundedAndFallBackToGeneratedNames) {
    struct Case {
        std::string name;
        std::vector<std::string> names;
        bool stuck;  // every engine draw gives the bottom of its range
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"a blank piece and a taken name are never used", {"  ", "player0", "Ann"}, false, {"Ann"}},
        {"too few names: the rest are made from the uids",
         {"Ann", "", " "},
         true,
         {"Ann", "Robot101", "Robot102"}},
        {"no names file", {}, true, {"Robot100", "Robot101", "Robot102"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TearDown();
        SetUp();
        if (test.stuck)
            engine::Random::Install(std::make_shared<Stuck>());
        Fill(8 - static_cast<int>(test.expected.size()));
        robots->Generate(test.names);
        std::vector<std::string> names;
        for (const auto& robot : robots->CreateList)
            names.push_back(robot->Name);
        EXPECT_EQ(names, test.expected);
        if (test.stuck) {
            ASSERT_EQ(robots->CreateList.size(), 3u);
            EXPECT_EQ(robots->CreateList[1]->Uid(), 101)
                << "the uid draw stayed on a taken id: the first free one";
        }
    }
}

TEST_F(Manager, TheNamesFileIsSplitAtEveryComma) {
    EXPECT_EQ(AIPlayerManager::SplitNames("a,,b c, \n"), (std::vector<std::string>{"a", "", "b c", " \n"}));
    EXPECT_EQ(AIPlayerManager::SplitNames(""), (std::vector<std::string>{""}));
}

TEST_F(Manager, UploadsTakeTheRecordsEveryFifthStepAndOnlyOnTheMainClient) {
    Fill(2, true);  // robots without scene objects: they keep their turns but do not think
    echo = false;
    FightData& info = *FightManager::GetInstance().FightInfo();
    ASSERT_EQ(info.AIPlayerQueue().size(), 0u) << "GetEntityById does not queue";
    for (const auto& entry : info.ActorEntityDic().Entries())
        info.AIPlayerQueue().push_back(entry.second);
    EntityActor& robot = *info.AIPlayerQueue().front();
    robots->LeaveList.push_back(42);

    // Not the main client: nothing runs, the records and the leaves wait.
    FightManager& fight = FightManager::GetInstance();
    fight.IsMainClient = false;
    robot.AIReborn();
    GameSteps(10);
    EXPECT_TRUE(robot.RobotAction);
    EXPECT_EQ(robots->LeaveList.size(), 1u);
    EXPECT_EQ(robots->DeltaTime, 0);

    // The main client: the 5th step takes the record (and the leaves with it).
    fight.IsMainClient = true;
    for (int step = 1; step <= 4; ++step) {
        GameStep();
        EXPECT_TRUE(robot.RobotAction) << step;
    }
    GameStep();
    EXPECT_FALSE(robot.RobotAction);
    EXPECT_TRUE(robots->LeaveList.empty());
    EXPECT_TRUE(robots->RobotActions->empty());

    // No record collected: nothing goes out, the leaves wait for one.
    robots->LeaveList.push_back(43);
    GameSteps(5);
    EXPECT_EQ(robots->LeaveList.size(), 1u);
}

TEST_F(Manager, OneRobotThinksPerStepInTurnAndADeadOnesTurnPasses) {
    Floor(0, 40, 1);
    Join(kRobot, {5, 1}, true);
    Join(kRobot + 1, {8, 1}, true);
    auto c = Join(kRobot + 2, {11, 1}, true);
    Settle();
    c->IsDeath = true;
    FightData& info = *FightManager::GetInstance().FightInfo();
    std::vector<std::int64_t> thinkers;
    for (int step = 0; step < 6; ++step) {
        for (const auto& robot : info.AIPlayerQueue())
            robot->BlackBoard->Players.clear();
        GameStep();
        std::int64_t thinker = 0;  // a turn's target search sees the others
        for (const auto& robot : info.AIPlayerQueue())
            if (!robot->BlackBoard->Players.empty())
                thinker = robot->Uid();
        thinkers.push_back(thinker);
    }
    EXPECT_EQ(thinkers, (std::vector<std::int64_t>{kRobot, kRobot + 1, 0, kRobot, kRobot + 1, 0}));
}

TEST_F(Manager, ADeadRobotLeavesACrowdedRoomAndOtherwiseRevivesAfterFiveSeconds) {
    Fill(10, true);
    FightData& info = *FightManager::GetInstance().FightInfo();
    std::vector<EntityActor*> dead;
    for (std::size_t i = 0; i < 3; ++i)
        dead.push_back(info.ActorEntityDic().Entries()[i].second.get());
    for (EntityActor* robot : dead)
        robot->AIDeath();
    EXPECT_EQ(robots->LeaveList, (std::vector<std::int64_t>{dead[0]->Uid(), dead[1]->Uid()}));
    EXPECT_FALSE(dead[2]->RobotAction);
    FightManager& fight = FightManager::GetInstance();
    for (int step = 0; step < 99; ++step)
        fight.TimerOne().Update(50);
    EXPECT_FALSE(dead[2]->RobotAction);
    fight.TimerOne().Update(50);  // 100 steps: 5 s of battle time
    ASSERT_TRUE(dead[2]->RobotAction);
    EXPECT_EQ(dead[2]->RobotAction->actions(), 0x100);
}

TEST_F(Manager, TheNamesFileOfTheContentGivesNamesOfItsOwn) {
    Fill(5);
    ASSERT_TRUE(engine::AssetBundle::FindLoaded("text"));
    robots->GenerateAIPlayer();
    ASSERT_EQ(robots->CreateList.size(), 3u);
    for (const auto& robot : robots->CreateList)
        EXPECT_EQ(robot->Name.rfind("Robot", 0), std::string::npos) << robot->Name;
}

}  // namespace
