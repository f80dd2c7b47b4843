/*
 * Plays sound requests through two audio sources. Start creates the sources and subscribes OnPlay;
 * from then on a request either acts on the music source at once or starts a clip load whose
 * callback finishes the work. A callback can run after a newer request or after this component is
 * gone, so it holds a Ref instead of a plain pointer, and a music callback also compares its
 * number with m_MusicRequest. Unsubscribe is called from both OnDestroy and the destructor, and
 * the zeroed token makes the second call do nothing.
 */
#include "foundation/SoundPlay.h"

#include <set>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include "foundation/LoadManager.h"
#include "foundation/SoundManager.h"

namespace {

// The loader answers a missing asset with none and no word; say it once per path.
void ReportMissing(const std::string& path) {
    static std::set<std::string> reported;
    // The second member is true just for a path not seen before, so repeats stay quiet.
    if (reported.insert(path).second) {
        engine::Log::Warning("SoundPlay: no sound at \"" + path + "\"");
    }
}

}  // namespace

SoundPlay::~SoundPlay() {
    Unsubscribe();
}

void SoundPlay::Start() {
    _backMusicSource = GetGameObject().AddComponent<engine::AudioSource>();
    _backMusicSource->SetLoop(true);
    _SoundSource = GetGameObject().AddComponent<engine::AudioSource>();
    if (m_Subscription == 0) {
        // The handler captures this, so the subscription must end before the component does.
        m_Subscription =
            SoundManager::GetInstance().AddOnPlay([this](const SoundData& request) { OnPlay(request); });
    }
}

void SoundPlay::OnDestroy() {
    Unsubscribe();
}

void SoundPlay::Unsubscribe() {
    if (m_Subscription != 0) {
        SoundManager::GetInstance().RemoveOnPlay(m_Subscription);
        m_Subscription = 0;
    }
}

void SoundPlay::OnPlay(const SoundData& sender) {
    engine::Ref<SoundPlay> self(this);
    switch (sender.Type()) {
        case SoundData::PlayType::MUSIC: {
            // With requests 1 and 2 loading, clip 1 finds m_MusicRequest at 2 and is dropped; a
            // STOP makes it 3, which drops clip 2 as well.
            std::uint64_t request = ++m_MusicRequest;
            LoadManager::LoadResourceAutoRelease<engine::AudioClip>(
                sender.Path(),
                [self, request, path = sender.Path()](std::shared_ptr<engine::AudioClip> clip) {
                    if (clip == nullptr) {
                        ReportMissing(path);
                    }
                    SoundPlay* play = self.Get();
                    if (play == nullptr || request != play->m_MusicRequest || !play->_backMusicSource) {
                        return;
                    }
                    play->_backMusicSource->SetClip(std::move(clip));
                    play->_backMusicSource->Play();
                });
            break;
        }
        case SoundData::PlayType::SOUND:
            LoadManager::LoadResourceAutoRelease<engine::AudioClip>(
                sender.Path(), [self, path = sender.Path()](std::shared_ptr<engine::AudioClip> clip) {
                    if (clip == nullptr) {
                        ReportMissing(path);
                    }
                    SoundPlay* play = self.Get();
                    // No request number is checked here: effects may overlap, so a late one does
                    // not displace another.
                    if (play != nullptr && clip != nullptr && play->_SoundSource) {
                        play->_SoundSource->PlayOneShot(std::move(clip));
                    }
                });
            break;
        case SoundData::PlayType::STOP:
            ++m_MusicRequest;
            if (_backMusicSource) {
                _backMusicSource->Stop();
            }
            break;
        case SoundData::PlayType::PAUSE:
            if (_backMusicSource) {
                _backMusicSource->Pause();
            }
            break;
        case SoundData::PlayType::RESUME:
            if (_backMusicSource) {
                _backMusicSource->UnPause();
            }
            break;
    }
}
