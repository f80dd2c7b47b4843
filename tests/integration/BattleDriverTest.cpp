// The battle driver against the loopback server: its network-delay probe.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "ClientFixture.h"
#include "battle/MainLoopManager.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/NormalEvent.h"

namespace {

class BattleDriverTest : public ClientFixture {};

// The probe starts with the driver: the first measurement is asked on the next rendered frame, then
// one every 2 s of frame time, and each answer raises "PingSet"; a destroyed driver asks no more.
TEST_F(BattleDriverTest, TheProbeRaisesPingSetWithTheDelayUntilTheDriverIsDestroyed) {
    bool open = false;
    GlobalManager::ConnectTcp([&] { open = true; });
    ASSERT_TRUE(PumpUntil([&] { return open; }));

    std::vector<std::int32_t> pings;
    EventListener<std::int32_t> onPing(this, 1, [&](std::int32_t ms) { pings.push_back(ms); });
    EventsDispatcher::AddEventListener(NormalEvent::PingSet, onPing);
    {
        MainLoopManager loop;
        ASSERT_TRUE(PumpUntil([&] { return !pings.empty(); }));
        EXPECT_GE(pings.front(), 0);
        ASSERT_TRUE(PumpUntil([&] { return pings.size() >= 2; }));
        loop.Destroy();
    }
    const std::size_t after = pings.size();
    int frames = 0;
    PumpUntil([&] { return ++frames >= 150; });  // 5 s of frame time: two probes if it still ran
    EXPECT_LE(pings.size(), after + 1);          // at most the answer already on its way
    EventsDispatcher::RemoveEventListener(NormalEvent::PingSet, onPing);
}

}  // namespace
