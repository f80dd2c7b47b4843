// The buffs of one actor, by buff id, in the order they were added.
//
// For now the container holds what the actor's per-step update reads of its buffs: which ids are
// active, and the summed amount of each property kind over the active buffs (from the buff table's
// Property pairs). The buffs' ages, effects, infection and their expiry come with the buffs
// themselves; until then a buff stays until ClearAll.
//
// Thread: main thread only. Lifetime: owned by its actor (EntityActor::GetBuffContainer).
#pragma once

#include <cstdint>
#include <vector>

#include "data/PropertyData.h"

class BuffContainer {
public:
    // Adds buff id (a buff table row) that expires at expiredtime (server ms, 0: the table's time).
    // A second buff of the same id replaces the first. An id without a table row is logged and
    // skipped.
    void AddBuff(std::int32_t id, std::int64_t expiredtime);
    // Adds buff id with the given properties, whatever the table says (robots' and tests' buffs).
    void AddBuff(std::int32_t id, std::vector<PropertyData> properties);
    // Takes off every buff whose table row marks it a debuff (Positive 0); buffs stay.
    void RemoveDebuff();
    // Advances the buffs by delta ms of battle time.
    void Update(std::int32_t delta);
    void ClearAll() { m_Buffs.clear(); }

    bool HasBuff(std::int32_t id) const;
    // Whether an active buff has a property of that kind.
    bool HasProperty(std::int32_t type) const;
    // The sum of the amounts of that property kind over the active buffs (0 when none has it).
    std::int32_t GetBuffValueByProperty(std::int32_t type) const;
    std::size_t Count() const { return m_Buffs.size(); }

private:
    struct Buff {
        std::int32_t id = 0;
        std::vector<PropertyData> properties;
    };
    std::vector<Buff> m_Buffs;
};
