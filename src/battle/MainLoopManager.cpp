/*
 * Turns each rendered frame of a battle into input messages, game steps and bullet movement, in
 * that order. Input is only sent to the server from here; the game steps advance through the key
 * frames queued in SyncData, whose GameFrame and queue decide how many steps run. A separate
 * repeating timer measures the network delay until Destroy removes it.
 */
#include "battle/MainLoopManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"

#include "battle/FightManager.h"
#include "battle/SyncData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/GlobalManager.h"
#include "foundation/NormalEvent.h"
#include "net/FightRequest.h"

MainLoopManager::MainLoopManager() : m_FightManager(&FightManager::GetInstance()) {
    SyncData::Instance().Init();
    // The timer's callback holds a bare this, so the timer must be removed before the object dies;
    // the destructor sees to that through Destroy.
    m_TimeId = GlobalManager::TimerInterval().Add(0.0f, 2.0f, [this] { OnNetDelayTimer(); });
}

MainLoopManager::~MainLoopManager() {
    Destroy();
}

void MainLoopManager::Update() {
    if (m_Destroyed) {
        return;
    }
    // The old value is kept before the new sample is read, since SendInput reports a direction
    // only when the two differ.
    LastDir = Dir;
    Dir = engine::Input::GetAxisRaw("Horizontal");
    SendInput();

    UpdateKeyFrames();

    if (FightData* fight = m_FightManager->FightInfo()) {
        fight->BulletContainer().Update(static_cast<std::int32_t>(engine::Time::DeltaTime() * 1000.0f));
    }
}

void MainLoopManager::SendInput() {
    const bool jump = engine::Input::GetButtonDown(SkillTypeName(SkillType::Jump));
    const bool attack = engine::Input::GetButtonDown(SkillTypeName(SkillType::Attack));
    const bool skill = engine::Input::GetButtonDown(SkillTypeName(SkillType::Skill));
    FightData* fight = m_FightManager->FightInfo();
    const std::shared_ptr<EntityActor> user = fight ? fight->UserEntity : nullptr;
    const engine::GameObject* obj = user ? user->Obj.Get() : nullptr;
    if (obj == nullptr) {
        return;  // no own actor in the scene: nothing is sent
    }
    const engine::Vector3 at = obj->GetTransform().Position();
    const engine::Vector2 pos{at.x, at.y};
    if (Dir != LastDir && obj->ActiveInHierarchy()) {
        // The two comparisons reduce the axis to its sign: 0.4 gives 1, -0.4 gives -1 and 0 gives
        // 0, which reports the stop.
        FightRequest::SendNewDir((Dir > 0.0f) - (Dir < 0.0f), pos, user->IsGround);
    }
    if (jump && user->CanJump()) {
        FightRequest::SendNewJump(pos);
    }
    if (attack) {
        FightRequest::SendNewAttack(pos, user->IsGround);
    }
    if (skill) {
        FightRequest::UseSkillRequest(pos);
    }
}

void MainLoopManager::UpdateKeyFrames() {
    SyncData& sync = SyncData::Instance();
    int taken = 0;
    while (sync.HasNewestKeyFrame()) {
        if (sync.FinishGameFrame()) {
            if (sync.FrameQueue().empty()) {
                break;  // nothing from the server to apply: wait for it instead of stepping ahead
            }
            // The reset comes before the limit test so that the next rendered frame finds an
            // unfinished step. With 60 key frames queued, 49 are taken now; the next frame runs
            // one keyless step and then the other 11.
            sync.GameFrame = 0;
            if (taken == kMaxKeyFramesPerFrame) {
                break;  // the next rendered frame starts with a keyless step
            }
            ++taken;
            sync.NextKeyFrame();
        }
        m_FightManager->Update(SyncData::GamePerFrameTime);
        ++sync.GameFrame;
    }
}

void MainLoopManager::Destroy() {
    if (m_Destroyed) {
        return;
    }
    // The flag makes the destructor's call harmless after an explicit Destroy.
    m_Destroyed = true;
    GlobalManager::TimerInterval().Remove(m_TimeId);
}

void MainLoopManager::OnNetDelayTimer() {
    // The answer may come after the driver is gone: it only raises the event.
    GlobalManager::GetNetDelay(
        [](std::int32_t delay) { EventsDispatcher::TriggerEvent(NormalEvent::PingSet, delay); });
}
