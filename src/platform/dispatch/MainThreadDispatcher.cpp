/*
 * Runs queued functions on the draining thread, popping each one before it runs, so a failing item
 * is never run twice.
 */
#include "platform/dispatch/MainThreadDispatcher.h"

#include <exception>
#include <utility>

namespace platform {

MainThreadDispatcher& MainThreadDispatcher::Instance() {
    static MainThreadDispatcher* instance = new MainThreadDispatcher();  // outlives every thread
    return *instance;
}

void MainThreadDispatcher::Enqueue(Work work) {
    if (!work)
        return;
    m_Queue.Push(std::move(work));
}

std::size_t MainThreadDispatcher::Drain(const ErrorHandler& onError) {
    // Fixed up front: with 3 items waiting, one of which enqueues another, 3 run and the new one
    // waits, so work that requeues itself cannot hold the frame.
    const std::size_t budget = m_Queue.Size();
    std::size_t ran = 0;
    for (; ran < budget; ++ran) {
        Work work;
        if (!m_Queue.TryPop(work))
            break;  // cleared meanwhile
        try {
            work();
        } catch (const std::exception& e) {
            if (onError)
                onError(e.what());
        } catch (...) {
            if (onError)
                onError("unknown exception");
        }
    }
    // Items that threw are counted too.
    return ran;
}

std::size_t MainThreadDispatcher::Pending() const {
    return m_Queue.Size();
}

void MainThreadDispatcher::Clear() {
    m_Queue.Clear();
}

}  // namespace platform
