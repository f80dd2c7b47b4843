/*
 * Draws uniform integers and floats from one shared, replaceable source of 32-bit values. Both
 * Range overloads and Value draw through Below, which turns a raw value into an even choice. Until
 * SetSeed or Install is called, the source is a Mersenne Twister seeded from the clock on first
 * use.
 */
#include "engine/core/Random.h"

#include <random>

#include "engine/core/Clock.h"

namespace engine {
namespace {

class TwisterSource final : public IRandomSource {
public:
    explicit TwisterSource(std::uint32_t seed) : m_Engine(seed) {}
    std::uint32_t NextU32() override { return static_cast<std::uint32_t>(m_Engine()); }

private:
    std::mt19937 m_Engine;
};

std::shared_ptr<IRandomSource>& Source() {
    static std::shared_ptr<IRandomSource> source =
        std::make_shared<TwisterSource>(static_cast<std::uint32_t>(Clock::UtcMs()));
    return source;
}

// A value in [0, span) without modulo bias.
std::uint32_t Below(std::uint32_t span) {
    // span must not be 0. For span 10 the limit is 4294967290, a multiple of 10; the few values
    // from there up are redrawn, so each remainder is equally likely.
    const std::uint32_t limit = UINT32_MAX - UINT32_MAX % span;
    std::uint32_t v;
    do {
        v = Source()->NextU32();
    } while (v >= limit);
    return v % span;
}

}  // namespace

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty or reversed range returns the minimum without using up a draw.
    if (maxExclusive <= minInclusive)
        return minInclusive;
    // Subtracts in 64 bits because the width can exceed int: INT_MIN to INT_MAX spans 4294967295,
    // which still fits the unsigned type.
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + Below(span));
}

float Random::Value() {
    // 24 bits give every float in [0, 1] on a 2^-24 grid, both ends included.
    const std::uint32_t v = Below((1u << 24) + 1);
    return static_cast<float>(v) / static_cast<float>(1u << 24);
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive < minInclusive)
        std::swap(minInclusive, maxInclusive);
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

void Random::SetSeed(std::uint32_t seed) {
    // Replaces an installed source too; the same seed then repeats the same sequence.
    Source() = std::make_shared<TwisterSource>(seed);
}

void Random::Install(std::shared_ptr<IRandomSource> source) {
    // Null goes back to a newly clock-seeded twister, so the source is not left empty.
    Source() = source ? std::move(source)
                      : std::make_shared<TwisterSource>(static_cast<std::uint32_t>(Clock::UtcMs()));
}

}  // namespace engine
