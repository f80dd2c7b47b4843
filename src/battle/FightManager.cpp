#include "battle/FightManager.h"

#include "battle/SyncData.h"
#include "data/UserData.h"
#include "foundation/GlobalData.h"

namespace {

template <class T>
PoolManager<T>& PoolOf(std::unique_ptr<PoolManager<T>>& pool, float lifeTime, float checkTime) {
    if (!pool) {
        pool = std::make_unique<PoolManager<T>>(lifeTime, checkTime);
    }
    return *pool;
}

template <class T>
void ClearPool(std::unique_ptr<PoolManager<T>>& pool) {
    if (pool) {
        pool->ClearAll();
        pool.reset();
    }
}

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

FightManager& FightManager::GetInstance() {
    static FightManager* instance = new FightManager();  // lives for the run
    return *instance;
}

void FightManager::InitGameFight() {
    if (m_FightInfo) {
        m_FightInfo->ClearAll();
    }
    m_FightInfo = std::make_unique<FightData>(*this);
}

void FightManager::Update(std::int32_t delta) {
    if (IsCD) {
        DuringTime += delta;
        if (DuringTime >= static_cast<std::int32_t>(GlobalData::AttackColdTime)) {
            IsCD = false;
            DuringTime = 0;
        }
    }
    TimerOne().Update(delta);
    TimerInterval().Update(delta);

    SyncData& sync = SyncData::Instance();
    if (sync.CurrentPerFrame) {
        const PerFrame& frame = *sync.CurrentPerFrame;
        // Here, in this order, as the battle grows: the frame's traps, its joining actors, the map
        // resources it refreshes and its item-box refresh.
        if (frame.MainClient != 0) {
            UpdateMainClient(frame.MainClient);
        }
        // Then the robots' step on the main client, each actor's revival and per-step update (the
        // actor table counted again before every pass), and the frame's leaving actors.
        sync.CurrentPerFrame.reset();
    }
    if (m_FightInfo) {
        m_FightInfo->TrapContainer().Update(delta);
    }
}

void FightManager::UpdateMainClient(std::int64_t uid) {
    MainClient = uid;
    IsMainClient = uid == UserData::GetInstance().Uid();
    // The main client fills the room with robots here once the robot manager exists.
}

void FightManager::LeaveRoom() {
    GameStart = false;
    if (m_TimerOne) {
        m_TimerOne->Clear();
    }
    if (m_TimerInterval) {
        m_TimerInterval->Clear();
    }
    MainClient = 0;
    IsMainClient = false;
    SyncData& sync = SyncData::Instance();
    sync.FrameQueue().clear();
    sync.CurrentPerFrame.reset();
    if (m_FightInfo) {
        m_FightInfo->ClearAll();
        m_FightInfo.reset();
    }
    ClearPool(m_BulletPool);
    ClearPool(m_EffectPool);
    ClearPool(m_ItemPool);
    ClearPool(m_SkillPool);
    for (auto* layer : {&m_ResLayer, &m_PropLayer, &m_SkillItemLayer, &m_BombLayer, &m_EffectLayer,
                        &m_TrapLayer, &m_BoxLayer}) {
        layer->Reset();
    }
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
