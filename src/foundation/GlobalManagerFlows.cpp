// GlobalManager's connection flows, failure dialogs, re-login and return to the lobby.
#include <fmt/format.h>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

#include "foundation/BattleService.h"
#include "foundation/FileUtils.h"
#include "foundation/GlobalData.h"
#include "foundation/GlobalManager.h"
#include "foundation/LoadManager.h"
#include "foundation/NetService.h"
#include "foundation/ScreenService.h"
#include "foundation/SoundManager.h"

namespace {

// The time since application start in ms, as the delay measurement takes it (single precision).
std::int64_t StartMs() {
    // The cast below cuts the fraction of a millisecond toward zero: 1.5 s gives 1500.
    const float seconds = static_cast<float>(engine::Time::RealtimeSinceStartup());
    return static_cast<std::int64_t>(seconds * 1000.0f);
}

}  // namespace

void GlobalManager::ConnectTcp(std::function<void()> action) {
    // OnTcpOutTime compares this count with 2 to decide whether the session is closed too.
    GlobalData::TcpConnectTimes += 1;
    // The handler goes in before the connect starts, so a time-out during the connect already
    // finds it.
    NetService::Get().AddTcpOutTimeHandler([](std::any) { OnTcpOutTime(); });
    NetService::Get().TcpConnect([action = std::move(action)] {
        if (action)
            action();
    });
}

void GlobalManager::OnTcpOutTime() {
    engine::Log::Info("Tcp out time");
    NetService::Get().SetTcpHeartBeat(false);
    // After three calls of ConnectTcp the count is 3, so the session is closed and counting starts
    // again from 0. At 1 or 2 only the heartbeat stops and the session is left as it is.
    if (GlobalData::TcpConnectTimes > 2) {
        NetService::Get().DisConnect();
        GlobalData::TcpConnectTimes = 0;
    }
    ShowReLoginTips();
}

void GlobalManager::ConnectKcp(std::function<void()> action) {
    GlobalData::KcpConnectTimes += 1;
    NetService::Get().AddKcpOutTimeHandler([](std::any) { OnKcpOutTime(); });
    // The second step starts only from the callback of the first. The inner lambda copies
    // `action`, since the outer one is not mutable and cannot move its capture out.
    NetService::Get().SetKcpConv([action = std::move(action)] {
        NetService::Get().KcpConnect([action] {
            if (action)
                action();
        });
    });
}

void GlobalManager::OnKcpOutTime() {
    engine::Log::Info("Kcp out time");
    NetService::Get().SetKcpHeartBeat(false);
    ScreenService::Get().ShowTipsOneUI("网络已断开，请重新进入游戏!", std::nullopt, [] {
        // Abandons the battle locally, as leaving the room does but without the leave request. The
        // loop may not exist yet (the room was still loading): DestroyMainLoop then does nothing.
        SaveChat();
        // Update creates a battle loop while the status is Fight, so the status has to change as
        // well as the loop being destroyed.
        SetGameStatus(::GameStatus::Login);
        GlobalData::NotifyQueue().clear();
        DestroyMainLoop();
        BattleService::Get().LeaveRoom();
        NetService::Get().KcpDisConnect();
        ShowMain(nullptr);
    });
}

void GlobalManager::ReConnectTcp() {
    // This path neither raises TcpConnectTimes nor installs the time-out handler; ConnectTcp does
    // both.
    NetService::Get().InitTcp();
    NetService::Get().TcpConnect([] {});
}

std::int32_t GlobalManager::NetDelay(std::int64_t t0, std::int64_t now, std::int64_t recvtime,
                                     std::int64_t sendtime) {
    // t0 and now come from one clock, recvtime and sendtime from another; only differences within
    // a pair are used, so the clocks need not agree. With 1000, 1100, 5000 and 5021 the result is
    // 100 - 21 / 2 = 100 - 10 = 90.
    return static_cast<std::int32_t>(now - t0 - (sendtime - recvtime) / 2);
}

void GlobalManager::GetNetDelay(std::function<void(std::int32_t)> action) {
    const std::int64_t t0 = StartMs();
    NetService::Get().GetServerTimeRequest(
        [t0, action = std::move(action)](std::int64_t recvtime, std::int64_t sendtime) {
            const std::int32_t delay = NetDelay(t0, StartMs(), recvtime, sendtime);
            // Stored before `action` runs, so the callback can already read the new time. A
            // sendtime of 5021 with a delay of 90 gives 5111.
            GlobalData::SetServerTime(sendtime + delay);
            if (action)
                action(delay);
        });
}

std::string GlobalManager::GetSceneName(std::int32_t sceneid) {
    return FileUtils::ConsistResourcePath(std::to_string(sceneid));
}

void GlobalManager::ShowReLoginTips() {
    // ReLogin ends by opening the login screen, so offering it there would lead nowhere new.
    if (ScreenService::Get().CurrentUI() == ScreenTypes::login) {
        ShowExitGame("网络异常，请退出游戏，重新进入！");
        return;
    }
    ScreenService::Get().ShowTipsOneUI("网络异常，请重新登录！", std::nullopt, [] { ReLogin(); });
}

void GlobalManager::ShowExitGame(std::string str) {
    ScreenService::Get().ShowTipsOneUI(std::move(str), std::nullopt, [] { ExitGame(); });
}

void GlobalManager::ReLogin() {
    if (engine::SceneManager::GetActiveScene().Name() == "Map3")
        LoadManager::LoadScene("scene/Start");
    SoundManager::GetInstance().PlayStop();
    NetService::Get().TcpDisConnect();
    IScreenService& ui = ScreenService::Get();
    ui.RemoveAllUI();
    ui.LoadingLoginUI([] {
        // The status is read when the login screen is up, not when ReLogin was called, so a change
        // in between counts.
        const auto status = GameStatus();
        if (status == ::GameStatus::Loading || status == ::GameStatus::Fight) {
            // A stale battle loop would carry its timers into the next battle.
            DestroyMainLoop();
            BattleService::Get().LeaveRoom();
        }
    });
}

void GlobalManager::ShowMain(std::function<void()> action) {
    // The main screen is opened from the scene's callback, so it cannot come up before the switch
    // to the lobby scene.
    LoadManager::LoadScene("scene/Start",
                           [action = std::move(action)] { ScreenService::Get().ShowMainUI(action); });
}

void GlobalManager::ExitGame() {
    engine::Log::Info("exit game");
    engine::Application::Quit();
}
