// The latency probe: a scene component that, once started, sends an ICMP echo to the game server
// host once per second of frame time and reports each measured round trip (ms) to one callback.
//
// Each probe is a per-frame task of the component: it checks its echo at once and then every
// 0.1 s of frame time; after 21 waits an answer is still reported, after the 22nd the probe gives
// up with one error log line. Probes are not serialised: a slow answer overlaps the next probe.
// Where the system refuses the unprivileged ICMP socket, the first probe logs that once and no
// probe ever reports.
//
// Thread: main thread only (stepped by the frame loop). Lifetime: a component of a scene object;
// its probes end with it. Instance() is the component that woke last (null once it is destroyed).
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "platform/ping/IcmpEcho.h"

class GamePing : public engine::Component {
public:
    // The component that woke last, or null.
    static GamePing* Instance();

    // Periodic probing on: from now on a probe starts whenever the accumulated frame time exceeds
    // 1 s (the surplus carries over). `action` gets each measured time in ms; none reports nothing.
    void StartCheck(std::function<void(std::int32_t)> action);
    // Starts one probe now.
    void StartPing();

    // A stored delay value (ms); nothing in the client reads or writes it.
    std::int32_t DelayTime() const { return m_DelayTime; }
    void SetDelayTime(std::int32_t value) { m_DelayTime = value; }

    // Where the echoes come from: the real ICMP facility by default; tests give scripted probes.
    void SetEchoFactory(platform::ping::EchoFactory factory);

    // The waits a probe makes before it gives up, and the length of one wait (frame seconds).
    static constexpr int kMaxWaits = 20;
    static constexpr float kWaitSeconds = 0.1f;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    bool m_IsCheck = false;
    float m_TotalTime = 0.0f;
    std::function<void(std::int32_t)> m_Action;
    std::int32_t m_DelayTime = 0;
    platform::ping::EchoFactory m_Factory;
};
