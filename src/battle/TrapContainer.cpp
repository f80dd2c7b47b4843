/*
 * Keeps the live traps of a battle, from their configuration row to their removal. AddTrap builds
 * the record, stores it and asks it to show itself; Update ages the records and retires the spent
 * ones. Replacement, expiry and clearing all end in Remove, the one place that marks a trap as
 * removed and returns its object to the pool.
 */
#include "battle/TrapContainer.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Log.h"

#include "battle/FightManager.h"
#include "data/GameConfigManager.h"
#include "data/TrapData.h"

void TrapContainer::AddTrap(std::int32_t staticid, std::int32_t id, engine::Vector2 position,
                            std::int32_t expiredtime) {
    const TrapData* row = GameConfigManager::GetInstance().GetTrapDataByID(staticid);
    if (row == nullptr) {
        engine::Log::Warning(fmt::format("trap {}: row {} does not exist, trap not made", id, staticid));
        return;
    }
    if (Find(id) != nullptr) {
        engine::Log::Warning(fmt::format("trap {} came again: the new one replaces the old one", id));
        Remove(id);
    }
    std::shared_ptr<TrapEntity> trap = staticid == BlackHoleTrap::kStaticId
                                           ? std::make_shared<BlackHoleTrap>()
                                           : std::make_shared<TrapEntity>();
    trap->Id = id;
    trap->StaticId = staticid;
    trap->Pos = position;
    trap->Times = 0;
    // The starting age comes in units of 10 ms: 5 means 50 ms already lived. The row's Time is
    // scaled by 1000, so 3 gives a life of 3000 ms.
    trap->ALiveTime = static_cast<float>(expiredtime) * 10.0f;
    trap->LifeTime = static_cast<float>(row->Time()) * 1000.0f;
    trap->TotalTimes = row->Once();
    trap->Damage = row->Damage();
    trap->BuffId = row->Buffid();
    trap->Effect = row->Effect();
    m_TrapDic.emplace_back(id, trap);
    trap->CreateObject();
}

void TrapContainer::Update(std::int32_t deltaMs) {
    if (deltaMs < 0) {
        deltaMs = 0;
    }
    m_ElapsedMs += deltaMs;
    for (std::size_t i = 0; i < m_TrapDic.size(); ++i) {
        TrapEntity& trap = *m_TrapDic[i].second;
        trap.ALiveTime += static_cast<float>(deltaMs);
        const bool old = trap.ALiveTime >= trap.LifeTime;
        const bool used = trap.TotalTimes != 0 && trap.Times >= trap.TotalTimes;
        if (old || used) {
            // Only collected here, since Remove erases from the vector this loop is walking.
            m_RemoveList.push_back(trap.Id);
        }
    }
    for (std::int32_t id : m_RemoveList) {
        Remove(id);
    }
    m_RemoveList.clear();
}

void TrapContainer::Remove(std::int32_t id) {
    const auto found = std::find_if(m_TrapDic.begin(), m_TrapDic.end(),
                                    [id](const Entry& entry) { return entry.first == id; });
    if (found == m_TrapDic.end()) {
        return;
    }
    // This copy keeps the record alive after the erase, which may drop its last other owner.
    const std::shared_ptr<TrapEntity> trap = found->second;
    m_TrapDic.erase(found);
    // Marked before the object is returned, so late contacts and late loads see that the trap is
    // gone.
    trap->Removed = true;
    if (engine::GameObject* object = trap->Obj.Get()) {
        FightManager::GetInstance().SkillPool().SetObjectDead(object->Name(), object);
    }
    trap->Obj.Reset();
}

TrapEntity* TrapContainer::Find(std::int32_t id) const {
    for (const auto& [key, trap] : m_TrapDic) {
        if (key == id) {
            return trap.get();
        }
    }
    return nullptr;
}

void TrapContainer::ClearAll() {
    // Taking entries from the back avoids shifting the remaining ones.
    while (!m_TrapDic.empty()) {
        Remove(m_TrapDic.back().first);
    }
    m_RemoveList.clear();
    m_ElapsedMs = 0;
}
