// FixedPoint: a signed fixed-point number held in 64 bits, in Q31.32 form.
//
// Format: the raw value is the number times 2^32, a two's-complement 64-bit integer. Its upper 32
// bits are the integer part (rounded towards minus infinity), its lower 32 bits the fraction in
// units of 2^-32. The range is [-2^31, 2^31 - 2^-32]; the step is 2^-32 (about 2.3e-10). The raw
// 0x0000'0001'0000'0000 is 1, 0x0000'0000'8000'0000 is 0.5, 0xFFFF'FFFF'0000'0000 is -1.
//
// Plain value type: any thread.
#pragma once

#include <cstdint>

class FixedPoint {
public:
    static constexpr int kFractionBits = 32;
    static constexpr std::int64_t kOne = std::int64_t{1} << kFractionBits;

    constexpr FixedPoint() = default;
    // The number whose raw value is `raw`.
    static constexpr FixedPoint FromRaw(std::int64_t raw) {
        FixedPoint value;
        value.m_RawValue = raw;
        return value;
    }
    // The number nearest `value` towards zero (the fraction below the step is dropped). NaN gives 0;
    // a value beyond the range gives the nearest end of it.
    static FixedPoint FromDouble(double value);

    constexpr std::int64_t RawValue() const { return m_RawValue; }
    // The number as a double (exact up to 53 significant bits, rounded to nearest beyond).
    double ToDouble() const;
    // The hash code: the two 32-bit halves of the raw value combined by exclusive or.
    constexpr std::int32_t GetHashCode() const {
        const auto raw = static_cast<std::uint64_t>(m_RawValue);
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(raw) ^
                                         static_cast<std::uint32_t>(raw >> 32));
    }

    constexpr bool operator==(const FixedPoint&) const = default;

private:
    std::int64_t m_RawValue = 0;
};
