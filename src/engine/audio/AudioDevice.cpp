/*
 * Plays clips on SDL_mixer channels, with all bookkeeping in one process-wide state. Opening tries
 * the real device if asked and then the dummy driver; starting a voice fetches the decoded chunk
 * from a cache, takes a free channel and stamps that channel's slot with a new token. Later calls
 * on a voice compare its token with the slot's, so a handle whose channel was reused has no
 * effect. Closing resets everything except the token counter.
 */
#include "engine/audio/AudioDevice.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <fmt/format.h>

#include "engine/assets/Asset.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr int kInitialChannels = 16;
constexpr int kMaxChannels = 64;

// The cache is keyed by the clip's address, which a new clip may reuse after the old one is gone.
// The weak reference tells the two apart without keeping the clip alive.
struct Decoded {
    std::weak_ptr<const AudioClip> clip;
    Mix_Chunk* chunk = nullptr;  // null: the clip does not decode (logged once)
};

// The slot's index is the mixer channel number. Token 0 means no voice has started there, as
// issued tokens begin at 1.
struct Slot {
    std::uint64_t token = 0;
    std::shared_ptr<const AudioClip> clip;  // kept while the channel may still sound
};

struct State {
    AudioOutput output = AudioOutput::Off;
    // True while this code holds one SDL_InitSubSystem call that still has to be matched by a
    // quit.
    bool sdlAudio = false;
    // Not reset by Close, so a handle from before a reopening cannot match a newer voice.
    std::uint64_t nextToken = 1;
    std::vector<Slot> slots;
    std::unordered_map<const AudioClip*, Decoded> decoded;
    bool warnedNoChannel = false;
};

// Never destroyed: voices and decoded clips stay reachable until the process ends, also when
// nobody closes the output.
State& S() {
    static State* state = new State();
    return *state;
}

int ToMixVolume(float volume) {
    // Adding 0.5 before the cast rounds to the nearest step: with a maximum of 128, 0.7 gives
    // 89.6, then 90.1, and so 90 instead of 89.
    return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

// Opens SDL's audio and the mixer on a driver (nullptr: the default one). Returns the reason it
// failed, empty on success.
std::string OpenMixer(const char* driver) {
    State& s = S();
    if (driver != nullptr) {
        // SDL reads the hint while the audio subsystem starts, so it has to be set before that
        // call.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
    } else {
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);  // the default driver, or the one the environment names
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return SDL_GetError();
    }
    s.sdlAudio = true;
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // Copied before the shutdown calls below, which could change the mixer's error text.
        std::string reason = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.sdlAudio = false;
        // An empty string means success to the caller, so a failure without a text needs a
        // substitute.
        return reason.empty() ? "unknown error" : reason;
    }
    Mix_AllocateChannels(kInitialChannels);
    // The slot count must equal the mixer's channel count, because the loops over channels and the
    // range check in Owns use it.
    s.slots.assign(kInitialChannels, Slot{});
    return {};
}

bool Mixing() {
    return S().output != AudioOutput::Off;
}

// Frees the decoded clips whose clip object is gone and that no channel is still playing.
void Purge() {
    State& s = S();
    for (auto it = s.decoded.begin(); it != s.decoded.end();) {
        bool inUse = false;
        if (it->second.clip.expired() && it->second.chunk != nullptr) {
            for (int c = 0; c < static_cast<int>(s.slots.size()); ++c) {
                // A channel can still refer to its last chunk after the sound ended, so the chunk
                // counts as used only if the channel is also playing. Paused channels count as
                // playing.
                inUse = inUse || (Mix_Playing(c) != 0 && Mix_GetChunk(c) == it->second.chunk);
            }
        }
        if (it->second.clip.expired() && !inUse) {
            if (it->second.chunk != nullptr) {
                Mix_FreeChunk(it->second.chunk);
            }
            it = s.decoded.erase(it);
        } else {
            ++it;
        }
    }
}

Mix_Chunk* Decode(const std::shared_ptr<const AudioClip>& clip) {
    State& s = S();
    auto found = s.decoded.find(clip.get());
    // An expired entry at this address belongs to an earlier clip and must not be used. A live
    // entry may hold a null chunk, which remembers the failure and avoids a second attempt and
    // warning.
    if (found != s.decoded.end() && !found->second.clip.expired()) {
        return found->second.chunk;
    }
    Purge();
    const std::vector<std::uint8_t>& bytes = clip->Bytes();
    Mix_Chunk* chunk = nullptr;
    // SDL takes the size as an int, so a larger clip is treated as one that does not decode.
    if (!bytes.empty() && bytes.size() <= static_cast<std::size_t>(INT32_MAX)) {
        // SDL reads straight from the clip's bytes without copying them; the reader is closed
        // before this function returns.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        if (rw != nullptr) {
            // Closed here: the mixer does not close it on every failure path.
            chunk = Mix_LoadWAV_RW(rw, 0);
            SDL_RWclose(rw);
        }
    }
    if (chunk == nullptr) {
        engine::Log::Warning(fmt::format("audio: cannot decode \"{}\" ({}): {}", clip->Name(), clip->Format(),
                                         bytes.empty() ? "no data" : Mix_GetError()));
    }
    s.decoded[clip.get()] = Decoded{clip, chunk};
    return chunk;
}

// A free channel, growing the channel count up to the cap; -1 when every channel is busy.
int FreeChannel() {
    State& s = S();
    for (int c = 0; c < static_cast<int>(s.slots.size()); ++c) {
        if (Mix_Playing(c) == 0) {
            return c;
        }
    }
    int count = static_cast<int>(s.slots.size());
    if (count >= kMaxChannels) {
        return -1;
    }
    // The count goes from 16 to 32 to 64. With 16 busy channels, the new ones are 16 to 31 and the
    // first of them, 16, is returned.
    int grown = std::min(count * 2, kMaxChannels);
    Mix_AllocateChannels(grown);
    s.slots.resize(static_cast<std::size_t>(grown));
    return count;
}

// The range is checked before indexing, since a reopened output starts again with 16 slots and an
// old voice may name channel 40. A voice that ended still owns its slot until the channel is
// reused.
bool Owns(const AudioVoice& voice) {
    State& s = S();
    return Mixing() && voice.channel >= 0 && voice.channel < static_cast<int>(s.slots.size()) &&
           s.slots[static_cast<std::size_t>(voice.channel)].token == voice.token;
}

}  // namespace

AudioOutput AudioDevice::Open(AudioMode mode) {
    // Starting from a closed state keeps the SDL calls balanced and lets Open be repeated.
    Close();
    State& s = S();
    if (mode == AudioMode::Device) {
        std::string reason = OpenMixer(nullptr);
        if (reason.empty()) {
            s.output = AudioOutput::Device;
            return s.output;
        }
        engine::Log::Warning("audio: no audio device (" + reason + "); playing silently");
    }
    // Reached directly in Silent mode, or after a failed device attempt, which OpenMixer has
    // already undone.
    std::string reason = OpenMixer("dummy");
    s.output = reason.empty() ? AudioOutput::Silent : AudioOutput::Off;
    if (!reason.empty()) {
        engine::Log::Warning("audio: the silent output does not open either (" + reason + "); no audio");
    }
    return s.output;
}

void AudioDevice::Close() {
    State& s = S();
    if (s.output != AudioOutput::Off) {
        // Every channel must stop before the chunks are freed, because the audio thread may still
        // be reading them.
        Mix_HaltChannel(-1);
        for (auto& [key, decoded] : s.decoded) {
            if (decoded.chunk != nullptr) {
                Mix_FreeChunk(decoded.chunk);
            }
        }
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (s.sdlAudio) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.sdlAudio = false;
    }
    s.decoded.clear();
    // Drops the slots' hold on their clips and makes every earlier voice fail the range check.
    s.slots.clear();
    s.output = AudioOutput::Off;
    // Lets the warning about busy voices appear once more after the next opening.
    s.warnedNoChannel = false;
}

AudioOutput AudioDevice::Output() {
    return S().output;
}

bool AudioDevice::Prepare(const std::shared_ptr<const AudioClip>& clip) {
    if (clip == nullptr) {
        return false;
    }
    return !Mixing() || Decode(clip) != nullptr;
}

AudioVoice AudioDevice::Start(const std::shared_ptr<const AudioClip>& clip, int loops, float volume) {
    State& s = S();
    if (clip == nullptr || !Mixing()) {
        return {};
    }
    Mix_Chunk* chunk = Decode(clip);
    if (chunk == nullptr) {
        return {};
    }
    int channel = FreeChannel();
    if (channel < 0) {
        if (!s.warnedNoChannel) {
            engine::Log::Warning(
                fmt::format("audio: all {} voices busy; \"{}\" not played", kMaxChannels, clip->Name()));
            s.warnedNoChannel = true;
        }
        return {};
    }
    // A channel keeps the volume of its previous voice, so the new one is set before the first
    // sample is mixed.
    Mix_Volume(channel, ToMixVolume(volume));
    if (Mix_PlayChannel(channel, chunk, loops) < 0) {
        engine::Log::Warning(fmt::format("audio: \"{}\" does not play: {}", clip->Name(), Mix_GetError()));
        return {};
    }
    // Written only once playback has started. The new token cuts off handles to the channel's
    // previous voice, and replacing the clip releases that voice's hold on its own.
    Slot& slot = s.slots[static_cast<std::size_t>(channel)];
    slot.token = s.nextToken++;
    slot.clip = clip;
    return AudioVoice{channel, slot.token};
}

bool AudioDevice::IsPlaying(const AudioVoice& voice) {
    // The mixer alone would also report a newer sound on the same channel, so ownership is checked
    // first.
    return Owns(voice) && Mix_Playing(voice.channel) != 0;
}

void AudioDevice::Stop(const AudioVoice& voice) {
    if (Owns(voice)) {
        Mix_HaltChannel(voice.channel);
    }
}

void AudioDevice::Pause(const AudioVoice& voice) {
    if (Owns(voice)) {
        // A paused channel still counts as playing, so FreeChannel does not hand it to another
        // clip.
        Mix_Pause(voice.channel);
    }
}

void AudioDevice::Resume(const AudioVoice& voice) {
    if (Owns(voice)) {
        Mix_Resume(voice.channel);
    }
}

void AudioDevice::SetVolume(const AudioVoice& voice, float volume) {
    if (Owns(voice)) {
        Mix_Volume(voice.channel, ToMixVolume(volume));
    }
}

int AudioDevice::PlayingVoices() {
    // Channel -1 asks the mixer for the number of playing channels, paused ones included.
    return Mixing() ? Mix_Playing(-1) : 0;
}

}  // namespace engine
