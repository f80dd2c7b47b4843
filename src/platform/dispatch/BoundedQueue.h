// The one queue type between threads: a FIFO under its own lock, optionally bounded.
//
// Producers Push from any thread; a consumer takes one item (TryPop) or everything queued so far
// (Drain, which swaps the items out under the lock and visits them without it, so a producer never
// waits for the consumer's work). A queue with a capacity refuses items once it holds that many:
// the refused item is destroyed, the drop counter grows, and the first drop of the queue's life is
// reported once through the drop log (later drops are only counted). Queues that carry outside
// input (datagrams, received packages) have a capacity; queues of the program's own work do not.
//
// Thread: every member may be called from any thread; Drain's visitor runs on the calling thread
// outside the lock and may push into the same queue (the item waits for the next drain).
// Lifetime: the queue must outlive every producer holding a reference to it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// Where the first drop of each bounded queue is reported: one line naming the queue and its
// capacity. The default writes to standard error; the engine's log installs itself at start-up.
// Any thread; the sink runs on the producer's thread and must not push into a queue.
using QueueDropLog = std::function<void(std::string_view line)>;
void SetQueueDropLog(QueueDropLog log);
void ReportQueueDrop(std::string_view name, std::size_t capacity);

template <class T>
class BoundedQueue {
public:
    static constexpr std::size_t kUnbounded = 0;

    // name: what the drop line calls the queue; capacity: most items held, kUnbounded for none.
    explicit BoundedQueue(std::string name, std::size_t capacity = kUnbounded)
        : m_Name(std::move(name)), m_Capacity(capacity) {}
    BoundedQueue(const BoundedQueue&) = delete;
    BoundedQueue& operator=(const BoundedQueue&) = delete;

    // Appends one item. False when the queue is full: the item is dropped and counted.
    bool Push(T item) {
        {
            std::lock_guard lock(m_Mutex);
            if (m_Capacity == kUnbounded || m_Items.size() < m_Capacity) {
                m_Items.push_back(std::move(item));
                return true;
            }
        }
        if (m_Drops.fetch_add(1) == 0)
            ReportQueueDrop(m_Name, m_Capacity);
        return false;
    }

    // Moves the first item into out. False (out untouched) when the queue is empty.
    bool TryPop(T& out) {
        std::lock_guard lock(m_Mutex);
        if (m_Items.empty())
            return false;
        out = std::move(m_Items.front());
        m_Items.pop_front();
        return true;
    }

    // Takes every item queued when it begins and calls visit(T&) on each, in order, outside the
    // lock. Returns how many were visited. If visit throws, the rest of the taken items are
    // dropped (never handed out twice) and the exception passes on.
    template <class Visit>
    std::size_t Drain(Visit&& visit) {
        std::deque<T> taken;
        {
            std::lock_guard lock(m_Mutex);
            taken.swap(m_Items);
        }
        std::size_t visited = 0;
        for (T& item : taken) {
            ++visited;
            visit(item);
        }
        return visited;
    }

    // Drops every waiting item; they are destroyed outside the lock.
    void Clear() {
        std::deque<T> dropped;
        std::lock_guard lock(m_Mutex);
        dropped.swap(m_Items);
    }

    // Items waiting (a snapshot).
    std::size_t Size() const {
        std::lock_guard lock(m_Mutex);
        return m_Items.size();
    }
    std::size_t Capacity() const { return m_Capacity; }
    // Items refused because the queue was full, since creation.
    std::uint64_t Drops() const { return m_Drops.load(); }
    const std::string& Name() const { return m_Name; }

private:
    const std::string m_Name;
    const std::size_t m_Capacity;
    mutable std::mutex m_Mutex;
    std::deque<T> m_Items;  // guarded by m_Mutex
    std::atomic<std::uint64_t> m_Drops{0};
};

}  // namespace platform
