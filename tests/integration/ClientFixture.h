// The client's sessions against the loopback server over real sockets, with a manual clock for
// heartbeats and time-outs, and the real per-frame pump ticked by the test (the test's thread plays
// the main thread).
//
// Every wait is bounded; the server binds free ports, so suites run in parallel.
#pragma once

#include <any>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

#include "TestServer.h"
#include "battle/BattleServices.h"
#include "foundation/GlobalData.h"
#include "foundation/GlobalManager.h"
#include "foundation/MessageCenter.h"
#include "net/NetServices.h"
#include "net/NetWorkManager.h"
#include "net/UserHelper.h"
#include "net/protocol/Protocol.h"
#include "net/protocol/SprotoType.h"
#include "net/protocol/UdpProtocol.h"
#include "net/protocol/UdpSprotoType.h"
#include "services/RecordingScreens.h"

// A one-shot signal between the test's threads; every wait is bounded.
class Gate {
public:
    void Open() {
        std::call_once(m_Once, [this] { m_Promise.set_value(); });
    }
    bool Wait(std::chrono::milliseconds timeout) const {
        return m_Future.wait_for(timeout) == std::future_status::ready;
    }

private:
    std::once_flag m_Once;
    std::promise<void> m_Promise;
    std::shared_future<void> m_Future = m_Promise.get_future().share();
};

class ClientFixture : public ::testing::Test {
protected:
    static constexpr auto kWait = std::chrono::milliseconds(10000);

    void SetUp() override {
        ASSERT_TRUE(server.Start());
        net().SetServer("127.0.0.1", server.LobbyPort(), server.BattlePort());
        net().SetClock(clock);
        net().Init();
        for (int slot : {1, 2, 3, 17, 18, 19, 20, 21, 22, 23, 1000})
            helper().RemoveCallBack(static_cast<EmitType>(slot));
        GlobalManager::SetGameStatus(GameStatus::None);
        GlobalData::IsPause.store(false);
        InstallNetServices();
        InstallBattleServices();
        pump = engine::GameObject::Create("MessageCenter")->AddComponent<MessageCenter>();
        mainThread = std::this_thread::get_id();
    }

    void TearDown() override {
        net().Shutdown();
        net().SetClock(nullptr);
        server.Stop();
        GlobalData::IsPause.store(false);
        GlobalManager::SetGameStatus(GameStatus::None);
    }

    static NetWorkManager& net() { return NetWorkManager::GetInstance(); }
    static UserHelper& helper() { return UserHelper::GetInstance(); }

    // One rendered frame.
    void Frame() { engine.Tick(1.0f / 30.0f); }

    // Ticks frames until pred holds (bounded by kWait).
    bool PumpUntil(const std::function<bool()>& pred) {
        const auto until = std::chrono::steady_clock::now() + kWait;
        while (std::chrono::steady_clock::now() < until) {
            Frame();
            if (pred())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return pred();
    }

    // Moves the session clock and waits until a whole pass has run at the new time.
    void Advance(int seconds) {
        clock->Advance(std::int64_t{seconds} * 1000);
        WaitPasses(2);
    }
    void WaitPasses(int n) { ASSERT_TRUE(net().WaitForPasses(net().PassCount() + n, kWait)); }

    // A callback for the main thread that counts its calls and checks where it runs.
    MainThreadCallBack Counter(int& count) {
        return [this, &count](std::any) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            ++count;
        };
    }

    // Opens the lobby session (the CONNET slot sees it on the main thread).
    void Connect() {
        int opened = 0;
        helper().Connect(Counter(opened));
        ASSERT_TRUE(PumpUntil([&] { return opened == 1; }));
        helper().RemoveCallBack(EmitType::CONNET);
        ASSERT_TRUE(net().IsConneted());
    }

    // Sends message T on the lobby session and pumps until its reply ran; returns the reply body.
    template <class T>
    std::shared_ptr<typename T::Response> Request(
        std::shared_ptr<platform::sproto::SprotoTypeBase> body = nullptr) {
        auto reply = std::make_shared<std::shared_ptr<typename T::Response>>();
        helper().Send<T>(std::move(body),
                         [reply](std::shared_ptr<typename T::Response> typed) { *reply = std::move(typed); });
        EXPECT_TRUE(PumpUntil([&] { return *reply != nullptr; })) << T::Name;
        return *reply;
    }

    // Opens the battle session the way the room flow does: setkcpconv over the lobby, then
    // connectkcp over KCP (the reply switches the battle heartbeat on when asked).
    void OpenBattle(bool heartbeat) {
        auto conv = Request<Protocol::setkcpconv>();
        ASSERT_TRUE(conv);
        net().KcpInit(static_cast<std::uint32_t>(conv->conv() & 0xFFFF));
        auto connected = std::make_shared<bool>(false);
        helper().KcpSend<UdpProtocol::connectkcp>(nullptr, [connected](std::any) { *connected = true; });
        ASSERT_TRUE(PumpUntil([&] { return *connected; }));
        if (heartbeat)
            net().SetKcpHeartBeat(true);
    }

    testserver::TestServer server{testserver::Options{0, 0, true, {}}};
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>(1'000'000);
    engine::Engine engine;
    MessageCenter* pump = nullptr;
    std::thread::id mainThread;
    // The screens the client would show, as the recording double.
    RecordingScreens screens;
    ScopedService<IScreenService> installedScreens{screens};
};
