// The latency probe's rhythm and its waits, stepped with fake frame times and scripted echoes; and
// the real ICMP facility, which reports where the system allows it and logs once where it does not.
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include "net/GamePing.h"
#include "net/NetWorkManager.h"

namespace {

// An echo that answers after a set number of polls (never when negative), with a set time.
struct ScriptedEcho : platform::ping::EchoProbe {
    int answerAfterPolls = -1;
    std::int32_t time = 33;
    int polls = 0;
    bool IsDone() override { return answerAfterPolls >= 0 && polls++ >= answerAfterPolls; }
    std::int32_t Time() const override {
        return polls > answerAfterPolls && answerAfterPolls >= 0 ? time : -1;
    }
};

class GamePingTest : public ::testing::Test {
protected:
    void SetUp() override { ping = MakePing(); }

    // A probe component whose echoes are scripted (the first one of a run answers in 33 ms).
    GamePing* MakePing() {
        auto* component = engine::GameObject::Create("GamePing")->AddComponent<GamePing>();
        component->SetEchoFactory([this](const std::string& host, std::string*) {
            hosts.push_back(host);
            auto echo = std::make_unique<ScriptedEcho>();
            echo->answerAfterPolls = answerAfterPolls;
            echo->time = hosts.size() == 1 ? 33 : 1000 + static_cast<std::int32_t>(hosts.size());
            return echo;
        });
        return component;
    }

    engine::Engine engine;
    GamePing* ping = nullptr;
    int answerAfterPolls = 0;
    std::vector<std::string> hosts;
    std::vector<std::int32_t> reports;
};

TEST_F(GamePingTest, TheComponentThatWokeLastIsTheInstance) {
    EXPECT_EQ(GamePing::Instance(), ping);
    auto* second = engine::GameObject::Create("Second")->AddComponent<GamePing>();
    EXPECT_EQ(GamePing::Instance(), second);
}

// At 60 frames per second a probe starts on the frame where the sum first exceeds 1 s, and the
// surplus carries over: about one probe per second.
TEST_F(GamePingTest, ProbesKeepAOneSecondRhythmAndTheSurplusCarriesOver) {
    ping->StartCheck([this](std::int32_t ms) { reports.push_back(ms); });
    engine.Tick(0.0f);
    int firstProbeFrame = 0;
    for (int frame = 1; frame <= 600; ++frame) {
        engine.Tick(1.0f / 60.0f);
        if (firstProbeFrame == 0 && !hosts.empty())
            firstProbeFrame = frame;
    }
    EXPECT_EQ(firstProbeFrame, 61);  // 60 frames make 1.0 s, which does not exceed it
    EXPECT_GE(hosts.size(), 9u);
    EXPECT_LE(hosts.size(), 10u);
    EXPECT_EQ(reports.size(), hosts.size());  // each answered at once
    EXPECT_EQ(reports.front(), 33);
    EXPECT_EQ(hosts.front(), NetWorkManager::GetInstance().Host());
}

TEST_F(GamePingTest, ALongFrameStartsOneProbeAndTheNextFrameAnother) {
    ping->StartCheck(nullptr);
    engine.Tick(0.0f);
    engine.Tick(2.5f);
    EXPECT_EQ(hosts.size(), 1u);
    engine.Tick(0.01f);
    EXPECT_EQ(hosts.size(), 2u);
    EXPECT_TRUE(reports.empty());  // no callback: measured, nothing reported
}

// An answer found after 21 waits of 0.1 s is reported; a probe still unanswered after the 22nd
// gives up with one error line. (The periodic probes started meanwhile are still waiting at the end.)
TEST_F(GamePingTest, AnAnswerAfterTwentyOneWaitsIsReportedAfterTwentyTwoTheProbeGivesUp) {
    struct Case {
        int answerAfterPolls;
        bool reported;
    };
    for (const Case c : {Case{21, true}, Case{22, false}, Case{0, true}, Case{5, true}}) {
        answerAfterPolls = c.answerAfterPolls;
        reports.clear();
        hosts.clear();
        engine::Object::Destroy(&ping->GetGameObject());  // its probes end with it
        engine.Tick(0.0f);
        ping = MakePing();
        ping->StartCheck([this](std::int32_t ms) { reports.push_back(ms); });
        engine::LogCapture log;
        ping->StartPing();  // the first poll runs inside the call
        for (int wait = 1; wait <= 30; ++wait)
            engine.Tick(GamePing::kWaitSeconds);
        EXPECT_EQ(std::count(reports.begin(), reports.end(), 33), c.reported ? 1 : 0) << c.answerAfterPolls;
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "连接失败 : -1"), !c.reported) << c.answerAfterPolls;
    }
}

// Waits are frame time: slow frames of 0.05 s take two frames per wait.
TEST_F(GamePingTest, AWaitIsATenthOfASecondOfFrameTime) {
    answerAfterPolls = 3;
    ping->StartCheck([this](std::int32_t ms) { reports.push_back(ms); });
    ping->StartPing();
    for (int frame = 1; frame <= 5; ++frame)
        engine.Tick(0.05f);
    EXPECT_TRUE(reports.empty());  // 2.5 waits made so far
    engine.Tick(0.05f);
    EXPECT_EQ(reports.size(), 1u);
}

// The real facility: to this loopback host it answers where the system allows unprivileged ICMP
// sockets; elsewhere the first probe logs once and nothing is ever reported.
TEST(GamePingIcmp, RealEchoesReportOrLogTheRefusalOnce) {
    engine::Engine engine;
    engine::LogCapture log;
    auto* ping = engine::GameObject::Create("GamePing")->AddComponent<GamePing>();
    std::vector<std::int32_t> reports;
    ping->StartCheck([&](std::int32_t ms) { reports.push_back(ms); });
    std::string why;
    const bool allowed = platform::ping::IcmpEcho::Start("127.0.0.1", &why) != nullptr;
    ping->StartPing();
    ping->StartPing();
    for (int frame = 0; frame < 40 && reports.size() < 2; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        engine.Tick(0.05f);
    }
    if (allowed) {
        EXPECT_EQ(reports.size(), 2u);
        for (auto ms : reports)
            EXPECT_GE(ms, 0);
    } else {
        EXPECT_TRUE(reports.empty());
        EXPECT_LE(log.Count(engine::LogLevel::Warning), 1u) << why;
    }
}

}  // namespace
