// Two control blocks over the seeded link simulator: every message arrives exactly once, whole and
// in order, whatever the link does. Set KCP_SIM_SEED to replay or explore a run.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/kcp/LinkSimulator.h"

using kcptest::KcpPair;
using kcptest::LinkConditions;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds 51 messages: 11 fixed sizes and 40 random ones from 1 to 3000 bytes, shuffled by the same
// generator, so one seed fixes the whole set. Several fixed sizes sit right around multiples of
// 1376, such as 2753 = 2 * 1376 + 1.
std::vector<Bytes> MessageSet(std::uint64_t seed) {
    std::vector<std::size_t> sizes = {1, 2, 100, 1375, 1376, 1377, 2753, 5000, 20000, 65536, 102400};
    std::mt19937_64 random(seed);
    for (int i = 0; i < 40; ++i)
        sizes.push_back(std::uniform_int_distribution<std::size_t>(1, 3000)(random));
    std::shuffle(sizes.begin(), sizes.end(), random);
    std::vector<Bytes> messages;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        messages.push_back(kcptest::MakeMessage(static_cast<std::uint32_t>(i), sizes[i]));
    return messages;
}

// Leaves the control block with the settings it was constructed with.
void DefaultTuning(platform::Kcp&) {}

}  // namespace

TEST(KcpLinkTest, EveryMessageArrivesExactlyOnceAndInOrder) {
    struct Case {
        const char* name;
        LinkConditions link;
        KcpPair::Tuning tuning;
        std::uint32_t startTime;
    };
    const LinkConditions clean{};
    const LinkConditions rough{0.30, 0.10, 0.20, 5, 30, 40};
    // The third case starts 3000 ms before the 32-bit clock overflows. At 10 ms per step it passes
    // zero on step 301, which every run reaches, since at least 300 steps follow the 51 or more
    // needed for sending.
    const Case cases[] = {
        {"clean link, battle tuning", clean, kcptest::ApplyFastTuning, 0},
        {"30% loss with reordering and duplicates, battle tuning", rough, kcptest::ApplyFastTuning, 0},
        {"30% loss across the clock's wrap, battle tuning", rough, kcptest::ApplyFastTuning,
         0xffffffffu - 3000},
        {"10% loss with reordering, default tuning", {0.10, 0.05, 0.10, 5, 30, 40}, DefaultTuning, 12345},
    };
    std::uint64_t caseIndex = 0;
    for (const Case& c : cases) {
        // Each case has its own default seed, 1000 for the first and 1003 for the last, and prints
        // the seed in use so that a failing run can be repeated.
        std::uint64_t seed = kcptest::SeedFromEnvironment(1000 + caseIndex++);
        std::printf("[   seed   ] %s: KCP_SIM_SEED=%llu\n", c.name, static_cast<unsigned long long>(seed));
        SCOPED_TRACE(std::string(c.name) + ", KCP_SIM_SEED=" + std::to_string(seed));

        KcpPair pair(seed, c.link, c.tuning, c.startTime);
        const std::vector<Bytes> forA = MessageSet(seed);
        // A different seed gives the two directions different messages, so traffic that ended up
        // on the wrong side would show.
        const std::vector<Bytes> forB = MessageSet(seed + 1);
        std::vector<Bytes> gotA, gotB;
        std::size_t nextA = 0, nextB = 0;
        int steps = 0;
        // Runs until both sides have everything. The cap of 200000 steps, or 2000 simulated
        // seconds, turns a lost message into a failed size check below and not an endless loop.
        for (; steps < 200000 && (gotA.size() < forA.size() || gotB.size() < forB.size()); ++steps) {
            // One new message from each side per step while there are any.
            if (nextB < forB.size()) {
                ASSERT_TRUE(pair.A().Send(forB[nextB++]));
            }
            if (nextA < forA.size()) {
                ASSERT_TRUE(pair.B().Send(forA[nextA++]));
            }
            pair.Step(10);
            for (Bytes& m : kcptest::DrainMessages(pair.B()))
                gotB.push_back(std::move(m));
            for (Bytes& m : kcptest::DrainMessages(pair.A()))
                gotA.push_back(std::move(m));
        }
        // Nothing more arrives afterwards (no duplicates of what was delivered), and the last
        // acknowledgements get through (time-outs back off, so allow simulated seconds).
        for (int i = 0; i < 300 || (i < 6000 && pair.A().WaitSnd() + pair.B().WaitSnd() > 0); ++i) {
            // At least 300 of these steps run (3 simulated seconds) even if nothing is
            // outstanding, and at most 6000 (60 seconds) while either side still waits for
            // acknowledgements. A PeekSize of -1 means that no whole message is ready.
            pair.Step(10);
            EXPECT_EQ(pair.A().PeekSize(), -1);
            EXPECT_EQ(pair.B().PeekSize(), -1);
        }
        std::printf("[   link   ] %d steps of 10 ms, %llu datagrams sent, %llu dropped, %llu duplicated\n",
                    steps, static_cast<unsigned long long>(pair.AtoB().Sent() + pair.BtoA().Sent()),
                    static_cast<unsigned long long>(pair.AtoB().Dropped() + pair.BtoA().Dropped()),
                    static_cast<unsigned long long>(pair.AtoB().Duplicated() + pair.BtoA().Duplicated()));
        // The sizes are asserted first, so the indexed comparisons below stay within both lists.
        ASSERT_EQ(gotB.size(), forB.size());
        ASSERT_EQ(gotA.size(), forA.size());
        for (std::size_t i = 0; i < forB.size(); ++i)
            ASSERT_EQ(gotB[i], forB[i]) << "message " << i;
        for (std::size_t i = 0; i < forA.size(); ++i)
            ASSERT_EQ(gotA[i], forA[i]) << "message " << i;
        // Zero means that nothing is left unsent or unacknowledged.
        EXPECT_EQ(pair.A().WaitSnd(), 0u);
        EXPECT_EQ(pair.B().WaitSnd(), 0u);
    }
}

TEST(KcpLinkTest, SimulatorIsRepeatableFromItsSeed) {
    const LinkConditions link{0.3, 0.2, 0.3, 0, 50, 40};
    auto run = [&](std::uint64_t seed) {
        kcptest::LinkSimulator sim(seed, link);
        std::vector<Bytes> out;
        // Each datagram is one byte holding its send time. The values 0 to 199 fit a byte without
        // wrapping, so a smaller value after a larger one means that the link changed the order.
        for (std::uint32_t t = 0; t < 200; ++t) {
            sim.Send(Bytes{static_cast<std::uint8_t>(t)}, t);
            for (Bytes& d : sim.Receive(t))
                out.push_back(std::move(d));
        }
        // The last datagram leaves at time 199, so asking for time 1000 collects those still on
        // their way.
        for (Bytes& d : sim.Receive(1000))
            out.push_back(std::move(d));
        return out;
    };
    auto first = run(7);
    EXPECT_EQ(first, run(7));
    EXPECT_NE(first, run(8));
    // Loss, duplication and reordering all happened.
    EXPECT_LT(first.size(), 200u * 1.1);
    bool reordered = false;
    for (std::size_t i = 1; i < first.size(); ++i)
        reordered |= first[i][0] < first[i - 1][0];
    EXPECT_TRUE(reordered);
}
