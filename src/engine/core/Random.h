// The engine's random source: uniform integers and floats from a seeded generator.
//
// The default source is a seeded 32-bit Mersenne Twister (seeded from the clock at start-up unless
// SetSeed is called). Tests install their own source to get fixed sequences. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

// A stream of uniformly distributed 32-bit values.
class IRandomSource {
public:
    virtual ~IRandomSource() = default;
    virtual std::uint32_t NextU32() = 0;
};

class Random {
public:
    // An integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty
    // (max <= min). Unbiased.
    static int Range(int minInclusive, int maxExclusive);
    // A float in [minInclusive, maxInclusive] (the bounds are swapped when given in reverse).
    static float Range(float minInclusive, float maxInclusive);
    // A float in [0, 1].
    static float Value();

    // Replaces the default generator by a new one with this seed (same seed, same sequence).
    static void SetSeed(std::uint32_t seed);
    // Installs a source (nullptr restores a default generator seeded from the clock).
    static void Install(std::shared_ptr<IRandomSource> source);
};

}  // namespace engine
