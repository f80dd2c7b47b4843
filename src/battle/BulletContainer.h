// The live bullets of a battle. Bullets age by real time: the battle driver advances the container
// once per rendered frame with that frame's duration, whatever the number of game steps in it.
//
// For now the container holds no bullets yet (they come with the bullets themselves); it keeps the
// real-time clock they will age by.
//
// Thread: main thread only. Lifetime: owned by the battle's FightData, created on first access.
#pragma once

#include <cstdint>

class BulletContainer {
public:
    // Advances every live bullet by deltaMs of real time (ms, negative values count as 0).
    void Update(std::int32_t deltaMs);
    // Drops every live bullet and resets the clock.
    void ClearAll();

    // Real time in ms that the container has been advanced by since it was made or cleared.
    std::int64_t ElapsedMs() const { return m_ElapsedMs; }

private:
    std::int64_t m_ElapsedMs = 0;
};
