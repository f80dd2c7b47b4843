/*
 * Exercises a queue of callables that producers fill with Enqueue and one thread empties with
 * Drain, which returns how many items it took. The tests pin down the running order, what happens
 * to items queued during a drain, how exceptions become error texts, and that concurrent producers
 * lose nothing.
 */
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/MainThreadDispatcher.h"

using platform::MainThreadDispatcher;

TEST(DispatcherTest, RunsInOrderAndLeavesLaterItemsForTheNextDrain) {
    MainThreadDispatcher queue;
    std::vector<int> ran;
    queue.Enqueue([&] { ran.push_back(1); });
    queue.Enqueue([&] {
        ran.push_back(2);
        // Queued while the drain is running, so it has to wait: the first Drain returns 3 and the
        // second returns 1.
        queue.Enqueue([&] { ran.push_back(4); });
    });
    queue.Enqueue([&] { ran.push_back(3); });
    queue.Enqueue({});  // ignored
    EXPECT_EQ(queue.Pending(), 3u);
    EXPECT_EQ(queue.Drain(), 3u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(queue.Drain(), 1u);
    EXPECT_EQ(ran.back(), 4);
    EXPECT_EQ(queue.Drain(), 0u);
}

TEST(DispatcherTest, AFailingItemIsReportedAndTheNextRuns) {
    MainThreadDispatcher queue;
    std::vector<std::string> errors;
    bool after = false;
    queue.Enqueue([] { throw std::runtime_error("broken reply"); });
    // An int has no what() text, so the handler gets the fixed text "unknown exception". Items
    // that throw still count towards the 3.
    queue.Enqueue([] { throw 7; });
    queue.Enqueue([&] { after = true; });
    EXPECT_EQ(queue.Drain([&](const std::string& m) { errors.push_back(m); }), 3u);
    EXPECT_EQ(errors, (std::vector<std::string>{"broken reply", "unknown exception"}));
    EXPECT_TRUE(after);

    // The flag is already true here, so it stays true only if Clear discards this item before the
    // drain.
    queue.Enqueue([&] { after = false; });
    queue.Clear();
    queue.Drain();
    EXPECT_TRUE(after);
}

TEST(DispatcherTest, ManyProducersOneConsumer) {
    MainThreadDispatcher queue;
    constexpr int kThreads = 4;
    constexpr int kItems = 2000;
    std::vector<std::vector<int>> seen(kThreads);  // touched only by the draining thread
    std::atomic<int> finished{0};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&, t] {
            for (int i = 0; i < kItems; ++i)
                queue.Enqueue([&seen, t, i] { seen[t].push_back(i); });
            finished.fetch_add(1);
        });
    }
    std::size_t total = 0;
    // The order of the two tests matters: once all producers have finished nothing more can be
    // queued, so an empty queue seen after that is final.
    while (finished.load() < kThreads || queue.Pending() > 0)
        total += queue.Drain();
    for (auto& p : producers)
        p.join();
    total += queue.Drain();
    EXPECT_EQ(total, static_cast<std::size_t>(kThreads * kItems));
    for (const auto& items : seen) {
        ASSERT_EQ(items.size(), static_cast<std::size_t>(kItems));
        for (int i = 0; i < kItems; ++i)
            ASSERT_EQ(items[i], i) << "each producer's items keep their order";
    }
}
