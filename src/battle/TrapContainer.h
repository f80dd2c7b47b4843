// The live traps of a battle. Traps age by battle time: every game step advances the container by
// its 50 ms, so traps stop with the battle loop at the time-up. A trap is spent when its age reaches
// its life or its touches reach its row's limit; spent traps are removed after the pass, each once.
//
// Thread: main thread only. Lifetime: owned by the battle's FightData, created on first access;
// not used after ClearAll.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

#include "battle/TrapEntity.h"

class TrapContainer {
public:
    using Entry = std::pair<std::int32_t, std::shared_ptr<TrapEntity>>;

    // Makes and shows trap id of row staticid at position (world units), aged expiredtime x 10 ms
    // (0 from the key frames). A row that does not exist is logged and no trap is made. An id that
    // is already present replaces the old trap (its object goes back to the pool, logged).
    void AddTrap(std::int32_t staticid, std::int32_t id, engine::Vector2 position, std::int32_t expiredtime);
    // Advances every live trap by deltaMs of battle time (ms, negative values count as 0).
    void Update(std::int32_t deltaMs);
    // The trap's object, when it still exists, back to the skill pool; the entry removed. An unknown
    // id is ignored.
    void Remove(std::int32_t id);
    // Removes every live trap and resets the clock.
    void ClearAll();

    // The live traps in the order they came.
    const std::vector<Entry>& TrapDic() const { return m_TrapDic; }
    TrapEntity* Find(std::int32_t id) const;
    std::size_t Count() const { return m_TrapDic.size(); }

    // Battle time in ms that the container has been advanced by since it was made or cleared.
    std::int64_t ElapsedMs() const { return m_ElapsedMs; }

private:
    std::vector<Entry> m_TrapDic;
    std::vector<std::int32_t> m_RemoveList;
    std::int64_t m_ElapsedMs = 0;
};
