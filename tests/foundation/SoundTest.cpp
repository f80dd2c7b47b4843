/*
 * Checks the way of a sound from request to output. SoundManager turns a name into a SoundData
 * with a path, drops it if the stored switch for its kind is off, and otherwise passes it to its
 * listeners. SoundPlay is one of them: it loads the clip and plays it on the music source, where a
 * new clip replaces the old, or on the effects source, where sounds overlap. The fixture adds a
 * second listener that records requests, so a request that was not sent can be told from one that
 * did not play. Clips need frames to load.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Asset.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/WavTestSupport.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"

#include "AssetLoaderFixture.h"
#include "data/DataServices.h"
#include "data/StorageData.h"
#include "foundation/SoundManager.h"
#include "foundation/SoundPlay.h"

namespace {

std::string AsText(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A headless run: the silent output, real bundles of generated sounds, the stored switches of a
// fresh settings file, and the sound player on its own object.
class SoundTest : public AssetLoaderFixture {
protected:
    void SetUp() override {
        AssetLoaderFixture::SetUp();
        ASSERT_EQ(engine::AudioDevice::Open(engine::AudioMode::Silent), engine::AudioOutput::Silent);
        const auto& c = m_Content.Path();
        // The files hold WAV data under .mp3 names, because the requested paths end in that
        // extension.
        const std::string tone = AsText(testsupport::MakeWav(6.0f));
        for (const char* path :
             {"Sounds/normal/main.mp3", "Sounds/normal/press.mp3", "Sounds/normal/reward.mp3",
              "Sounds/fight/map.mp3", "Sounds/fight/attack.mp3"}) {
            testsupport::WriteFile(c / path, tone);
        }
        testsupport::WriteFile(c / "Sounds/normal/broken.mp3", "not a sound");
        testsupport::Bundle(c, Res(), R"({"folders": ["Sounds/normal", "Sounds/fight"]})");

        // The store is emptied before Init reads the switches from it. The other way round, values
        // of an earlier run would stay in force.
        engine::PlayerPrefs::Reset();
        InstallDataServices();  // the switches are StorageData's
        StorageData::GetInstance().Init();
        engine::GameObject* host = engine::GameObject::Create("Sound");
        m_Play = host->AddComponent<SoundPlay>();
        Frames(1);  // Start adds the sources and subscribes
        ASSERT_NE(m_Play->BackMusicSource(), nullptr);
        // The lambda holds this and SoundManager outlives the fixture, so the id is kept for
        // TearDown to remove the listener.
        m_Requests =
            SoundManager::GetInstance().AddOnPlay([this](const SoundData& r) { m_Seen.push_back(r); });
    }
    void TearDown() override {
        SoundManager::GetInstance().RemoveOnPlay(m_Requests);
        AssetLoaderFixture::TearDown();
        // Emptying the store and reading it again puts back switches that a test turned off.
        engine::PlayerPrefs::Reset();
        StorageData::GetInstance().Init();
        engine::AudioDevice::Close();
    }

    engine::AudioSource& Music() { return *m_Play->BackMusicSource(); }
    engine::AudioSource& Effects() { return *m_Play->SoundSource(); }
    std::string MusicName() { return Music().Clip() ? Music().Clip()->Name() : "(none)"; }

    SoundPlay* m_Play = nullptr;
    std::uint64_t m_Requests = 0;
    std::vector<SoundData> m_Seen;
};

TEST_F(SoundTest, MusicByNameLoopsAndIsReplaced) {
    EXPECT_TRUE(Music().Loop());
    SoundManager::GetInstance().PlayMusic("main");
    ASSERT_EQ(m_Seen.size(), 1u);
    EXPECT_EQ(m_Seen[0].Type(), SoundData::PlayType::MUSIC);
    EXPECT_EQ(m_Seen[0].Path(), "Sounds/normal/main.mp3");
    ASSERT_TRUE(FramesUntil([&] { return Music().IsPlaying(); }));
    EXPECT_NE(MusicName().find("main"), std::string::npos) << MusicName();

    SoundManager::GetInstance().PlayFightMusic("map");
    EXPECT_EQ(m_Seen.back().Path(), "Sounds/fight/map.mp3");
    // Waits for the clip's name, since IsPlaying alone may still be true from the old music.
    ASSERT_TRUE(FramesUntil([&] { return MusicName().find("map") != std::string::npos; }));
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_EQ(engine::AudioDevice::PlayingVoices(), 1) << "the new music replaced the old";

    SoundManager::GetInstance().PlayPause();
    EXPECT_TRUE(Music().IsPaused());
    SoundManager::GetInstance().PlayResume();
    EXPECT_FALSE(Music().IsPaused());
    SoundManager::GetInstance().PlayStop();
    EXPECT_FALSE(Music().IsPlaying());
}

TEST_F(SoundTest, EffectsOverlap) {
    SoundManager::GetInstance().PlaySound("press");
    SoundManager::GetInstance().PlaySound("press");
    EXPECT_EQ(m_Seen.size(), 2u);
    // One source plays the same clip twice at once: a second request neither restarts nor replaces
    // the first.
    ASSERT_TRUE(FramesUntil([&] { return Effects().PlayingOneShots() == 2; }));
    SoundManager::GetInstance().PlayFightSound("attack");
    EXPECT_EQ(m_Seen.back().Path(), "Sounds/fight/attack.mp3");
    ASSERT_TRUE(FramesUntil([&] { return Effects().PlayingOneShots() == 3; }));
    EXPECT_FALSE(Music().IsPlaying());
}

TEST_F(SoundTest, SwitchesDecideAtTheRequest) {
    StorageData::GetInstance().SetPlayMusic(0);
    StorageData::GetInstance().SetPlaySound(0);
    SoundManager::GetInstance().PlayMusic("main");
    SoundManager::GetInstance().PlayFightMusic("map");
    SoundManager::GetInstance().PlaySound("press");
    SoundManager::GetInstance().PlayFightSound("attack");
    SoundManager::GetInstance().PlayPause();
    // None of the five calls reached the listener, pause included: the switch is asked before the
    // request goes out, not when the clip arrives.
    EXPECT_TRUE(m_Seen.empty());
    SoundManager::GetInstance().PlayStop();  // no switch for stop
    ASSERT_EQ(m_Seen.size(), 1u);
    EXPECT_EQ(m_Seen[0].Type(), SoundData::PlayType::STOP);
    EXPECT_EQ(m_Seen[0].Path(), "");
    Frames(5);
    EXPECT_EQ(engine::AudioDevice::PlayingVoices(), 0);

    // Turning music off does not stop what plays; the settings screen stops it itself.
    StorageData::GetInstance().SetPlayMusic(1);
    SoundManager::GetInstance().PlayMusic("main");
    ASSERT_TRUE(FramesUntil([&] { return Music().IsPlaying(); }));
    StorageData::GetInstance().SetPlayMusic(0);
    Frames(2);
    EXPECT_TRUE(Music().IsPlaying());
    SoundManager::GetInstance().PlayStop();
    EXPECT_FALSE(Music().IsPlaying());
}

TEST_F(SoundTest, MissingAndBrokenSoundsAreLoggedNotFatal) {
    engine::LogCapture log;
    SoundManager::GetInstance().PlayMusic("main");
    ASSERT_TRUE(FramesUntil([&] { return Music().IsPlaying(); }));

    SoundManager::GetInstance().PlaySound("nosuch");
    SoundManager::GetInstance().PlayFightSound("nosuch");
    // The name nosuch is missing from both bundles, while broken is there but cannot be decoded,
    // so the two failures arise at different stages.
    SoundManager::GetInstance().PlaySound("broken");
    Frames(10);
    EXPECT_EQ(Effects().PlayingOneShots(), 0);
    EXPECT_TRUE(log.Contains("nosuch")) << "the loader names what is missing";
    EXPECT_TRUE(log.Contains("broken")) << "the output names what does not decode";
    EXPECT_TRUE(Music().IsPlaying());

    // Music that does not load leaves the music source without clip, silent.
    SoundManager::GetInstance().PlayMusic("nosuch");
    Frames(10);
    // A failed effect left the music alone, but a failed music request ends the music that was
    // playing.
    EXPECT_EQ(Music().Clip(), nullptr);
    EXPECT_FALSE(Music().IsPlaying());
    // And the player goes on working.
    SoundManager::GetInstance().PlaySound("reward");
    EXPECT_TRUE(FramesUntil([&] { return Effects().PlayingOneShots() == 1; }));
}

TEST_F(SoundTest, MusicStoppedBeforeItArrivesStaysStopped) {
    SoundManager::GetInstance().PlayMusic("main");
    // Stop comes while the clip may still be loading, so a clip that arrives afterwards must find
    // its request withdrawn and not start.
    SoundManager::GetInstance().PlayStop();
    Frames(10);
    EXPECT_FALSE(Music().IsPlaying());

    // Two requests: only the last one plays, whichever clip arrives first.
    SoundManager::GetInstance().PlayFightMusic("map");
    SoundManager::GetInstance().PlayMusic("main");
    Frames(10);
    EXPECT_NE(MusicName().find("main"), std::string::npos) << MusicName();
}

TEST_F(SoundTest, RequestsWithoutAPlayerAreDropped) {
    // The recorder goes first, or HasOnPlay would stay true because of it. TearDown removes the
    // same id again, so removing an absent id has to be harmless.
    SoundManager::GetInstance().RemoveOnPlay(m_Requests);
    engine::Object::Destroy(&m_Play->GetGameObject());
    Frames(1);
    EXPECT_FALSE(SoundManager::GetInstance().HasOnPlay()) << "a destroyed player leaves the list";
    SoundManager::GetInstance().PlayMusic("main");
    SoundManager::GetInstance().PlaySound("press");
    Frames(5);
    EXPECT_EQ(engine::AudioDevice::PlayingVoices(), 0);
}

}  // namespace
