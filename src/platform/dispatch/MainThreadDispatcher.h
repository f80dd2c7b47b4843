// The main-thread dispatch queue: any thread enqueues work, the main thread runs it once per frame.
//
// Enqueue is thread-safe and never blocks on the work itself. Drain runs, on the calling (main)
// thread, the items that were queued when it began, in FIFO order and outside the lock; items
// queued while it runs wait for the next drain. An exception escaping an item is passed to the
// error handler (when given) and the next item runs. The engine's frame loop drains the
// process-wide instance once per frame. This library depends on nothing but the standard library.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/dispatch/BoundedQueue.h"

namespace platform {

class MainThreadDispatcher {
public:
    using Work = std::function<void()>;
    // Receives the message of an exception that escaped an item.
    using ErrorHandler = std::function<void(const std::string& message)>;

    MainThreadDispatcher() = default;
    MainThreadDispatcher(const MainThreadDispatcher&) = delete;
    MainThreadDispatcher& operator=(const MainThreadDispatcher&) = delete;

    // The process-wide queue (never destroyed, so threads may enqueue during exit).
    static MainThreadDispatcher& Instance();

    // Queues work for the main thread; an empty function is ignored. Any thread.
    void Enqueue(Work work);
    // Runs the items queued before this call. Returns how many ran. Main thread.
    std::size_t Drain(const ErrorHandler& onError = {});
    // Items waiting. Any thread.
    std::size_t Pending() const;
    // Drops every waiting item without running it (tests, shutdown). Any thread.
    void Clear();

private:
    BoundedQueue<Work> m_Queue{"main-thread dispatch"};  // our own work: unbounded
};

}  // namespace platform
