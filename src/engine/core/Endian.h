// Little-endian loads and stores of the wire's integers, one step each (the compiler turns the
// memcpy into a single move on little-endian machines). Pure functions: safe from any thread.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace engine {

template <class U>
inline void StoreLittle(std::uint8_t* at, U value) {
    if constexpr (std::endian::native != std::endian::little) {
        for (std::size_t i = 0; i < sizeof(U); ++i) {
            at[i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    } else {
        std::memcpy(at, &value, sizeof(U));
    }
}

template <class U>
inline U LoadLittle(const std::uint8_t* at) {
    if constexpr (std::endian::native != std::endian::little) {
        U value = 0;
        for (std::size_t i = 0; i < sizeof(U); ++i) {
            value = static_cast<U>(value | static_cast<U>(at[i]) << (8 * i));
        }
        return value;
    } else {
        U value;
        std::memcpy(&value, at, sizeof(U));
        return value;
    }
}

}  // namespace engine
