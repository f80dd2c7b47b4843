// The process's audio output: SDL_mixer over a real device, over SDL's "dummy" driver (silent), or
// nothing at all.
//
// Modes:
// - Device: opens the default output device. When it does not open (no sound card, no server), the
//   failure is logged once as a warning and the output falls back to Silent.
// - Silent: the headless run and the tests. Clips are still decoded and mixed, in real time, on
//   SDL's dummy driver, which plays to nowhere; so a clip that does not decode is logged exactly as
//   with a device, and voices start, overlap, loop and end as they would. When even the dummy
//   driver does not open, the output is Off.
// - Off (never asked for, only fallen into, or before Open): nothing is decoded or mixed; sources
//   keep their state (clip, playing, paused) so game code sees no difference.
//
// Voices: one playing clip each, on a mixer channel. A voice holds its clip alive while it may still
// sound; decoded clips are cached per clip object and freed once the clip is gone and no voice uses
// it. Decoding errors are logged once per clip, never fatal.
//
// Thread: main thread only (SDL's own audio thread mixes behind SDL's lock). Lifetime: a process-wide
// state; Open and Close may be repeated (tests). Close stops every voice.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class AudioClip;

enum class AudioMode { Device, Silent };
enum class AudioOutput { Off, Silent, Device };

// A handle to a started voice: the channel it plays on and the token of that start, so a handle to
// a voice that ended and whose channel was reused reads as not playing.
struct AudioVoice {
    int channel = -1;
    std::uint64_t token = 0;
    bool Valid() const { return channel >= 0; }
};

class AudioDevice {
public:
    // Opens the output in the given mode (closing an open one first). Returns the output reached.
    static AudioOutput Open(AudioMode mode);
    // Stops every voice, frees the decoded clips and closes the output (Off afterwards).
    static void Close();
    static AudioOutput Output();

    // Starts a voice for clip (null: nothing starts). loops: -1 forever, 0 once. volume: 0 to 1.
    // Returns an invalid voice when the output is Off, the clip does not decode or no channel is
    // free.
    static AudioVoice Start(const std::shared_ptr<const AudioClip>& clip, int loops, float volume);
    // Whether the voice still sounds (paused counts as sounding).
    static bool IsPlaying(const AudioVoice& voice);
    static void Stop(const AudioVoice& voice);
    static void Pause(const AudioVoice& voice);
    static void Resume(const AudioVoice& voice);
    static void SetVolume(const AudioVoice& voice, float volume);
    // Voices sounding now, over every source.
    static int PlayingVoices();
    // Decodes clip now (when the output mixes) so a decoding error is logged at load time. True when
    // the clip decodes or the output is Off.
    static bool Prepare(const std::shared_ptr<const AudioClip>& clip);
};

}  // namespace engine
