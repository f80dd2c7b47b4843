/*
 * Checks a bounded FIFO queue, first from one thread and then with several producers against one
 * draining consumer. The cases pin down the order of items, what a full queue refuses, counts and
 * logs, and what remains after a visitor throws. Drop lines reach the tests through a hook set by
 * a free function, so a collector has to be installed before the first refused push.
 */
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/BoundedQueue.h"

using platform::BoundedQueue;

namespace {

// Collects the drop lines while it lives.
class DropLines {
public:
    DropLines() {
        platform::SetQueueDropLog([this](std::string_view line) {
            std::lock_guard lock(m_Mutex);
            m_Lines.emplace_back(line);
        });
    }
    // The hook captures this, so it must be removed before the mutex and the lines are destroyed.
    ~DropLines() { platform::SetQueueDropLog(nullptr); }
    std::vector<std::string> Lines() const {
        std::lock_guard lock(m_Mutex);
        return m_Lines;
    }

private:
    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Lines;
};

}  // namespace

TEST(BoundedQueueTest, FifoWithTryPopAndDrain) {
    BoundedQueue<int> queue("numbers");
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(queue.Push(i));
    int first = 0;
    ASSERT_TRUE(queue.TryPop(first));
    EXPECT_EQ(first, 1);
    std::vector<int> rest;
    // The visitor pushes into the queue being drained, which would deadlock if a plain lock were
    // held during visits. The batch is fixed beforehand: 3 items are visited, and 20, 30 and 40
    // stay queued.
    EXPECT_EQ(queue.Drain([&](int& v) {
        rest.push_back(v);
        queue.Push(v * 10);  // waits for the next drain
    }),
              3u);
    EXPECT_EQ(rest, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(queue.Size(), 3u);
    queue.Clear();
    EXPECT_FALSE(queue.TryPop(first));
    EXPECT_EQ(first, 1);  // untouched when empty
    EXPECT_EQ(queue.Drops(), 0u);
}

TEST(BoundedQueueTest, AFullQueueDropsCountsAndLogsOnlyTheFirstDrop) {
    DropLines lines;
    BoundedQueue<int> queue("battle datagrams", 2);
    EXPECT_TRUE(queue.Push(1));
    EXPECT_TRUE(queue.Push(2));
    EXPECT_FALSE(queue.Push(3));
    EXPECT_FALSE(queue.Push(4));
    EXPECT_EQ(queue.Size(), 2u);
    EXPECT_EQ(queue.Drops(), 2u);
    int v = 0;
    ASSERT_TRUE(queue.TryPop(v));
    EXPECT_TRUE(queue.Push(5));  // room again
    // Room came back in between, yet this third drop adds no second log line.
    EXPECT_FALSE(queue.Push(6));
    EXPECT_EQ(queue.Drops(), 3u);
    std::vector<int> kept;
    queue.Drain([&](int& x) { kept.push_back(x); });
    EXPECT_EQ(kept, (std::vector<int>{2, 5}));
    ASSERT_EQ(lines.Lines().size(), 1u);
    EXPECT_NE(lines.Lines()[0].find("\"battle datagrams\""), std::string::npos);
    EXPECT_NE(lines.Lines()[0].find("(2 items)"), std::string::npos);
}

TEST(BoundedQueueTest, AThrowingVisitorDropsTheRestOfWhatItTook) {
    BoundedQueue<int> queue("numbers");
    queue.Push(1);
    queue.Push(2);
    // Both items leave the queue before the first visit, so 2 is lost unvisited when 1 throws.
    EXPECT_THROW(queue.Drain([](int&) { throw std::runtime_error("handler"); }), std::runtime_error);
    EXPECT_EQ(queue.Size(), 0u);
}

TEST(BoundedQueueTest, ManyProducersAgainstACapacityLoseOnlyWhatTheyAreToldOf) {
    BoundedQueue<int> queue("numbers", 64);
    constexpr int kThreads = 4;
    constexpr int kEach = 5000;
    std::atomic<int> refused{0};
    std::atomic<int> running{kThreads};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                if (!queue.Push(i))
                    ++refused;
            }
            --running;
        });
    }
    std::size_t taken = 0;
    while (running.load() > 0)
        taken += queue.Drain([](int&) {});
    for (auto& t : producers)
        t.join();
    // Picks up items pushed after the loop's last drain; without it the sum could fall short of
    // 20000.
    taken += queue.Drain([](int&) {});
    EXPECT_EQ(taken + static_cast<std::size_t>(refused.load()), std::size_t{kThreads * kEach});
    EXPECT_EQ(queue.Drops(), static_cast<std::uint64_t>(refused.load()));
}
