#include "battle/FightData.h"

BulletContainer& FightData::BulletContainer() {
    if (!m_BulletContainer) {
        m_BulletContainer = std::make_unique<::BulletContainer>();
    }
    return *m_BulletContainer;
}

TrapContainer& FightData::TrapContainer() {
    if (!m_TrapContainer) {
        m_TrapContainer = std::make_unique<::TrapContainer>();
    }
    return *m_TrapContainer;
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
    if (m_TrapContainer) {
        m_TrapContainer->ClearAll();
        m_TrapContainer.reset();
    }
}
