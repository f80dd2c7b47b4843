/*
 * Checks the one-shot and repeating timers by stepping their clock by hand, with no real time
 * involved. Update adds a delta in milliseconds to the clock and then runs the actions that are
 * due, in the order they were added. A one-shot entry is then removed, while a repeating one has
 * its due time moved on by one interval. Actions may add, remove or clear entries while a pass
 * runs, and the later tests fix what the pass does then.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

#include "foundation/TimerInterval.h"
#include "foundation/TimerOne.h"

namespace {

// A scripted run: timers set up, a series of update deltas, and the fire count after each update.
struct TimerRun {
    const char* what;
    std::function<void(TimerOne&, TimerInterval&, int& fires)> setup;
    std::vector<std::int64_t> deltas;
    // Total fires so far, not fires in that update. It needs as many values as deltas, since the
    // loop reads both with one index.
    std::vector<int> firesAfter;
};

}  // namespace

TEST(TimerTest, ScriptedRuns) {
    // In the run that lags, 3500 ms pass the due times 0, 1000, 2000 and 3000. Each update fires
    // one, so the total reaches 4 after four updates, stays there in the fifth, and becomes 5 when
    // the clock gets to 4000.
    const std::vector<TimerRun> runs = {
        {"one-shot 0.5 s fires when the clock reaches 500 exactly",
         [](TimerOne& one, TimerInterval&, int& fires) { one.Add(0.5f, [&] { ++fires; }); },
         {200, 200, 100, 1000},
         {0, 0, 1, 1}},
        {"one-shot 0 s fires at the next update, also of 0 ms",
         [](TimerOne& one, TimerInterval&, int& fires) { one.Add(0.0f, [&] { ++fires; }); },
         {0, 0},
         {1, 1}},
        {"one-shot 0.7 s is 700 ms",
         [](TimerOne& one, TimerInterval&, int& fires) { one.Add(0.7f, [&] { ++fires; }); },
         {699, 1},
         {0, 1}},
        {"repeating 0/1 s behind after 3500 ms fires once per update until it catches up",
         [](TimerOne&, TimerInterval& rep, int& fires) { rep.Add(0.0f, 1.0f, [&] { ++fires; }); },
         {3500, 0, 0, 0, 0, 500},
         {1, 2, 3, 4, 4, 5}},
        {"repeating with interval 0 fires on every update",
         [](TimerOne&, TimerInterval& rep, int& fires) { rep.Add(0.0f, 0.0f, [&] { ++fires; }); },
         {0, 16, 0},
         {1, 2, 3}},
        {"an entry added by an action waits for the next update",
         [](TimerOne& one, TimerInterval&, int& fires) {
             one.Add(0.0f, [&one, &fires] {
                 ++fires;
                 one.Add(0.0f, [&fires] { ++fires; });
             });
         },
         {10, 10, 10},
         {1, 2, 2}},
    };
    for (const TimerRun& run : runs) {
        SCOPED_TRACE(run.what);
        TimerOne one;
        TimerInterval rep;
        int fires = 0;
        run.setup(one, rep, fires);
        for (std::size_t i = 0; i < run.deltas.size(); ++i) {
            one.Update(run.deltas[i]);
            rep.Update(run.deltas[i]);
            EXPECT_EQ(fires, run.firesAfter[i]) << "after update " << i;
        }
    }
}

TEST(TimerTest, SecondsBecomeMillisecondsInSinglePrecision) {
    // The product is rounded to float before the cut: 0.7f is a little below 0.7, and in double
    // precision would give 699.99 and so 699. The cut goes towards zero, so -0.0015f, or -1.5 ms,
    // becomes -1.
    const std::vector<std::pair<float, std::int64_t>> cases = {
        {0.7f, 700}, {0.0333f, 33}, {0.5f, 500}, {2.0f, 2000}, {0.0f, 0}, {-0.0015f, -1}, {1e-4f, 0}};
    for (const auto& [seconds, ms] : cases) {
        EXPECT_EQ(TimerParent::SecondsToMs(seconds), ms) << seconds;
    }
    // Converting a float beyond the integer's range is undefined in C++, so such input gets fixed
    // results: 0 for NaN and the largest value for 1e30f, each with an error.
    engine::LogCapture capture;
    EXPECT_EQ(TimerParent::SecondsToMs(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(TimerParent::SecondsToMs(1e30f), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 2u);
}

TEST(TimerTest, IdsRemoveAndClear) {
    TimerInterval rep;
    int fires = 0;
    EXPECT_EQ(rep.Add(0.0f, 1.0f, [&] { ++fires; }), 0);
    const std::int64_t id = rep.Add(0.0f, 1.0f, [&] { ++fires; });
    EXPECT_EQ(id, 1);
    EXPECT_EQ(rep.TimerDic.at(id)->StartTime, 0);
    EXPECT_EQ(static_cast<IntervalTimerData&>(*rep.TimerDic.at(id)).IntervalTime, 1000);

    rep.Remove(id);
    rep.Update(0);
    EXPECT_EQ(fires, 1);
    engine::LogCapture capture;
    rep.Remove(id);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "The Timerid is not exist in TimerDic"));

    rep.Update(250);
    rep.Clear();
    EXPECT_EQ(rep.AliveTime, 0);
    EXPECT_TRUE(rep.TimerDic.empty());
    // Clear puts both the clock and the ids back to 0: the due time is 300, not 250 + 300 = 550,
    // and an id kept from before the Clear may now name another timer.
    EXPECT_EQ(rep.Add(0.3f, 1.0f, nullptr), 0);
    EXPECT_EQ(rep.TimerDic.at(0)->StartTime, 300);
}

// An action that throws is logged; the others still fire and no one-shot fires twice.
TEST(TimerTest, ThrowingActionIsContained) {
    TimerOne one;
    TimerInterval rep;
    std::vector<std::string> fired;
    one.Add(0.0f, [&] {
        fired.push_back("one-a");
        throw std::runtime_error("broken action");
    });
    one.Add(0.0f, [&] { fired.push_back("one-b"); });
    rep.Add(0.0f, 0.1f, [&] {
        fired.push_back("rep-a");
        throw std::runtime_error("broken repeat");
    });
    rep.Add(0.0f, 0.1f, [&] { fired.push_back("rep-b"); });

    engine::LogCapture capture;
    one.Update(0);
    rep.Update(0);
    one.Update(100);
    rep.Update(100);
    EXPECT_EQ(fired, (std::vector<std::string>{"one-a", "one-b", "rep-a", "rep-b", "rep-a", "rep-b"}));
    EXPECT_TRUE(one.TimerDic.empty());
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "timer action failed: broken action"));
    // The action one-a throws once and rep-a twice: a repeating timer stays scheduled after its
    // action fails.
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 3u);
}

// Entries removed or cleared by an action during a pass are skipped without failing the pass.
TEST(TimerTest, ActionRemovingOrClearingAheadInThePass) {
    {
        TimerInterval rep;
        std::vector<std::string> fired;
        // The first action needs the id of an entry added after it, so it reads this variable by
        // reference when it fires.
        std::int64_t victim = -1;
        rep.Add(0.0f, 1.0f, [&] {
            fired.push_back("a");
            rep.Remove(victim);
        });
        victim = rep.Add(0.0f, 1.0f, [&] { fired.push_back("victim"); });
        rep.Update(0);
        EXPECT_EQ(fired, (std::vector<std::string>{"a"}));
    }
    {
        // Clear in a one-shot action: nothing more fires in that pass, and an entry added after the
        // Clear (reusing id 0) survives the end of the pass and fires in the next one.
        TimerOne one;
        std::vector<std::string> fired;
        one.Add(0.0f, [&] {
            fired.push_back("a");
            // The action goes on using its captures after Clear has removed its own entry, so the
            // pass must keep the running action alive.
            one.Clear();
            one.Add(0.0f, [&] { fired.push_back("after clear"); });
        });
        one.Add(0.0f, [&] { fired.push_back("b"); });
        one.Update(5);
        EXPECT_EQ(fired, (std::vector<std::string>{"a"}));
        // The fired entry and the new one both have id 0, so removing fired entries by id alone
        // would take the new one too.
        ASSERT_EQ(one.TimerDic.size(), 1u);
        one.Update(0);
        EXPECT_EQ(fired, (std::vector<std::string>{"a", "after clear"}));
        EXPECT_TRUE(one.TimerDic.empty());
    }
    {
        // A repeating timer that removes itself: its due time still moves on, without effect.
        TimerInterval rep;
        int fires = 0;
        std::int64_t self = -1;
        self = rep.Add(0.0f, 1.0f, [&] {
            ++fires;
            rep.Remove(self);
        });
        engine::LogCapture capture;
        rep.Update(0);
        // The clock is now far past the next due time of 1000, so an entry still listed would fire
        // here.
        rep.Update(5000);
        EXPECT_EQ(fires, 1);
        EXPECT_EQ(capture.Count(engine::LogLevel::Error), 0u);
    }
}
