#include "battle/EntityActor.h"

#include "engine/core/Object.h"

#include "battle/SyncData.h"
#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/FightEvent.h"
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

void EntityActor::Reborn(std::int64_t /*rebornindex*/, bool paid) {
    IsDeath = false;
    if (paid) {
        Dir = 0;
    }
    if (m_Uid == UserData::GetInstance().Uid()) {
        EventsDispatcher::TriggerEvent(FightEvent::Revive, m_Uid);
    }
}

void EntityActor::GameOver() {
    Dir = 0;
}

void EntityActor::Clear() {
    m_Cleared = true;
    if (engine::GameObject* obj = Obj.Get()) {
        engine::Object::Destroy(obj);
    }
    Obj.Reset();
}
