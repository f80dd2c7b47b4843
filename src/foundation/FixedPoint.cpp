#include "foundation/FixedPoint.h"

#include <cmath>
#include <limits>

FixedPoint FixedPoint::FromDouble(double value) {
    if (std::isnan(value))
        return FromRaw(0);
    const double raw = std::trunc(value * static_cast<double>(kOne));
    // 2^63 is the first double past the largest raw value; -2^63 is the smallest raw value itself.
    constexpr double kLimit = 9223372036854775808.0;
    if (raw >= kLimit)
        return FromRaw(std::numeric_limits<std::int64_t>::max());
    if (raw <= -kLimit)
        return FromRaw(std::numeric_limits<std::int64_t>::min());
    return FromRaw(static_cast<std::int64_t>(raw));
}

double FixedPoint::ToDouble() const {
    return static_cast<double>(m_RawValue) / static_cast<double>(kOne);
}
