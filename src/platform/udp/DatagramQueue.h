// The queue of received datagrams: the bounded queue with a datagram view of its drain.
//
// Producers (socket receive completions, any thread) push under the queue's lock; the consumer
// (one thread) takes everything queued so far in one swap and walks it without the lock, so a
// producer never waits for the consumer's work. With a capacity, datagrams that arrive while the
// queue is full are dropped and counted (the first drop is logged once).
//
// Thread: Push from any thread; Drain from one consumer thread at a time. Lifetime: the queue must
// outlive every producer that holds a reference to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/dispatch/BoundedQueue.h"

namespace platform {

class DatagramQueue : public BoundedQueue<std::vector<std::uint8_t>> {
public:
    using Datagram = std::vector<std::uint8_t>;

    explicit DatagramQueue(std::size_t capacity = kUnbounded, std::string name = "datagrams")
        : BoundedQueue(std::move(name), capacity) {}

    // Takes every queued datagram and calls visit(std::span<const std::uint8_t>) for each
    // non-empty one, in arrival order, outside the lock. Returns how many were visited. If visit
    // throws, the rest of the taken datagrams are dropped.
    template <typename Visit>
    std::size_t Drain(Visit&& visit) {
        std::size_t visited = 0;
        BoundedQueue::Drain([&](Datagram& d) {
            if (d.empty())
                return;
            ++visited;
            visit(std::span<const std::uint8_t>(d.data(), d.size()));
        });
        return visited;
    }

    // Datagrams waiting (a snapshot, for diagnostics and tests).
    std::size_t PendingCount() const { return Size(); }
};

}  // namespace platform
