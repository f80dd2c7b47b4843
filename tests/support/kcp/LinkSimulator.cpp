/*
 * Carries KCP datagrams between two control blocks over two one-way links on a simulated clock. A
 * block's output callback hands each datagram to its link, which settles loss, copies and arrival
 * time at sending; Receive later hands out what is due and Step feeds it to the other block. Each
 * link has its own generator, so a run repeats only with the same seed, conditions and order of
 * calls.
 */
#include "support/kcp/LinkSimulator.h"

#include <algorithm>
#include <cstdlib>

namespace kcptest {

std::uint64_t SeedFromEnvironment(std::uint64_t fallback) {
    const char* text = std::getenv("KCP_SIM_SEED");
    if (!text || !*text)
        return fallback;
    // Base 0 lets the prefix choose the base: "0x10" gives 16 and "010" gives 8. Text without a
    // leading number gives 0, not the fallback.
    return std::strtoull(text, nullptr, 0);
}

LinkSimulator::LinkSimulator(std::uint64_t seed, LinkConditions conditions)
    : m_Conditions(conditions), m_Random(seed) {}

bool LinkSimulator::Chance(double p) {
    // Returns without drawing, so switching a condition on or off shifts every later draw of the
    // same seed.
    if (p <= 0)
        return false;
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_Random) < p;
}

std::uint32_t LinkSimulator::DrawDelay() {
    std::uint32_t lo = m_Conditions.minDelayMs;
    // The distribution needs lo <= hi; a minimum of 50 with a maximum of 0 gives a fixed 50.
    std::uint32_t hi = std::max(lo, m_Conditions.maxDelayMs);
    std::uint32_t delay = std::uniform_int_distribution<std::uint32_t>(lo, hi)(m_Random);
    if (Chance(m_Conditions.reorder))
        delay += m_Conditions.reorderDelayMs;
    return delay;
}

void LinkSimulator::Send(std::span<const std::uint8_t> datagram, std::uint32_t now) {
    ++m_Sent;
    if (Chance(m_Conditions.loss)) {
        ++m_Dropped;
        return;
    }
    std::vector<std::uint8_t> bytes(datagram.begin(), datagram.end());
    if (Chance(m_Conditions.duplicate)) {
        ++m_Duplicated;
        // The extra copy draws its own delay, so either one may arrive first; on a tie the lower
        // order number puts this one ahead.
        m_InFlight.push_back({now + DrawDelay(), m_Order++, bytes});
    }
    m_InFlight.push_back({now + DrawDelay(), m_Order++, std::move(bytes)});
}

std::vector<std::vector<std::uint8_t>> LinkSimulator::Receive(std::uint32_t now) {
    // The signed difference survives clock wraparound: with now 0xFFFFFFFE and arrival 5 it is -7,
    // so not yet due. Times must lie within 2^31 ms of each other.
    auto arrived = [now](const Flight& f) { return static_cast<std::int32_t>(now - f.arrival) >= 0; };
    auto split = std::stable_partition(m_InFlight.begin(), m_InFlight.end(),
                                       [&](const Flight& f) { return !arrived(f); });
    std::vector<Flight> due(std::make_move_iterator(split), std::make_move_iterator(m_InFlight.end()));
    m_InFlight.erase(split, m_InFlight.end());
    std::sort(due.begin(), due.end(), [](const Flight& a, const Flight& b) {
        std::int32_t d = static_cast<std::int32_t>(a.arrival - b.arrival);
        return d != 0 ? d < 0 : a.order < b.order;
    });
    std::vector<std::vector<std::uint8_t>> out;
    out.reserve(due.size());
    for (Flight& f : due)
        out.push_back(std::move(f.bytes));
    return out;
}

void ApplyFastTuning(platform::Kcp& kcp) {
    kcp.SetNoDelay(1, 10, 2, 1);
    kcp.SetWindowSize(128, 128);
}

// The second link gets an altered seed so the two directions don't share one series of draws. The
// output callbacks capture this and read m_Now when called.
KcpPair::KcpPair(std::uint64_t seed, LinkConditions conditions, Tuning tuning, std::uint32_t startTime,
                 std::uint32_t conv)
    : m_Now(startTime), m_AtoB(seed, conditions), m_BtoA(seed ^ 0x9e3779b97f4a7c15ull, conditions) {
    m_A = std::make_unique<platform::Kcp>(conv,
                                          [this](std::span<const std::uint8_t> d) { m_AtoB.Send(d, m_Now); });
    m_B = std::make_unique<platform::Kcp>(conv,
                                          [this](std::span<const std::uint8_t> d) { m_BtoA.Send(d, m_Now); });
    if (tuning) {
        tuning(*m_A);
        tuning(*m_B);
    }
}

// Datagrams sent during the updates wait for the next Step even with zero delay, since both links
// were emptied before.
void KcpPair::Step(std::uint32_t stepMs) {
    for (auto& d : m_AtoB.Receive(m_Now))
        m_B->Input(d);
    for (auto& d : m_BtoA.Receive(m_Now))
        m_A->Input(d);
    m_A->Update(m_Now);
    m_B->Update(m_Now);
    m_Now += stepMs;
}

std::vector<std::uint8_t> MakeMessage(std::uint32_t index, std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t x = index * 2654435761u + static_cast<std::uint32_t>(size);
    for (auto& b : bytes) {
        // The top byte is used because the low bits of such a generator repeat after short
        // periods.
        x = x * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return bytes;
}

std::vector<std::vector<std::uint8_t>> DrainMessages(platform::Kcp& kcp) {
    std::vector<std::vector<std::uint8_t>> out;
    // Only a negative size ends the loop here; a size of 0 still goes to Recv.
    for (int size = kcp.PeekSize(); size >= 0; size = kcp.PeekSize()) {
        std::vector<std::uint8_t> message(static_cast<std::size_t>(size));
        if (kcp.Recv(message) < 0)
            break;
        out.push_back(std::move(message));
    }
    return out;
}

}  // namespace kcptest
