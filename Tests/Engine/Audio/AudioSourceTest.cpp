// Sound clips, their pitch by resampling, the music and effect sources, and the silent mode
// of a machine without an audio device.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <optional>
#include <string>
#include <vector>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioDevice.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Audio/MusicOutput.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Tests/Engine/Audio/AudioTestSupport.h"
#include "Tests/Engine/Platform/TempDir.h"

using namespace zuv;
using zuv::testing::AudioDriver;
using zuv::testing::NoAudioDriver;
using zuv::testing::TempDir;
using zuv::testing::WriteFile;
using zuv::testing::WriteToneWav;

namespace {

/// Sounds on the mixer's one device: the music, too, plays through its music stream.
class Audio : public ::testing::Test {
protected:
    void SetUp() override {
        if (!AudioDevice::Open()) GTEST_SKIP() << "no dummy audio driver";
        WriteToneWav(tmp / "tone.wav", 2.0);
    }
    void TearDown() override { AudioDevice::Close(); }

    AudioDriver driver{"dummy"};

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
    // The truncated case stops after 16 bytes, right behind the format chunk's tag, so it has
    // neither a chunk size nor samples.
    const Case cases[] = {
        {"missing.wav", nullptr},
        {"empty.wav", ""},
        {"text.wav", "not a sound at all"},
        {"truncated.wav", "RIFFxxxxWAVEfmt "},
    };
    for (const Case& c : cases) {
        if (c.content) WriteFile(tmp / c.file, c.content);
        // A fresh capture for each case, so the count of 1 belongs to this file alone.
        LogCapture log;
        EXPECT_FALSE(AudioClip::Load((tmp / c.file).string())) << c.file;
        EXPECT_EQ(log.Count("[Audio] Could not load sound"), 1) << c.file;
    }
}

TEST_F(Audio, PitchResamplesTheClipAndCachesEachStep) {
    auto clip = Tone();
    ASSERT_TRUE(clip);
    // Expected lengths are relative to pitch 1: the 2 s tone lasts about 1.82 s at 1.1 and 2.22 s
    // at 0.9, with a tolerance of one percent of the base.
    const double base = static_cast<double>(clip->FramesAtPitch(1.0f));
    ASSERT_GT(base, 0);
    EXPECT_NEAR(clip->FramesAtPitch(1.1f), base / 1.1, base * 0.01) << "higher pitch, shorter sound";
    EXPECT_NEAR(clip->FramesAtPitch(0.9f), base / 0.9, base * 0.01);
    // One entry each for 1.0, 1.1 and 0.9, so asking for the normal pitch counts as well.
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
    // Passing -1 reads the music volume without changing it.
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    music->SetMute(false);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
    music->Stop();
    EXPECT_FALSE(music->isPlaying());

    auto* sfx = GameObject::Create("Sfx")->AddComponent<AudioSource>();
    auto tone = Tone();
    sfx->PlayOneShot(tone);
    // A second shot at half volume, so muting is checked on sounds that started at different
    // levels.
    sfx->PlayOneShot(tone, 0.5f);
    EXPECT_EQ(sfx->PlayingOneShotCount(), 2u) << "one-shots overlap";
    sfx->SetMute(true);
    EXPECT_EQ(sfx->PlayingOneShotCount(), 2u);
    // Passing -1 returns the number of channels without reallocating them. All are scanned because
    // the test does not know which ones the one-shots were given.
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
    // The looping clip and the one-shot each hold a channel; the loop would not end by itself, so
    // silence later must come from the destruction.
    ASSERT_EQ(Mix_Playing(-1), 2);
    Destroy(g);
    // Destruction is deferred to the end of the frame, so a step is needed before the channels are
    // read.
    w.Step(0.02);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

namespace {

bool SdlHasDriver(const char* name) {
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
        if (std::string(SDL_GetAudioDriver(i)) == name) return true;
    return false;
}

SDL_AudioStatus Status(uint32_t device) { return device ? SDL_GetAudioDeviceStatus(device) : SDL_AUDIO_STOPPED; }

struct Output {
    const char* driver;
    bool musicHasItsOwn;  // whether the music gets an output of its own on this driver
};

void PrintTo(const Output& output, std::ostream* os) { *os << output.driver; }

/// The same sounds on a driver that opens one output and on one that opens several.
class AudioOutputs : public ::testing::TestWithParam<Output> {
protected:
    void SetUp() override {
        if (!SdlHasDriver(GetParam().driver)) GTEST_SKIP() << "SDL has no " << GetParam().driver << " driver";
        driver_.emplace(GetParam().driver);
        if (!AudioDevice::Open()) GTEST_SKIP() << "the " << GetParam().driver << " driver opened no device";
        WriteToneWav(tmp / "tone.wav", 2.0);
    }
    void TearDown() override { driver_.reset(); }

    std::shared_ptr<AudioClip> Tone() { return AudioClip::Load((tmp / "tone.wav").string()); }
    /// The device the music is heard on.
    static uint32_t MusicDevice() {
        return MusicOutput::HasOwnDevice() ? MusicOutput::DeviceId() : AudioDevice::DeviceId();
    }
    AudioSource* Music(const std::string& file = "tone.wav") {
        auto* music = GameObject::Create("Music")->AddComponent<AudioSource>();
        music->clip = AudioClip::LoadMusic((tmp / file).string());
        music->loop = true;
        return music;
    }

    TempDir tmp;

private:
    std::optional<AudioDriver> driver_;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, AudioOutputs, ::testing::Values(Output{"dummy", false}, Output{"disk", true}),
                         [](const auto& info) { return std::string(info.param.driver); });

// While nothing on a device can be heard it really pauses (its thread then waits on the device's
// lock), and a sound played or turned up wakes it. With an output of its own, the music keeps
// only that one awake: the effects' device rests under it between sounds.
TEST_P(AudioOutputs, EachDeviceRestsWhileNothingOnItCanBeHeard) {
    World w;
    ASSERT_EQ(MusicOutput::HasOwnDevice(), GetParam().musicHasItsOwn);
    const uint32_t effects = AudioDevice::DeviceId();
    ASSERT_NE(effects, 0u);
    EXPECT_EQ(Status(effects), SDL_AUDIO_PAUSED) << "silent from the start";
    EXPECT_EQ(Status(MusicDevice()), SDL_AUDIO_PAUSED);

    auto* sfx = GameObject::Create("Sfx")->AddComponent<AudioSource>();
    auto tone = Tone();
    sfx->PlayOneShot(tone);
    EXPECT_EQ(Status(effects), SDL_AUDIO_PLAYING);
    Mix_HaltChannel(-1);
    w.Step(0.02);
    EXPECT_TRUE(AudioDevice::IsPaused());
    EXPECT_EQ(Status(effects), SDL_AUDIO_PAUSED);

    AudioSource* music = Music();
    music->SetMute(true);
    music->Play();
    w.Step(0.02);
    EXPECT_EQ(Status(MusicDevice()), SDL_AUDIO_PAUSED) << "muted music is not heard";
    EXPECT_TRUE(music->isPlaying()) << "but it goes on";
    music->SetMute(false);
    EXPECT_EQ(Status(MusicDevice()), SDL_AUDIO_PLAYING);
    w.Step(0.02);
    EXPECT_EQ(Status(MusicDevice()), SDL_AUDIO_PLAYING) << "audible music keeps its output awake";
    const SDL_AudioStatus effectsUnderMusic = GetParam().musicHasItsOwn ? SDL_AUDIO_PAUSED : SDL_AUDIO_PLAYING;
    EXPECT_EQ(Status(effects), effectsUnderMusic);

    sfx->PlayOneShot(tone);
    EXPECT_EQ(Status(effects), SDL_AUDIO_PLAYING) << "an effect over the music";
    Mix_HaltChannel(-1);
    w.Step(0.02);
    EXPECT_EQ(Status(effects), effectsUnderMusic);

    music->Stop();
    EXPECT_FALSE(music->isPlaying());
    w.Step(0.02);
    EXPECT_EQ(Status(MusicDevice()), SDL_AUDIO_PAUSED);
    EXPECT_EQ(Status(effects), SDL_AUDIO_PAUSED);
}

// The music's sound is let go of before it is freed, wherever it plays; a music file that
// cannot be read says so once and plays nothing.
TEST_P(AudioOutputs, MusicFreedWhilePlayingStopsFirstAndBrokenMusicPlaysNothing) {
    World w;
    AudioSource* music = Music();
    music->Play();
    ASSERT_TRUE(music->isPlaying());
    music->clip.reset();  // the last owner: the decoded or streamed sound is freed
    EXPECT_FALSE(MusicOutput::IsPlaying());
    EXPECT_FALSE(music->isPlaying());
    w.Step(0.02);
    EXPECT_EQ(Status(MusicDevice()), SDL_AUDIO_PAUSED);

    WriteFile(tmp / "broken.wav", "RIFFxxxxWAVEfmt not music");
    LogCapture log;
    AudioSource* broken = Music("broken.wav");
    ASSERT_TRUE(broken->clip) << "the file is there";
    broken->Play();
    broken->Play();
    EXPECT_FALSE(broken->isPlaying());
    EXPECT_EQ(log.Count("[Audio] Could not load music"), 1);
    w.Step(0.02);
    EXPECT_EQ(Status(MusicDevice()), SDL_AUDIO_PAUSED);
}

// What the music's own output is handed, a buffer at a time: the clip at its volume, from where
// it was, looping or ending in silence.
TEST(MusicCursor, FillsEachBufferFromWhereTheMusicWas) {
    const std::vector<int16_t> clip = {100, -100, 50};  // three mono frames
    struct Case {
        const char* what;
        bool loop, playing;
        int volume;
        size_t position;  // in frames
        int frames;       // asked for
        std::vector<int16_t> heard;
        size_t positionAfter;
        bool playingAfter;
    };
    const Case cases[] = {
        {"all of it, then silence", false, true, 128, 0, 5, {100, -100, 50, 0, 0}, 3, false},
        {"it ends on the buffer's last frame", false, true, 128, 1, 2, {-100, 50}, 3, false},
        {"looping comes round again", true, true, 128, 1, 7, {-100, 50, 100, -100, 50, 100, -100}, 2, true},
        {"at half volume", true, true, 64, 0, 3, {50, -50, 25}, 0, true},
        {"muted, it goes on silently", true, true, 0, 2, 4, {0, 0, 0, 0}, 0, true},
        {"stopped, nothing moves", true, false, 128, 1, 2, {0, 0}, 1, false},
    };
    for (const Case& c : cases) {
        MusicOutput::Cursor cursor;
        cursor.data = reinterpret_cast<const uint8_t*>(clip.data());
        cursor.size = clip.size() * sizeof(int16_t);
        cursor.position = c.position * sizeof(int16_t);
        cursor.format = AUDIO_S16SYS;
        cursor.volume = c.volume;
        cursor.loop = c.loop;
        cursor.playing = c.playing;
        std::vector<int16_t> out(static_cast<size_t>(c.frames), 1234);
        cursor.Fill(reinterpret_cast<uint8_t*>(out.data()), c.frames * 2, 0);
        EXPECT_EQ(out, c.heard) << c.what;
        EXPECT_EQ(cursor.position, c.positionAfter * sizeof(int16_t)) << c.what;
        EXPECT_EQ(cursor.playing, c.playingAfter) << c.what;
    }

    // A clip with no sound in it ends at once, looping or not, instead of going round forever.
    for (const bool loop : {false, true}) {
        MusicOutput::Cursor empty;
        empty.format = AUDIO_S16SYS;
        empty.volume = 128;
        empty.loop = loop;
        empty.playing = true;
        int16_t out[4] = {1, 1, 1, 1};
        empty.Fill(reinterpret_cast<uint8_t*>(out), sizeof out, 0);
        EXPECT_FALSE(empty.playing) << loop;
        EXPECT_EQ(out[3], 0) << loop;
    }
}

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
    EXPECT_EQ(log.Count("[Audio] No audio device"), 1) << "one line for the process";
}
