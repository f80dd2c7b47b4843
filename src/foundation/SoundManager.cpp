/*
 * Turns short sound names into SoundData requests and hands them to the subscribers. Each Play
 * method needs a subscriber, and all but PlayStop also read a stored switch through SoundSettings;
 * a request that passes is built with its full path and goes through Publish, which calls the
 * handlers before the Play method returns. Nothing is queued, so a subscriber that joins later
 * does not hear of earlier requests.
 */
#include "foundation/SoundManager.h"

#include <algorithm>

#include "foundation/SoundSettings.h"

namespace {

const std::string kNormal = "Sounds/normal/";
const std::string kFight = "Sounds/fight/";
const std::string kExtension = ".mp3";

}  // namespace

SoundManager& SoundManager::GetInstance() {
    static SoundManager instance;
    return instance;
}

std::uint64_t SoundManager::AddOnPlay(PlayHandler handler) {
    // Tokens count up from 1 and are not reused, so a holder such as SoundPlay can use 0 for "not
    // subscribed".
    std::uint64_t token = m_NextToken++;
    m_OnPlay.emplace_back(token, std::move(handler));
    return token;
}

void SoundManager::RemoveOnPlay(std::uint64_t token) {
    std::erase_if(m_OnPlay, [token](const auto& entry) { return entry.first == token; });
}

bool SoundManager::MusicOn() {
    return SoundSettings::Get().MusicOn();
}
bool SoundManager::SoundOn() {
    return SoundSettings::Get().SoundOn();
}

void SoundManager::Publish(const SoundData& request) {
    // A subscriber may add or remove subscribers while it runs; this request goes to those of now.
    std::vector<std::pair<std::uint64_t, PlayHandler>> subscribers = m_OnPlay;
    // A handler removed by an earlier one in this pass is still called from the copy, so what it
    // captures must outlive the pass.
    for (const auto& [token, handler] : subscribers) {
        if (handler) {
            handler(request);
        }
    }
}

void SoundManager::PlayMusic(const std::string& name) {
    if (MusicOn() && HasOnPlay()) {
        Publish({SoundData::PlayType::MUSIC, kNormal + name + kExtension});
    }
}

void SoundManager::PlaySound(const std::string& name) {
    if (SoundOn() && HasOnPlay()) {
        Publish({SoundData::PlayType::SOUND, kNormal + name + kExtension});
    }
}

void SoundManager::PlayFightMusic(const std::string& name) {
    if (MusicOn() && HasOnPlay()) {
        Publish({SoundData::PlayType::MUSIC, kFight + name + kExtension});
    }
}

void SoundManager::PlayFightSound(const std::string& name) {
    if (SoundOn() && HasOnPlay()) {
        Publish({SoundData::PlayType::SOUND, kFight + name + kExtension});
    }
}

void SoundManager::PlayStop() {
    if (HasOnPlay()) {
        Publish({SoundData::PlayType::STOP, ""});
    }
}

void SoundManager::PlayPause() {
    if (MusicOn() && HasOnPlay()) {
        Publish({SoundData::PlayType::PAUSE, ""});
    }
}

void SoundManager::PlayResume() {
    if (MusicOn() && HasOnPlay()) {
        Publish({SoundData::PlayType::RESUME, ""});
    }
}
