/*
 * Drives one battle room from entry to exit. InitGameFight makes the battle state and the robot
 * manager; each Update then takes the key frame that SyncData holds as current, turns its lists
 * into joins, leaves, revives and item changes on the actor table in FightData, steps the actors,
 * and drops the frame. Scene objects arrive later through CreatePlayer's callback, so code here
 * has to cope with an actor that has no object yet. Layers, pools and timer tables are made on
 * first use. LeaveRoom undoes all this in an order that matters, because releasing assets still
 * needs the actors.
 */
#include "battle/FightManager.h"

#include <fmt/format.h>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

#include "battle/SceneData.h"
#include "battle/SyncData.h"
#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/FightEvent.h"
#include "foundation/GlobalData.h"
#include "net/protocol/UdpSprotoType.h"
#include "ui/UIManager.h"

namespace {

constexpr std::int64_t kReviveBit = 0x100;  // a key frame's action: the dead actor revives

// The two times count only when the pool is created; for an existing pool they are ignored.
template <class T>
PoolManager<T>& PoolOf(std::unique_ptr<PoolManager<T>>& pool, float lifeTime, float checkTime) {
    if (!pool) {
        pool = std::make_unique<PoolManager<T>>(lifeTime, checkTime);
    }
    return *pool;
}

// Works on the pointer rather than the accessor, so a pool the battle did not use is not created
// just to be cleared.
template <class T>
void ClearPool(std::unique_ptr<PoolManager<T>>& pool) {
    if (pool) {
        pool->ClearAll();
        pool.reset();
    }
}

// The scene is searched before an object is created, so after LeaveRoom has reset the cache a
// layer still in the scene is taken over and not doubled. The name is therefore the lookup key and
// has to match the scene's object.
engine::GameObject* LayerOf(engine::Ref<engine::GameObject>& cache, const char* name) {
    if (engine::GameObject* layer = cache.Get()) {
        return layer;
    }
    engine::GameObject* layer = engine::GameObject::Find(name);
    if (layer == nullptr) {
        layer = engine::GameObject::Create(name);
    }
    cache = layer;
    return layer;
}

}  // namespace

// The instance is not deleted, so no battle teardown runs during static destruction at exit;
// releasing a battle is the job of LeaveRoom.
FightManager& FightManager::GetInstance() {
    static FightManager* instance = new FightManager();  // lives for the run
    return *instance;
}

// Only the battle state and the robot manager are replaced here. Timers, pools, layer caches and
// the main client flags carry over unless LeaveRoom has run in between.
void FightManager::InitGameFight() {
    if (m_FightInfo) {
        m_FightInfo->ClearAll();
    }
    m_FightInfo = std::make_unique<FightData>(*this);
    m_AIPlayerManager = std::make_unique<AIPlayerManager>(*this);
}

void FightManager::Update(std::int32_t delta) {
    if (IsCD) {
        DuringTime += delta;
        // Time beyond the limit is dropped, not carried over. With a limit of 1500 and steps of 66
        // ms, 22 steps give 1452 and the cooldown goes on; the 23rd gives 1518, which ends it and
        // sets DuringTime to 0.
        if (DuringTime >= static_cast<std::int32_t>(GlobalData::AttackColdTime)) {
            IsCD = false;
            DuringTime = 0;
        }
    }
    TimerOne().Update(delta);
    TimerInterval().Update(delta);

    SyncData& sync = SyncData::Instance();
    // Without a current frame the actors and robots stand still for this step, while the cooldown,
    // the timers and the traps still advance.
    if (sync.CurrentPerFrame) {
        // This reference lasts only until CurrentPerFrame is reset below, so nothing called in
        // between may drop the frame.
        const PerFrame& frame = *sync.CurrentPerFrame;
        if (m_FightInfo) {
            m_FightInfo->AddTrap(frame.TrapList);
        }
        // Joins come before the actor loop, so an actor added here gets its first Update in this
        // same step.
        if (frame.NewPlayers && !frame.NewPlayers->empty()) {
            UpdateEnter(*frame.NewPlayers);
        }
        if (frame.RefreshSource && !frame.RefreshSource->empty()) {
            UpdateSource(frame.RefreshSource.get());
        }
        if (frame.RefreshItemBox) {
            UpdateSkillBox(nullptr);
        }
        // 0 means that the frame names no main client, and the last one named stays.
        if (frame.MainClient != 0) {
            UpdateMainClient(frame.MainClient);
        }
        // Tested after UpdateMainClient, so a client that was just named starts stepping the
        // robots at once.
        if (IsMainClient && m_AIPlayerManager) {
            m_AIPlayerManager->Update(delta);
        }
        if (m_FightInfo) {
            ActorTable& actors = m_FightInfo->ActorEntityDic();
            // The index and the copied shared_ptr let the loop survive a change of the table
            // during an actor's Update: iterators could go stale when the vector grows, and the
            // copy keeps the current actor alive even if it is removed.
            for (std::size_t i = 0; i < actors.Count(); ++i) {  // counted again before every pass
                const std::shared_ptr<EntityActor> actor = actors.Entries()[i].second;
                // The revive bit counts only for a dead actor; other bits may be set beside it, as
                // in 0x104 & 0x100 = 0x100. A revived actor goes straight on to its Update in the
                // same step.
                if (actor->IsDeath) {
                    const UdpSprotoType::PlayerAction* action = frame.FindPlayerAction(actor->Uid());
                    if (action != nullptr && (action->actions() & kReviveBit) != 0) {
                        actor->Reborn(action->rebornindex(), action->chargereborn());
                    }
                }
                actor->Update(delta);
            }
        }
        // Leaves come after the loop, so a leaving actor still gets its update for this frame, and
        // the removal does not shift entries under the loop.
        if (frame.LeavePlayers && !frame.LeavePlayers->empty()) {
            UpdateLeave(*frame.LeavePlayers);
        }
        // Without this, the next step would apply the same joins, traps and revives again.
        sync.CurrentPerFrame.reset();
    }
    // Outside the frame branch, so traps age on steps without a frame too. A trap added from this
    // frame is already advanced by delta here.
    if (m_FightInfo) {
        m_FightInfo->TrapContainer().Update(delta);
    }
}

void FightManager::UpdateEnter(const platform::sproto::RecordList<UdpSprotoType::UserStatus>& list) {
    if (!m_FightInfo) {
        return;
    }
    const std::int64_t own = UserData::GetInstance().Uid();
    for (const auto& status : list) {
        if (!status || status->uid() == own) {
            continue;
        }
        ActorTable& actors = m_FightInfo->ActorEntityDic();
        // Each actor is added before the next entry is read, so this also catches a uid listed
        // twice in one list.
        if (actors.Find(status->uid()) != nullptr) {
            engine::Log::Warning(fmt::format("join of {}, already in the room, ignored", status->uid()));
            continue;
        }
        auto actor = std::make_shared<EntityActor>(status->uid());
        if (status->isrobot()) {
            actor->IsRobot = true;
            actor->InitAI();
            m_FightInfo->AIPlayerQueue().push_back(actor);
        }
        actors.Add(actor);
        actor->Name = status->name();
        actor->NameColor = static_cast<std::int32_t>(status->namecolor());
        actor->SetSkinId(static_cast<std::int32_t>(status->skin()));
        actor->SetBulletId(static_cast<std::int32_t>(status->weapon()));
        actor->SetShadowId(static_cast<std::int32_t>(status->shadow()));
        // Wire values are hundredths: x 1250 and y -340 become (12.5, -3.4). This has to be set
        // before CreatePlayer, which places the object at Pos.
        actor->Pos = {static_cast<float>(status->x()) / 100.0f, static_cast<float>(status->y()) / 100.0f};
        // A field absent from the record leaves the new actor's own value alone instead of setting
        // it to 0.
        if (status->HasHp()) {
            actor->SetCurrentHp(static_cast<std::int32_t>(status->hp()));
        }
        if (status->HasExp()) {
            actor->SetCurrentExp(static_cast<std::int32_t>(status->exp()));
        }
        if (status->HasLevel()) {
            actor->SetLevel(static_cast<std::int32_t>(status->level()));
        }
        // The callback holds the actor weakly, so a pending load does not keep alive an actor that
        // has left. It captures its own copy of status, because the frame with the list may be
        // dropped before the load ends.
        std::weak_ptr<EntityActor> made = actor;
        CreatePlayer(actor, [made, status] {
            const std::shared_ptr<EntityActor> joined = made.lock();
            engine::GameObject* obj = joined ? joined->Obj.Get() : nullptr;
            if (obj == nullptr) {
                return;
            }
            if (status->HasRebornindex()) {
                // Counted from 1; a point the map does not have leaves the actor at x and y.
                if (const auto point = SceneData::GetInstance().RebornPoint(status->rebornindex())) {
                    obj->GetTransform().SetPosition(engine::Vector3{point->x, point->y, 0.0f});
                }
            }
            if (status->HasBuff() && status->buff()) {
                for (const auto& buff : *status->buff()) {
                    if (buff) {
                        joined->GetBuffContainer().AddBuff(static_cast<std::int32_t>(buff->id()),
                                                           buff->expiredtime());
                    }
                }
            }
        });
    }
}

void FightManager::UpdateLeave(const platform::sproto::IntegerList& list) {
    if (!m_FightInfo) {
        return;
    }
    for (std::int64_t uid : list) {
        if (m_FightInfo->ActorEntityDic().Find(uid) != nullptr) {
            UpdateLeaveRoom(uid);
        }
    }
}

void FightManager::UpdateLeaveRoom(std::int64_t uid) {
    if (!m_FightInfo) {
        return;
    }
    // The actor leaves the table first; this local pointer keeps it alive for the queue search and
    // for Clear below.
    std::shared_ptr<EntityActor> actor = m_FightInfo->ActorEntityDic().Remove(uid);
    if (!actor) {
        return;
    }
    UIManager::GetInstance().RemoveActorInfoPanel(uid);
    if (actor->IsRobot) {
        auto& queue = m_FightInfo->AIPlayerQueue();
        // Rotate until the robot is taken, so the queue goes on with the one that followed it.
        for (std::size_t turns = queue.size(); turns > 0; --turns) {
            std::shared_ptr<EntityActor> front = std::move(queue.front());
            queue.pop_front();
            if (front == actor) {
                break;
            }
            queue.push_back(std::move(front));
        }
    }
    actor->Clear();
    // Runs last, when the table no longer holds the player who left. A leaving robot does not
    // trigger a refill.
    if (!actor->IsRobot && IsMainClient && m_AIPlayerManager) {
        m_AIPlayerManager->GenerateAIPlayer();  // a player left: fill the room up again
    }
}

void FightManager::GameOver() {
    if (!m_FightInfo) {
        return;
    }
    // Unlike the loop in Update, this one holds iterators into the table, so EntityActor::GameOver
    // must not add or remove actors.
    for (const auto& entry : m_FightInfo->ActorEntityDic().Entries()) {
        entry.second->GameOver();
    }
}

void FightManager::UpdateReborn(std::int64_t uid, std::int64_t index) {
    EntityActor* actor = m_FightInfo ? m_FightInfo->ActorEntityDic().Find(uid) : nullptr;
    if (actor == nullptr) {
        return;
    }
    const std::vector<engine::Vector2>& points = SceneData::GetInstance().RebornPoints;
    // The index counts from 0 here, while the rebornindex in UpdateEnter counts from 1. With 8
    // points, 0 to 7 are valid. The test is done on signed values, since a negative index cast to
    // size_t would become a huge one.
    const bool known = index >= 0 && index < static_cast<std::int64_t>(points.size());
    if (!known) {
        engine::Log::Warning(fmt::format(
            "revive of {} at reborn point {}, which the map lacks: revived in place", uid, index));
    }
    actor->IsDeath = false;
    if (engine::GameObject* object = actor->Obj.Get()) {
        object->SetActive(true);
        if (known) {
            const engine::Vector2 point = points[static_cast<std::size_t>(index)];
            object->GetTransform().SetPosition({point.x, point.y, 0.0f});
        }
    }
    actor->Reset();
    if (actor->IsUser) {
        EventsDispatcher::TriggerEvent(FightEvent::Revive, uid);
        UIManager::GetInstance().HideUI(UIType::fightresult);
    }
    UIManager& ui = UIManager::GetInstance();
    // The panel may be missing from the map, or its object may be gone; either way the revive
    // itself is already complete.
    if (const auto panel = ui.ActorInfoUI().find(uid); panel != ui.ActorInfoUI().end()) {
        if (engine::GameObject* shown = panel->second.Get()) {
            shown->SetActive(true);
        }
    }
}

void FightManager::ShowPlayers() {
    if (!m_FightInfo) {
        return;
    }
    for (const auto& entry : m_FightInfo->ActorEntityDic().Entries()) {
        engine::GameObject* object = entry.second->Obj.Get();
        // Actors whose object has not arrived are passed over, and the dead stay as they are.
        if (object != nullptr && entry.second->CurrentHp() > 0) {
            object->SetActive(true);
        }
    }
}

void FightManager::UpdateMainClient(std::int64_t uid) {
    MainClient = uid;
    IsMainClient = uid == UserData::GetInstance().Uid();
    // Runs each time a frame names this client, even if it was the main client already, so
    // GenerateAIPlayer has to stand repeated calls.
    if (IsMainClient && m_AIPlayerManager) {
        m_AIPlayerManager->GenerateAIPlayer();
    }
}

void FightManager::LeaveRoom() {
    // The member is tested directly, as the accessor would create a table only to clear it. The
    // table is emptied but kept, because references to it stay valid for the run.
    if (m_TimerOne) {
        m_TimerOne->Clear();
    }
    if (m_TimerInterval) {
        m_TimerInterval->Clear();
    }
    IsCD = false;
    GameStart = false;
    DuringTime = 0;
    IsMainClient = false;
    MainClient = 0;
    for (auto* layer : {&m_ResLayer, &m_PropLayer, &m_SkillItemLayer, &m_BombLayer, &m_EffectLayer,
                        &m_TrapLayer, &m_BoxLayer}) {
        layer->Reset();
    }
    m_DropPosList.clear();
    // Callbacks still waiting for a box are dropped without being run.
    m_BoxLoading.clear();

    UIManager& ui = UIManager::GetInstance();
    ui.HideUI(UIType::notification);
    ui.RemoveAllActorInfoPanel();
    ui.HideUI(UIType::fastfightui);
    ui.HideUI(GameType == ::GameType::TimeMode ? UIType::timeresult : UIType::fightresult);

    SceneData::GetInstance().ClearAll();
    SyncData& sync = SyncData::Instance();
    // Frames left in the queue would otherwise be played into the next room.
    sync.FrameQueue().clear();
    sync.CurrentPerFrame.reset();

    // Has to come before the state's ClearAll, which drops the actor table: UnLoadActor needs each
    // actor to know which weapon and skin assets to give back.
    if (m_FightInfo) {
        for (const auto& entry : m_FightInfo->ActorEntityDic().Entries()) {
            UnLoadActor(*entry.second);
        }
    }
    UnLoadFightRes();
    if (m_FightInfo) {
        m_FightInfo->ClearAll();
        m_FightInfo.reset();
    }
    m_AIPlayerManager.reset();
    // The pools go after the battle state. Their accessors create a pool on demand, so anything
    // that used one during ClearAll would bring back a pool cleared earlier.
    ClearPool(m_BulletPool);
    ClearPool(m_EffectPool);
    ClearPool(m_ItemPool);
    ClearPool(m_SkillPool);
    // Last, so that the assets whose references were given back above count as unused.
    engine::AssetBundle::UnloadUnusedAssets();
}

PoolManager<std::int32_t>& FightManager::BulletPool() {
    return PoolOf(m_BulletPool, 60.0f, 1.0f);
}

PoolManager<std::string>& FightManager::EffectPool() {
    return PoolOf(m_EffectPool, 60.0f, 1.0f);
}

PoolManager<std::int32_t>& FightManager::ItemPool() {
    return PoolOf(m_ItemPool, 60.0f, 1.0f);
}

PoolManager<std::string>& FightManager::SkillPool() {
    return PoolOf(m_SkillPool, 60.0f, 5.0f);
}

engine::GameObject* FightManager::GetResLayer() {
    return LayerOf(m_ResLayer, "ResLayer");
}

engine::GameObject* FightManager::GetPropLayer() {
    return LayerOf(m_PropLayer, "PropLayer");
}

engine::GameObject* FightManager::GetSkillItemLayer() {
    return LayerOf(m_SkillItemLayer, "SkillItemLayer");
}

engine::GameObject* FightManager::GetBombLayer() {
    return LayerOf(m_BombLayer, "BombLayer");
}

engine::GameObject* FightManager::GetEffectLayer() {
    return LayerOf(m_EffectLayer, "EffectLayer");
}

engine::GameObject* FightManager::GetTrapLayer() {
    return LayerOf(m_TrapLayer, "TrapLayer");
}

engine::GameObject* FightManager::GetBoxLayer() {
    return LayerOf(m_BoxLayer, "BoxLayer");
}

TimerOne& FightManager::TimerOne() {
    if (!m_TimerOne) {
        // The leading :: is needed because inside the class the name TimerOne means this method,
        // not the type.
        m_TimerOne = std::make_unique<::TimerOne>();
    }
    return *m_TimerOne;
}

TimerInterval& FightManager::TimerInterval() {
    if (!m_TimerInterval) {
        m_TimerInterval = std::make_unique<::TimerInterval>();
    }
    return *m_TimerInterval;
}

engine::GameObject* FightManager::GetDeathLayer() {
    return FindDeathLayer();  // the pools' parking object, kept by the pool manager
}
