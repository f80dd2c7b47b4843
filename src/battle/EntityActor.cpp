#include "battle/EntityActor.h"

#include "battle/SyncData.h"
#include "net/protocol/UdpSprotoType.h"

void EntityActor::Update(std::int32_t /*delta*/) {
    SyncData& sync = SyncData::Instance();
    if (sync.GameFrame != 0) {
        return;  // the key frame's actions are applied once, in the step that took it
    }
    if (const UdpSprotoType::PlayerAction* action = sync.GetSyncFrameByUid(m_Uid)) {
        Dir = action->dir() / 100;
    }
}

void EntityActor::GameOver() {
    Dir = 0;
}

void EntityActor::Clear() {
    m_Cleared = true;
}
