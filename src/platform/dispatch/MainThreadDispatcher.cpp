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
    std::lock_guard lock(m_Mutex);
    m_Queue.push_back(std::move(work));
}

std::size_t MainThreadDispatcher::Drain(const ErrorHandler& onError) {
    std::size_t budget;
    {
        std::lock_guard lock(m_Mutex);
        budget = m_Queue.size();
    }
    std::size_t ran = 0;
    for (; ran < budget; ++ran) {
        Work work;
        {
            std::lock_guard lock(m_Mutex);
            if (m_Queue.empty())
                break;  // cleared meanwhile
            work = std::move(m_Queue.front());
            m_Queue.pop_front();
        }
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
    return ran;
}

std::size_t MainThreadDispatcher::Pending() const {
    std::lock_guard lock(m_Mutex);
    return m_Queue.size();
}

void MainThreadDispatcher::Clear() {
    std::deque<Work> dropped;
    {
        std::lock_guard lock(m_Mutex);
        dropped.swap(m_Queue);
    }
    // dropped items are destroyed here, outside the lock
}

}  // namespace platform
