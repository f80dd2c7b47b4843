// AudioSource: a component that plays audio clips through the process's audio output.
//
// A source has one clip of its own (Play: from the start, looping when Loop() is set, replacing
// what the source played before) and any number of one-shots (PlayOneShot: the clip once, mixed
// with whatever else sounds). Stop, Pause and UnPause act on everything the source plays.
//
// The same code runs whatever the output (see AudioDevice.h): with a device or the silent driver the
// clip is decoded and mixed; with no output at all the source only keeps its state, so IsPlaying()
// reads true after Play() until Stop() (a one-shot then never counts as playing). A clip that does
// not decode is logged once by the output and the source stays silent: IsPlaying() reads false.
//
// Ownership: clips are shared; a source keeps its clip alive, and a voice keeps its clip alive while
// it sounds. Disabling or destroying the source stops it. Thread: main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Component.h"

namespace engine {

class AudioClip;

class AudioSource : public Component {
public:
    AudioSource() = default;
    // A copy takes clip, loop flag and volume; it plays nothing.
    AudioSource(const AudioSource& other);
    AudioSource& operator=(const AudioSource&) = delete;
    ~AudioSource() override;

    const std::shared_ptr<const AudioClip>& Clip() const { return m_Clip; }
    // Changing the clip stops what the source's own clip voice played.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    bool Loop() const { return m_Loop; }
    void SetLoop(bool loop) { m_Loop = loop; }
    // 0 (mute) to 1 (full); applies at once to what plays.
    float Volume() const { return m_Volume; }
    void SetVolume(float volume);

    // Plays the source's clip from the start (nothing without a clip).
    void Play();
    // Plays clip once at Volume() * volumeScale, mixed with everything else that sounds.
    void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);
    void Stop();
    void Pause();
    void UnPause();

    // Whether the source's own clip is playing (also while paused, as with a device).
    bool IsPlaying() const;
    bool IsPaused() const { return m_Paused; }
    // How many one-shots of this source still sound.
    int PlayingOneShots() const;

protected:
    void OnDisable() override { Stop(); }

private:
    void ForEachVoice(void (*action)(const AudioVoice&));
    void PruneOneShots();

    std::shared_ptr<const AudioClip> m_Clip;
    bool m_Loop = false;
    float m_Volume = 1.0f;
    bool m_Playing = false;  // Play() ran and Stop() has not since
    bool m_Paused = false;
    AudioVoice m_Voice;
    std::vector<AudioVoice> m_OneShots;
};

}  // namespace engine
