// SoundPlay: the scene component that plays the requests of SoundManager.
//
// When it starts it adds two audio sources to its object, one looping for the background music and
// one for the sound effects, and subscribes to SoundManager's OnPlay:
// - MUSIC: loads the clip (LoadManager, auto-release) and, when it arrives, makes it the music
//   source's clip and plays it, replacing whatever music played; a clip that does not load leaves
//   the music source without clip, silent (a sound that is not found is logged once per path).
// - SOUND: loads the clip the same way and plays it once on the effect source, mixed with the
//   effects still playing; a clip that does not load is not played.
// - STOP, PAUSE, RESUME: stop, pause or resume the music source.
// Only the last music request counts: a clip that arrives after a later MUSIC or STOP request is
// dropped, so music never starts after it was stopped.
//
// Thread: main thread only. Lifetime: owned by its object; it unsubscribes when destroyed, and a
// load that completes after that does nothing.
#pragma once

#include <cstdint>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include "foundation/SoundData.h"

class SoundPlay : public engine::Component {
public:
    SoundPlay() = default;
    SoundPlay(const SoundPlay& other) : engine::Component(other) {}
    ~SoundPlay() override;

    // The two sources (none before Start and after the object is gone).
    engine::AudioSource* BackMusicSource() const { return _backMusicSource.Get(); }
    engine::AudioSource* SoundSource() const { return _SoundSource.Get(); }

    // The OnPlay handler.
    void OnPlay(const SoundData& sender);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Unsubscribe();

    engine::Ref<engine::AudioSource> _backMusicSource;
    engine::Ref<engine::AudioSource> _SoundSource;
    std::uint64_t m_Subscription = 0;
    // Counts music requests (MUSIC and STOP); a clip arriving for an older one is dropped.
    std::uint64_t m_MusicRequest = 0;
};
