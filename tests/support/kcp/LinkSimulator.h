// A seeded, simulated datagram link for KCP tests and benchmarks: loss, delay, duplication and
// reordering, all drawn from one seeded generator so a run can be repeated from its printed seed.
//
// Time is the simulated clock of the caller (32-bit milliseconds, as KCP's). Not thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "platform/kcp/Kcp.h"

namespace kcptest {

struct LinkConditions {
    double loss = 0;       // chance a datagram is dropped
    double duplicate = 0;  // chance a datagram that gets through arrives twice
    double reorder = 0;    // chance a datagram is held back by reorderDelayMs extra (and overtaken)
    std::uint32_t minDelayMs = 0;
    std::uint32_t maxDelayMs = 0;
    std::uint32_t reorderDelayMs = 40;
};

// The seed to use: KCP_SIM_SEED from the environment when set, else fallback.
std::uint64_t SeedFromEnvironment(std::uint64_t fallback);

// One direction of a link.
class LinkSimulator {
public:
    LinkSimulator(std::uint64_t seed, LinkConditions conditions);

    // Puts a datagram on the link at time now.
    void Send(std::span<const std::uint8_t> datagram, std::uint32_t now);
    // The datagrams that have arrived by now, in arrival order (ties in sending order).
    std::vector<std::vector<std::uint8_t>> Receive(std::uint32_t now);

    std::size_t InFlight() const { return m_InFlight.size(); }
    std::uint64_t Sent() const { return m_Sent; }
    std::uint64_t Dropped() const { return m_Dropped; }
    std::uint64_t Duplicated() const { return m_Duplicated; }

private:
    struct Flight {
        std::uint32_t arrival;
        std::uint64_t order;
        std::vector<std::uint8_t> bytes;
    };

    std::uint32_t DrawDelay();
    bool Chance(double p);

    LinkConditions m_Conditions;
    std::mt19937_64 m_Random;
    std::vector<Flight> m_InFlight;
    std::uint64_t m_Order = 0;
    std::uint64_t m_Sent = 0;
    std::uint64_t m_Dropped = 0;
    std::uint64_t m_Duplicated = 0;
};

// The battle tuning: no-delay, 10 ms interval, fast resend 2, no congestion window, 128/128.
void ApplyFastTuning(platform::Kcp& kcp);

// Two control blocks joined by a link in each direction, driven by one simulated clock.
class KcpPair {
public:
    using Tuning = std::function<void(platform::Kcp&)>;

    KcpPair(std::uint64_t seed, LinkConditions conditions, Tuning tuning = ApplyFastTuning,
            std::uint32_t startTime = 0, std::uint32_t conv = 0x5eed0001);
    KcpPair(const KcpPair&) = delete;
    KcpPair& operator=(const KcpPair&) = delete;

    platform::Kcp& A() { return *m_A; }
    platform::Kcp& B() { return *m_B; }
    LinkSimulator& AtoB() { return m_AtoB; }
    LinkSimulator& BtoA() { return m_BtoA; }
    std::uint32_t Now() const { return m_Now; }

    // Delivers what has arrived on both links, then updates both blocks, then moves the clock on.
    void Step(std::uint32_t stepMs);

private:
    std::uint32_t m_Now;
    LinkSimulator m_AtoB;
    LinkSimulator m_BtoA;
    std::unique_ptr<platform::Kcp> m_A;
    std::unique_ptr<platform::Kcp> m_B;
};

// Deterministic message content for message number index of size bytes.
std::vector<std::uint8_t> MakeMessage(std::uint32_t index, std::size_t size);

// Takes every whole message waiting in kcp.
std::vector<std::vector<std::uint8_t>> DrainMessages(platform::Kcp& kcp);

}  // namespace kcptest
