// Test helper: a short PCM WAV file in memory (16-bit mono), so audio tests need no sound files.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace testsupport {

// A tone of `seconds` length at 440 Hz, 22050 samples per second.
inline std::vector<std::uint8_t> MakeWav(float seconds) {
    const std::uint32_t rate = 22050;
    const auto samples = static_cast<std::uint32_t>(seconds * static_cast<float>(rate));
    const std::uint32_t dataSize = samples * 2;
    std::vector<std::uint8_t> out;
    auto text = [&out](const char* s) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(s[i]));
    };
    auto u32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&out](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    text("RIFF");
    u32(36 + dataSize);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    text("data");
    u32(dataSize);
    for (std::uint32_t i = 0; i < samples; ++i) {
        double value = std::sin(2.0 * 3.14159265358979 * 440.0 * i / rate) * 8000.0;
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(value)));
    }
    return out;
}

inline std::shared_ptr<const engine::AudioClip> MakeClip(const std::string& name, float seconds) {
    return std::make_shared<engine::AudioClip>(name, "wav", MakeWav(seconds));
}

}  // namespace testsupport
