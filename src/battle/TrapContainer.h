// The live traps of a battle. Traps age by battle time: every game step advances the container by
// its 50 ms, so traps stop with the battle loop at the time-up.
//
// For now the container holds no traps yet (they come with the traps themselves); it keeps the
// battle-time clock they will age by.
//
// Thread: main thread only. Lifetime: owned by the battle's FightData, created on first access.
#pragma once

#include <cstdint>

class TrapContainer {
public:
    // Advances every live trap by deltaMs of battle time (ms, negative values count as 0).
    void Update(std::int32_t deltaMs);
    // Removes every live trap and resets the clock.
    void ClearAll();

    // Battle time in ms that the container has been advanced by since it was made or cleared.
    std::int64_t ElapsedMs() const { return m_ElapsedMs; }

private:
    std::int64_t m_ElapsedMs = 0;
};
