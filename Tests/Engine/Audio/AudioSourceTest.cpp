// Sound clips, their pitch by resampling, the music and effect sources, and the silent mode
// of a machine without an audio device.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <string>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioDevice.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Tests/Engine/Audio/AudioTestSupport.h"
#include "Tests/Engine/Platform/TempDir.h"

using namespace zuv;
using zuv::testing::TempDir;
using zuv::testing::WriteFile;
using zuv::testing::NoAudioDriver;
using zuv::testing::WriteToneWav;

namespace {

class Audio : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (!AudioDevice::Open()) GTEST_SKIP() << "no dummy audio driver";
        WriteToneWav(tmp / "tone.wav", 2.0);
    }
    void TearDown() override { AudioDevice::Close(); }

    std::shared_ptr<AudioClip> Tone() { return AudioClip::Load((tmp / "tone.wav").string()); }

    TempDir tmp;
};

}  // namespace

TEST_F(Audio, ClipsLoadFromWavFilesAndBadFilesGiveALogLineAndNoClip) {
    auto clip = Tone();
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "tone");
    EXPECT_NEAR(clip->length(), 2.0, 1e-3);

    struct Case {
        const char* file;
        const char* content;  // nullptr: the file does not exist
    };
    const Case cases[] = {
        {"missing.wav", nullptr},
        {"empty.wav", ""},
        {"text.wav", "not a sound at all"},
        {"truncated.wav", "RIFFxxxxWAVEfmt "},
    };
    for (const Case& c : cases) {
        if (c.content) WriteFile(tmp / c.file, c.content);
        LogCapture log;
        EXPECT_FALSE(AudioClip::Load((tmp / c.file).string())) << c.file;
        EXPECT_EQ(log.Count("[Audio] Could not load sound"), 1) << c.file;
    }
}

TEST_F(Audio, PitchResamplesTheClipAndCachesEachStep) {
    auto clip = Tone();
    ASSERT_TRUE(clip);
    const double base = static_cast<double>(clip->FramesAtPitch(1.0f));
    ASSERT_GT(base, 0);
    EXPECT_NEAR(clip->FramesAtPitch(1.1f), base / 1.1, base * 0.01) << "higher pitch, shorter sound";
    EXPECT_NEAR(clip->FramesAtPitch(0.9f), base / 0.9, base * 0.01);
    EXPECT_EQ(clip->cachedPitchCount(), 3u);
    clip->FramesAtPitch(1.104f);  // the same step as 1.1
    EXPECT_EQ(clip->cachedPitchCount(), 3u);
}

TEST_F(Audio, MutedSourcesKeepPlayingAtZeroVolume) {
    World w;
    auto* music = GameObject::Create("Music")->AddComponent<AudioSource>();
    music->clip = AudioClip::LoadMusic((tmp / "tone.wav").string());
    music->loop = true;
    music->Play();
    ASSERT_TRUE(music->isPlaying());
    music->SetMute(true);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    music->SetMute(false);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
    music->Stop();
    EXPECT_FALSE(music->isPlaying());

    auto* sfx = GameObject::Create("Sfx")->AddComponent<AudioSource>();
    auto tone = Tone();
    sfx->PlayOneShot(tone);
    sfx->PlayOneShot(tone, 0.5f);
    EXPECT_EQ(sfx->PlayingOneShotCount(), 2u) << "one-shots overlap";
    sfx->SetMute(true);
    EXPECT_EQ(sfx->PlayingOneShotCount(), 2u);
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
        if (Mix_Playing(ch)) {
            EXPECT_EQ(Mix_Volume(ch, -1), 0) << "channel " << ch;
        }
    EXPECT_FALSE(sfx->isPlaying()) << "one-shots are not the source's own clip";
}

TEST_F(Audio, DestroyingASourceSilencesItsSounds) {
    World w;
    auto* g = GameObject::Create("Sfx");
    auto* sfx = g->AddComponent<AudioSource>();
    sfx->clip = Tone();
    sfx->loop = true;
    sfx->Play();
    sfx->PlayOneShot(sfx->clip);
    ASSERT_EQ(Mix_Playing(-1), 2);
    Destroy(g);
    w.Step(0.02);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

namespace {
/// What SDL says of the one device the mixer opened.
SDL_AudioStatus MixerDeviceStatus() {
    for (SDL_AudioDeviceID id = 2; id < 64; ++id)
        if (SDL_AudioStatus status = SDL_GetAudioDeviceStatus(id); status != SDL_AUDIO_STOPPED) return status;
    return SDL_AUDIO_STOPPED;
}
}  // namespace

// While nothing can be heard the mixer's own device really pauses (its thread then waits on the
// device's lock), and a sound played or turned up wakes it.
TEST_F(Audio, TheDeviceRestsWhileNothingCanBeHeardAndWakesForASound) {
    World w;
    EXPECT_EQ(MixerDeviceStatus(), SDL_AUDIO_PAUSED) << "silent from the start";
    auto* sfx = GameObject::Create("Sfx")->AddComponent<AudioSource>();
    sfx->PlayOneShot(Tone());
    EXPECT_EQ(MixerDeviceStatus(), SDL_AUDIO_PLAYING);
    Mix_HaltChannel(-1);
    w.Step(0.02);
    EXPECT_TRUE(AudioDevice::IsPaused());
    EXPECT_EQ(MixerDeviceStatus(), SDL_AUDIO_PAUSED);

    auto* music = GameObject::Create("Music")->AddComponent<AudioSource>();
    music->clip = AudioClip::LoadMusic((tmp / "tone.wav").string());
    music->loop = true;
    music->SetMute(true);
    music->Play();
    w.Step(0.02);
    EXPECT_EQ(MixerDeviceStatus(), SDL_AUDIO_PAUSED) << "muted music is not heard";
    music->SetMute(false);
    EXPECT_EQ(MixerDeviceStatus(), SDL_AUDIO_PLAYING);
    w.Step(0.02);
    EXPECT_EQ(MixerDeviceStatus(), SDL_AUDIO_PLAYING) << "audible music keeps it awake";
    music->Stop();
}

namespace {
bool SdlHasDriver(const char* name) {
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
        if (std::string(SDL_GetAudioDriver(i)) == name) return true;
    return false;
}
}  // namespace

// Without a device the client runs silent after one log line, whether SDL has no such driver or
// its driver starts and finds no device (ALSA's then leaves a thread that is let go of on the side),
// and audio opens again afterwards.
TEST(AudioWithoutDevice, RunsSilentAfterOneLogLineAndOpensAgainLater) {
    LogCapture log;
    for (const char* driver : {static_cast<const char*>(nullptr), "alsa"}) {
        SCOPED_TRACE(driver ? driver : "no such driver");
        if (driver && !SdlHasDriver(driver)) continue;
        {
            NoAudioDriver noDriver(driver);
            EXPECT_FALSE(AudioDevice::Open());
            EXPECT_FALSE(AudioDevice::Open());

            TempDir tmp;
            WriteToneWav(tmp / "tone.wav", 0.1);
            auto clip = AudioClip::Load((tmp / "tone.wav").string());
            ASSERT_TRUE(clip) << "clips still load, so the program can go on";
            World w;
            auto* source = GameObject::Create("S")->AddComponent<AudioSource>();
            source->clip = clip;
            source->Play();
            source->PlayOneShot(clip);
            source->SetMute(true);
            EXPECT_FALSE(source->isPlaying());
            EXPECT_EQ(source->PlayingOneShotCount(), 0u);
        }
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_TRUE(AudioDevice::Open()) << "the failed open left nothing in the way";
        AudioDevice::Close();
    }
    EXPECT_EQ(log.Lines().size(), 1u) << "one line for the process";
    EXPECT_TRUE(log.Contains("[Audio] No audio device"));
}
