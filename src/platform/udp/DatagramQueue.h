// A double-buffered queue of received datagrams.
//
// Producers (socket receive completions, any thread) push into one side under the queue's lock;
// the consumer (one thread) swaps the sides under the lock and then walks its side without it, so
// a producer never waits for the consumer's work. Neither side is bounded: the capacity given at
// construction is only reserved up front.
//
// Thread: Push from any thread; Drain from one consumer thread at a time. Lifetime: the queue must
// outlive every producer that holds a reference to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

namespace platform {

class DatagramQueue {
public:
    using Datagram = std::vector<std::uint8_t>;

    explicit DatagramQueue(std::size_t initialCapacity = 128);
    DatagramQueue(const DatagramQueue&) = delete;
    DatagramQueue& operator=(const DatagramQueue&) = delete;

    // Appends one datagram to the producer side.
    void Push(Datagram datagram);

    // Swaps the sides and calls visit(std::span<const std::uint8_t>) for every non-empty datagram
    // taken, in arrival order, outside the lock. Returns how many datagrams were visited. If visit
    // throws, the rest of the taken side is dropped.
    template <typename Visit>
    std::size_t Drain(Visit&& visit) {
        SwapSides();
        // Cleared even when visit throws, so nothing is handed out twice.
        struct Clear {
            std::vector<Datagram>& side;
            ~Clear() { side.clear(); }
        } clear{m_Consumer};
        std::size_t visited = 0;
        for (const Datagram& d : m_Consumer) {
            if (d.empty())
                continue;
            ++visited;
            visit(std::span<const std::uint8_t>(d.data(), d.size()));
        }
        return visited;
    }

    // Datagrams waiting on the producer side (a snapshot, for diagnostics and tests).
    std::size_t PendingCount() const;

private:
    void SwapSides();

    mutable std::mutex m_Mutex;
    std::vector<Datagram> m_Producer;  // guarded by m_Mutex
    std::vector<Datagram> m_Consumer;  // the consumer thread's only
};

}  // namespace platform
