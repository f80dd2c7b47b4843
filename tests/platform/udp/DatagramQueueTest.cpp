/*
 * Tests the hand-over of datagrams from pushing threads to one draining thread. Push adds to a
 * pending batch, and Drain takes that batch as a whole before it calls the visitor on the entries
 * in order. What happens during the visit, be it another push or an exception, therefore concerns
 * only the next batch or the one already taken.
 */
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/udp/DatagramQueue.h"

using platform::DatagramQueue;

namespace {

std::vector<std::vector<std::uint8_t>> DrainAll(DatagramQueue& queue) {
    std::vector<std::vector<std::uint8_t>> out;
    queue.Drain([&](std::span<const std::uint8_t> d) { out.emplace_back(d.begin(), d.end()); });
    return out;
}

}  // namespace

TEST(DatagramQueueTest, DrainHandsOutWhatWasPushedInOrderAndSkipsEmptyEntries) {
    DatagramQueue queue;
    queue.Push({1});
    queue.Push({});
    queue.Push({2, 3});
    // The pending count includes the empty entry, although the drain hands out only two datagrams.
    EXPECT_EQ(queue.PendingCount(), 3u);
    auto got = DrainAll(queue);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], std::vector<std::uint8_t>{1});
    EXPECT_EQ(got[1], (std::vector<std::uint8_t>{2, 3}));
    EXPECT_EQ(queue.PendingCount(), 0u);
    EXPECT_TRUE(DrainAll(queue).empty());
}

TEST(DatagramQueueTest, PushesDuringADrainWaitForTheNextOne) {
    DatagramQueue queue;
    queue.Push({1});
    // The visitor pushes into the queue that is being drained. Drain still ends after one entry,
    // so a handler that answers with new datagrams can't keep it running forever.
    std::size_t visited = queue.Drain([&](std::span<const std::uint8_t>) { queue.Push({9}); });
    EXPECT_EQ(visited, 1u);
    auto next = DrainAll(queue);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0][0], 9);
}

TEST(DatagramQueueTest, AThrowingVisitorLosesNothingAlreadyPushedAfterTheSwap) {
    DatagramQueue queue;
    queue.Push({1});
    queue.Push({2});
    // The visitor throws on the first entry, and the second is dropped with it because both belong
    // to the batch already taken.
    EXPECT_THROW(queue.Drain([](std::span<const std::uint8_t>) { throw std::runtime_error("handler"); }),
                 std::runtime_error);
    queue.Push({3});
    auto got = DrainAll(queue);  // the taken side is gone, nothing is handed out twice
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0][0], 3);
}

TEST(DatagramQueueTest, ProducersOnManyThreadsLoseNothing) {
    DatagramQueue queue;
    constexpr int kProducers = 4;
    constexpr int kEach = 2000;
    std::atomic<int> running{kProducers};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kEach; ++i)
                queue.Push({static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(i >> 8),
                            static_cast<std::uint8_t>(i)});
            --running;
        });
    }
    std::vector<int> next(kProducers, 0);
    int total = 0;
    bool ordered = true;
    // Checks that each producer's counter rises without gaps; order between producers is left
    // open. The counter travels in two bytes: 1999 is sent as 7 and 207, and 7 * 256 + 207 = 1999.
    auto visit = [&](std::span<const std::uint8_t> d) {
        int p = d[0];
        int i = (d[1] << 8) | d[2];
        ordered &= i == next[p];
        next[p] = i + 1;
        ++total;
    };
    while (running > 0)
        queue.Drain(visit);
    for (auto& t : producers)
        t.join();
    // A producer can push its last entries after the loop's final drain but before its count-down
    // is seen, so one more drain follows the joins.
    queue.Drain(visit);
    EXPECT_EQ(total, kProducers * kEach);
    EXPECT_TRUE(ordered);
}
