#include "battle/FightData.h"

BulletContainer& FightData::BulletContainer() {
    if (!m_BulletContainer) {
        m_BulletContainer = std::make_unique<::BulletContainer>();
    }
    return *m_BulletContainer;
}

std::deque<std::string>& FightData::NotifyQueue() {
    if (!m_NotifyQueue) {
        m_NotifyQueue = std::make_unique<std::deque<std::string>>();
    }
    return *m_NotifyQueue;
}

void FightData::ClearAll() {
    m_NotifyQueue.reset();
    if (m_BulletContainer) {
        m_BulletContainer->ClearAll();
        m_BulletContainer.reset();
    }
}
