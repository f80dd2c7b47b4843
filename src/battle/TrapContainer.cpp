#include "battle/TrapContainer.h"

void TrapContainer::Update(std::int32_t deltaMs) {
    if (deltaMs > 0) {
        m_ElapsedMs += deltaMs;
    }
}

void TrapContainer::ClearAll() {
    m_ElapsedMs = 0;
}
