#include "battle/SyncData.h"

SyncData& SyncData::Instance() {
    static SyncData* instance = new SyncData();  // lives for the run
    return *instance;
}

std::deque<PerFrame>& SyncData::FrameQueue() {
    return m_FrameQueue;
}
