// What SoundManager uses of the stored settings: the player's music and sound switches, read at each
// request.
//
// The game data installs its implementation at start-up (data/DataServices.h,
// InstallDataServices(): the switches of StorageData). While nothing is installed the fallback
// answers with both switches on (the stored defaults) and logs its first call once.
//
// Thread: main thread only. Lifetime: see ServiceSlot.h.
#pragma once

#include "foundation/ServiceSlot.h"

class ISoundSettings {
public:
    virtual ~ISoundSettings() = default;

    // The stored "play_music" / "play_sound" switch is on (1).
    virtual bool MusicOn() const = 0;
    virtual bool SoundOn() const = 0;

    // The answer while nothing is installed (see above).
    static ISoundSettings& Fallback();
};

using SoundSettings = ServiceSlot<ISoundSettings>;
