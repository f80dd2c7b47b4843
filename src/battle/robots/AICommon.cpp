/*
 * Supplies the robots' random integers and compares integers by kind; a draw asks the replacement
 * function first and reaches the one shared Mersenne Twister only when none is set.
 */
#include "battle/robots/AICommon.h"

#include <memory>
#include <random>

#include "engine/core/Time.h"

namespace {

std::function<std::int32_t(std::int32_t, std::int32_t)>& Override() {
    static std::function<std::int32_t(std::int32_t, std::int32_t)> draw;
    return draw;
}

std::mt19937& Generator() {
    static std::unique_ptr<std::mt19937> generator;
    if (!generator) {
        // Whole seconds are the only seed, so two runs whose first draw falls in the same second
        // get the same sequence.
        const auto seconds = static_cast<std::uint32_t>(engine::Time::RealtimeSinceStartup());
        generator = std::make_unique<std::mt19937>(seconds);
    }
    return *generator;
}

}  // namespace

std::int32_t AICommon::GetRandom(std::int32_t min, std::int32_t max) {
    if (Override()) {
        return Override()(min, max);
    }
    // The distribution needs a lower bound no greater than its upper one, which an empty range
    // would break.
    if (max <= min) {
        return min;
    }
    // Both bounds of the distribution are inclusive: GetRandom(0, 100) draws from 0 to 99.
    std::uniform_int_distribution<std::int32_t> range(min, max - 1);
    return range(Generator());
}

bool AICommon::GetCmp(CmpType type, std::int32_t lv, std::int32_t rv) {
    switch (type) {
        case CmpType::lt:
            return lv < rv;
        case CmpType::le:
            return lv <= rv;
        case CmpType::eq:
            return lv == rv;
        case CmpType::ge:
            return lv >= rv;
        case CmpType::gt:
            return lv > rv;
    }
    return true;
}

void AICommon::SetDrawForTests(std::function<std::int32_t(std::int32_t, std::int32_t)> draw) {
    Override() = std::move(draw);
}
