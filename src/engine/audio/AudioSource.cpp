/*
 * Keeps one voice for the source's own clip and a list of voices for its one-shots, and hands
 * volume, pause and stop on to AudioDevice. m_Playing and m_Paused hold what was asked of the
 * source, while the voices tell what really sounds, so IsPlaying has to combine the two. Stop
 * resets both kinds of voice and both flags together.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

namespace engine {

AudioSource::AudioSource(const AudioSource& other)
    : Component(other), m_Clip(other.m_Clip), m_Loop(other.m_Loop), m_Volume(other.m_Volume) {}

AudioSource::~AudioSource() {
    Stop();
}

// Setting the same clip again lets it play on; one-shots are left alone in either case.
void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    if (clip != m_Clip) {
        AudioDevice::Stop(m_Voice);
        m_Voice = {};
        m_Playing = false;
    }
    m_Clip = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    AudioDevice::SetVolume(m_Voice, m_Volume);
}

void AudioSource::Play() {
    AudioDevice::Stop(m_Voice);
    m_Voice = {};
    m_Paused = false;
    m_Playing = m_Clip != nullptr;
    if (m_Clip != nullptr) {
        m_Voice = AudioDevice::Start(m_Clip, m_Loop ? -1 : 0, m_Volume);
        // With the output off a missing voice is expected, so m_Playing stays true and IsPlaying
        // can report the kept state.
        if (!m_Voice.Valid() && AudioDevice::Output() != AudioOutput::Off) {
            m_Playing = false;  // the clip does not decode, or no voice is free
        }
    }
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    PruneOneShots();
    // The scale is clamped before the product: volume 0.5 with scale 2 starts the voice at 0.5,
    // not 1.
    AudioVoice voice = AudioDevice::Start(clip, 0, m_Volume * std::clamp(volumeScale, 0.0f, 1.0f));
    if (voice.Valid()) {
        // A one-shot begun during a pause waits with the others until UnPause.
        if (m_Paused) {
            AudioDevice::Pause(voice);
        }
        m_OneShots.push_back(voice);
    }
}

void AudioSource::ForEachVoice(void (*action)(const AudioVoice&)) {
    action(m_Voice);
    for (const AudioVoice& voice : m_OneShots) {
        action(voice);
    }
}

void AudioSource::Stop() {
    // Must come before the handles are dropped, or the voices would sound on with nothing left to
    // reach them.
    ForEachVoice(&AudioDevice::Stop);
    m_Voice = {};
    m_OneShots.clear();
    m_Playing = false;
    m_Paused = false;
}

void AudioSource::Pause() {
    ForEachVoice(&AudioDevice::Pause);
    m_Paused = true;
}

void AudioSource::UnPause() {
    ForEachVoice(&AudioDevice::Resume);
    m_Paused = false;
}

bool AudioSource::IsPlaying() const {
    if (!m_Playing) {
        return false;
    }
    // Without a voice the source only keeps state (no output was open when it started).
    return m_Voice.Valid() ? AudioDevice::IsPlaying(m_Voice) : AudioDevice::Output() == AudioOutput::Off;
}

int AudioSource::PlayingOneShots() const {
    return static_cast<int>(std::count_if(m_OneShots.begin(), m_OneShots.end(), [](const AudioVoice& voice) {
        return AudioDevice::IsPlaying(voice);
    }));
}

void AudioSource::PruneOneShots() {
    std::erase_if(m_OneShots, [](const AudioVoice& voice) { return !AudioDevice::IsPlaying(voice); });
}

}  // namespace engine
