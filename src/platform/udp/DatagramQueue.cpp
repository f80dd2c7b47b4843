#include "platform/udp/DatagramQueue.h"

namespace platform {

DatagramQueue::DatagramQueue(std::size_t initialCapacity) {
    m_Producer.reserve(initialCapacity);
    m_Consumer.reserve(initialCapacity);
}

void DatagramQueue::Push(Datagram datagram) {
    std::lock_guard lock(m_Mutex);
    m_Producer.push_back(std::move(datagram));
}

std::size_t DatagramQueue::PendingCount() const {
    std::lock_guard lock(m_Mutex);
    return m_Producer.size();
}

void DatagramQueue::SwapSides() {
    // The consumer side is empty here (Drain clears it), so the swap hands the producers a
    // cleared vector that keeps its capacity.
    std::lock_guard lock(m_Mutex);
    m_Producer.swap(m_Consumer);
}

}  // namespace platform
