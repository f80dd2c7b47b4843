/*
 * Plays short in-memory clips through AudioSource and checks what the source and the shared
 * AudioDevice then report. The device is static state, so the fixture opens the silent output
 * before a test and closes it afterwards. The two plain tests at the end open or close the device
 * themselves. Music goes through SetClip and Play, while effects go through PlayOneShot and are
 * counted separately.
 */
#include <memory>

#include <gtest/gtest.h>

#include "engine/assets/Asset.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/WavTestSupport.h"
#include "engine/core/Log.h"

namespace {

using engine::AudioDevice;
using engine::AudioOutput;
using engine::AudioSource;
using testsupport::MakeClip;

class AudioSourceTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes googletest skip the test body, so no fixture test runs on a
    // device in another mode.
    void SetUp() override { ASSERT_EQ(AudioDevice::Open(engine::AudioMode::Silent), AudioOutput::Silent); }
    void TearDown() override { AudioDevice::Close(); }
};

TEST_F(AudioSourceTest, MusicLoopsAndIsReplaced) {
    AudioSource music;
    music.SetLoop(true);
    music.SetClip(MakeClip("first", 0.05f));
    music.Play();
    EXPECT_TRUE(music.IsPlaying());
    music.SetClip(MakeClip("second", 0.05f));
    EXPECT_FALSE(music.IsPlaying()) << "a new clip stops the old one";
    music.Play();
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_EQ(music.Clip()->Name(), "second");
    // The first clip looped, so a voice left behind by SetClip would still sound and make this 2.
    EXPECT_EQ(AudioDevice::PlayingVoices(), 1);

    music.Pause();
    EXPECT_TRUE(music.IsPaused());
    // Pausing keeps the clip claimed: a paused source still counts as playing until Stop.
    EXPECT_TRUE(music.IsPlaying());
    music.UnPause();
    music.Stop();
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_EQ(AudioDevice::PlayingVoices(), 0);
}

TEST_F(AudioSourceTest, OneShotsOverlap) {
    AudioSource effects;
    // Two seconds is long enough that no one-shot should end before the counts are read.
    auto press = MakeClip("press", 2.0f);
    effects.PlayOneShot(press);
    effects.PlayOneShot(press);
    effects.PlayOneShot(MakeClip("reward", 2.0f));
    EXPECT_EQ(effects.PlayingOneShots(), 3);
    EXPECT_FALSE(effects.IsPlaying()) << "one-shots are not the source's own clip";
    effects.Stop();
    EXPECT_EQ(effects.PlayingOneShots(), 0);
    EXPECT_EQ(AudioDevice::PlayingVoices(), 0);
}

TEST_F(AudioSourceTest, VoicesGrowBeyondTheFirstChannels) {
    AudioSource effects;
    auto clip = MakeClip("tick", 2.0f);
    // Each call needs a voice of its own; reusing a busy one would leave the count below 40.
    for (int i = 0; i < 40; ++i) {
        effects.PlayOneShot(clip);
    }
    EXPECT_EQ(effects.PlayingOneShots(), 40);
}

TEST_F(AudioSourceTest, BadClipsAreLoggedNotFatal) {
    engine::LogCapture log;
    AudioSource source;
    auto broken =
        std::make_shared<engine::AudioClip>("broken", "mp3", std::vector<std::uint8_t>{'n', 'o', 'p', 'e'});
    auto empty = std::make_shared<engine::AudioClip>("empty", "mp3", std::vector<std::uint8_t>{});
    source.SetClip(broken);
    source.Play();
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    source.PlayOneShot(empty);
    source.PlayOneShot(nullptr);
    EXPECT_EQ(source.PlayingOneShots(), 0);
    // The broken clip is played twice but warns once, the empty clip warns once and the null clip
    // adds nothing: 1 + 1 + 0 = 2.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2u) << "once per clip";
    EXPECT_TRUE(log.Contains("broken"));
    EXPECT_FALSE(AudioDevice::Prepare(broken));
    EXPECT_TRUE(AudioDevice::Prepare(MakeClip("fine", 0.01f)));
}

TEST_F(AudioSourceTest, AClipOutlivesItsOwnersWhilePlaying) {
    AudioSource effects;
    {
        // This is the test's last pointer to the clip, so after the block the playing voice has to
        // keep the sound data alive.
        auto clip = MakeClip("short-lived", 1.0f);
        effects.PlayOneShot(clip);
    }
    EXPECT_EQ(effects.PlayingOneShots(), 1);
    // Decoding another clip frees what is no longer used; the voice still sounds.
    EXPECT_TRUE(AudioDevice::Prepare(MakeClip("other", 0.01f)));
    EXPECT_EQ(effects.PlayingOneShots(), 1);
}

TEST(AudioWithoutOutputTest, SourcesKeepTheirStateWhenNothingIsOpen) {
    AudioDevice::Close();
    ASSERT_EQ(AudioDevice::Output(), AudioOutput::Off);
    AudioSource music;
    music.SetLoop(true);
    music.SetClip(MakeClip("main", 0.05f));
    music.Play();
    // With the output off, play and pause are state of the source itself. One-shots have no such
    // state, so the one below is dropped.
    EXPECT_TRUE(music.IsPlaying());
    music.Pause();
    EXPECT_TRUE(music.IsPaused());
    music.Stop();
    EXPECT_FALSE(music.IsPlaying());
    music.PlayOneShot(MakeClip("press", 0.05f));
    EXPECT_EQ(music.PlayingOneShots(), 0);
}

TEST(AudioDeviceTest, DeviceModeFallsBackToSilence) {
    // Wherever the tests run, asking for a device never fails: it sounds, or it plays silently.
    AudioOutput output = AudioDevice::Open(engine::AudioMode::Device);
    EXPECT_NE(output, AudioOutput::Off);
    AudioSource source;
    source.SetClip(MakeClip("main", 0.2f));
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    AudioDevice::Close();
    EXPECT_FALSE(source.IsPlaying()) << "closing the output stops every voice";
}

}  // namespace
