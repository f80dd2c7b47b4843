#include "battle/BulletContainer.h"

void BulletContainer::Update(std::int32_t deltaMs) {
    if (deltaMs > 0) {
        m_ElapsedMs += deltaMs;
    }
}

void BulletContainer::ClearAll() {
    m_ElapsedMs = 0;
}
