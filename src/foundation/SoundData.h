// SoundData: one sound request, published by SoundManager to its subscribers (SoundPlay).
//
// Plain value; main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

class SoundData {
public:
    enum class PlayType : std::int32_t { MUSIC = 1, SOUND = 2, STOP = 3, PAUSE = 4, RESUME = 5 };

    SoundData() = default;
    SoundData(PlayType type, std::string path) : m_Type(type), m_Path(std::move(path)) {}

    PlayType Type() const { return m_Type; }
    void SetType(PlayType type) { m_Type = type; }
    // The clip's resource path ("Sounds/normal/main.mp3"); empty for STOP, PAUSE and RESUME.
    const std::string& Path() const { return m_Path; }
    void SetPath(std::string path) { m_Path = std::move(path); }

private:
    PlayType m_Type = PlayType::MUSIC;
    std::string m_Path;
};
