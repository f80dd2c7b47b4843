// SoundManager: music and sound effects asked for by short name.
//
// A request turns the name into a resource path ("Sounds/normal/" or "Sounds/fight/" + name +
// ".mp3"), reads the player's stored music or sound switch at that moment (StorageData: on when 1,
// reached through SoundSettings.h) and publishes a SoundData to the OnPlay subscribers; the scene
// component SoundPlay is the one subscriber and plays it. A request made while the switch is off, or while
// nobody subscribes, is dropped. Turning a switch off stops nothing by itself (the settings screen sends
// PlayStop).
//
// Thread: main thread only. Lifetime: GetInstance() lives for the run. A subscriber must remove
// itself before it goes away.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/SoundData.h"

class SoundManager {
public:
    // A subscriber of OnPlay: receives the request as its sender (the event carries no arguments).
    using PlayHandler = std::function<void(const SoundData& sender)>;

    static SoundManager& GetInstance();

    // OnPlay: adds a subscriber (called in the order added) and returns its token.
    std::uint64_t AddOnPlay(PlayHandler handler);
    void RemoveOnPlay(std::uint64_t token);
    bool HasOnPlay() const { return !m_OnPlay.empty(); }

    // Lobby music and sounds ("main"; "press", "purchase", "reward", "treasure").
    void PlayMusic(const std::string& name);
    void PlaySound(const std::string& name);
    // Battle music and sounds ("map"; "attack", "jump", "die", "devour", "roleup").
    void PlayFightMusic(const std::string& name);
    void PlayFightSound(const std::string& name);
    // Stops the music; no switch is read.
    void PlayStop();
    // Pause and resume the music, under the music switch.
    void PlayPause();
    void PlayResume();

private:
    static bool MusicOn();
    static bool SoundOn();
    void Publish(const SoundData& request);

    std::uint64_t m_NextToken = 1;
    std::vector<std::pair<std::uint64_t, PlayHandler>> m_OnPlay;
};
