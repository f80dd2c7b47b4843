/*
 * Measures the round trip to the game server's host about once per second of frame time. Update
 * adds up frame time and starts a probe through the current instance; StartPing gets an echo from
 * the factory and runs a per-frame task that polls it until it answers or the waits run out. Each
 * task shares ownership of its own Probe, so overlapping probes do not disturb one another.
 */
#include "net/GamePing.h"

#include <memory>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include "net/NetWorkManager.h"

namespace {

GamePing* g_Instance = nullptr;
bool g_RefusalLogged = false;

// One probe: its echo, the waits made so far and the frame time left of the current wait.
struct Probe {
    std::unique_ptr<platform::ping::EchoProbe> echo;
    int waits = 0;
    float waitLeft = 0.0f;
};

}  // namespace

GamePing* GamePing::Instance() {
    return g_Instance;
}

void GamePing::Awake() {
    g_Instance = this;
}

void GamePing::OnDestroy() {
    if (g_Instance == this)
        g_Instance = nullptr;
}

void GamePing::SetEchoFactory(platform::ping::EchoFactory factory) {
    m_Factory = std::move(factory);
}

void GamePing::StartCheck(std::function<void(std::int32_t)> action) {
    m_IsCheck = true;
    m_TotalTime = 0.0f;
    m_Action = std::move(action);
}

void GamePing::Update() {
    if (!m_IsCheck)
        return;
    m_TotalTime += engine::Time::DeltaTime();
    if (m_TotalTime > 1.0f) {
        // A total of 1.02 leaves 0.02 for the next second. One frame starts at most one probe, so
        // a 2.5 s frame leaves 1.5 and the next frame starts another.
        m_TotalTime -= 1.0f;
        if (g_Instance)
            g_Instance->StartPing();
    }
}

void GamePing::StartPing() {
    if (!m_Factory)
        m_Factory = platform::ping::IcmpEcho::Factory();
    std::string why;
    auto echo = m_Factory(NetWorkManager::GetInstance().Host(), &why);
    if (!echo) {
        if (!g_RefusalLogged) {
            g_RefusalLogged = true;
            engine::Log::Warning("latency probe off: " + why);
        }
        return;
    }
    auto probe = std::make_shared<Probe>();
    probe->echo = std::move(echo);
    StartTask([this, probe]() -> bool {
        if (probe->waitLeft > 0.0f) {
            probe->waitLeft -= engine::Time::DeltaTime();
            if (probe->waitLeft > 1e-6f)
                return true;
            // The counter is tested before it is raised: it is 20 after the 20th wait, so the 21st
            // still passes and makes it 21, and the 22nd ends the probe.
            if (probe->waits > kMaxWaits) {
                engine::Log::Error(fmt::format("连接失败 : {}", probe->echo->Time()));
                return false;
            }
            ++probe->waits;
        }
        if (!probe->echo->IsDone()) {
            probe->waitLeft = kWaitSeconds;
            return true;
        }
        if (m_Action)
            m_Action(probe->echo->Time());
        return false;
    });
}
