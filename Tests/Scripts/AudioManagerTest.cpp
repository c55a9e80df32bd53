// The sound service: stored mute flags read at creation and written by the switches, music
// that keeps running while muted, effects and the card sound's pitch, one service for the
// whole run, and a silent run on a machine without an audio device.
#include <gtest/gtest.h>

#include "Engine/Audio/AudioDevice.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Scripts/Core/AudioManager.h"
#include "Tests/Engine/Audio/AudioTestSupport.h"
#include "Tests/Engine/Platform/TempDir.h"

using namespace zuv;
using namespace zuv::testing;

namespace {

// Exercises the sound service on SDL's dummy driver and checks its mute flags, playing effects,
// pitch and stored settings. Each test has its own temporary folder with generated tones and a
// preference store; LoadService() builds a small scene from them and returns the one live
// AudioManager. Tests that need a device are skipped if none opens, and the last test forces that
// situation on purpose. Stored flags are mostly read after ReopenPrefs(), so that the saved data
// is checked and not just the values in memory.
constexpr double kDt = 0.02;

class Sound : public ::testing::Test {
protected:
    // The driver variable is set without overwriting, so a driver already chosen in the
    // environment wins.
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        // Must come before a service is loaded, because the service reads its mute flags when it
        // is created.
        PlayerPrefs::Open(dataDir());
        // The names match the clips loaded in LoadService(). Three seconds outlast the few frames
        // a test runs, so effects are still playing when they are counted.
        for (const char* name : {"music", "ui_select", "card_play", "trick_win", "ui_lock"})
            WriteToneWav(tmp / (std::string(name) + ".wav"), 3.0);
    }
    // Runs before the fixture's members are destroyed, so the store is closed while its folder
    // still exists.
    void TearDown() override {
        PlayerPrefs::Close();
        AudioDevice::Close();
    }

    std::filesystem::path dataDir() const { return tmp.path() / "data"; }
    void ReopenPrefs() {
        PlayerPrefs::Close();
        PlayerPrefs::Open(dataDir());
    }
    std::shared_ptr<AudioClip> Clip(const char* name) { return AudioClip::Load((tmp / (std::string(name) + ".wav")).string()); }

    /// Loads the start-up scene's sound service: effects on its own object, music on a child.
    AudioManager* LoadService() { return LoadService(w); }
    // Takes the world as a parameter so that a test with several cases can give each one a new
    // world, and with it a newly created service.
    AudioManager* LoadService(World& world) {
        SceneRegistry::Register("SoundScene", [this] {
            auto* root = GameObject::Create("Audio");
            // Added before the manager, so the source is already on the object when the manager is
            // created; only the music source is assigned by hand.
            root->AddComponent<AudioSource>();
            auto* m = root->AddComponent<AudioManager>();
            auto* music = GameObject::Create("Music", root)->AddComponent<AudioSource>();
            music->clip = AudioClip::LoadMusic((tmp / "music.wav").string());
            music->loop = true;
            m->musicSource = music;
            m->cardSelectClip = Clip("ui_select");
            m->cardPlayClip = Clip("card_play");
            m->trickWinClip = Clip("trick_win");
            m->uiLockClip = Clip("ui_lock");
        });
        world.LoadSceneNow("SoundScene");
        world.Step(kDt);
        // Returns the current instance, which need not be the one just built: if an earlier
        // service is still alive, that one is kept.
        return AudioManager::Instance.Get();
    }

    // Declared before the world and therefore destroyed after it, so the files outlast the objects
    // that loaded them.
    TempDir tmp;
    World w;
};

class AudibleSound : public Sound {
protected:
    void SetUp() override {
        // Has to run first, because it sets the driver that opening the device depends on.
        Sound::SetUp();
        // A skip during SetUp() also keeps the test body from running.
        if (!AudioDevice::Open()) GTEST_SKIP() << "no dummy audio driver";
    }
};

}  // namespace

TEST_F(AudibleSound, StoredFlagsAreReadAtCreationAndOnlyOneMeansMuted) {
    struct Case {
        int music, sfx;  // stored values, -1 when absent
        bool musicMuted, sfxMuted;
    };
    // Only a stored 1 mutes: in the third case music is stored as 2 and stays audible, while
    // effects stored as 1 are muted. The first case writes no keys and shows that both default to
    // audible.
    const Case cases[] = {{-1, -1, false, false}, {1, 0, true, false}, {2, 1, false, true}, {1, 1, true, true}};
    for (const Case& c : cases) {
        World world;
        // The store outlives the world of each case, so old flags are removed before the new
        // service reads them.
        PlayerPrefs::DeleteAll();
        if (c.music >= 0) PlayerPrefs::SetInt("MusicMuted", c.music);
        if (c.sfx >= 0) PlayerPrefs::SetInt("SfxMuted", c.sfx);
        AudioManager* audio = LoadService(world);
        ASSERT_TRUE(audio);
        const std::string what = "stored " + std::to_string(c.music) + "/" + std::to_string(c.sfx);
        EXPECT_EQ(audio->isMusicMuted, c.musicMuted) << what;
        EXPECT_EQ(audio->isSfxMuted, c.sfxMuted) << what;
        EXPECT_EQ(audio->musicSource->mute(), c.musicMuted) << what;
        EXPECT_EQ(audio->sfxSource->mute(), c.sfxMuted) << what;
        EXPECT_TRUE(audio->musicSource->isPlaying()) << what << ": muted music still runs";
    }
}

TEST_F(AudibleSound, SwitchesStoreTheirFlagAndMuteWithoutStopping) {
    AudioManager* audio = LoadService();
    ASSERT_TRUE(audio);
    // The argument means "on", so false mutes and stores 1, while true unmutes and stores 0.
    audio->ToggleMusic(false);
    audio->ToggleSFX(false);
    EXPECT_TRUE(audio->musicSource->mute());
    EXPECT_TRUE(audio->sfxSource->mute());
    EXPECT_TRUE(audio->musicSource->isPlaying());
    ReopenPrefs();
    EXPECT_EQ(PlayerPrefs::GetInt("MusicMuted", -1), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("SfxMuted", -1), 1);

    audio->ToggleMusic(true);
    ReopenPrefs();
    EXPECT_EQ(PlayerPrefs::GetInt("MusicMuted", -1), 0);
    EXPECT_FALSE(audio->musicSource->mute());
}

TEST_F(AudibleSound, OneSwitchForBothFollowsTheEffectsFlag) {
    struct Case {
        bool musicOn, sfxOn;
        bool afterFirst, afterSecond;  // both flags after each press
    };
    // Each press sets both flags to the opposite of the effects flag. With music off and effects
    // on, the first press mutes both and the second unmutes both. With music on and effects off,
    // the first press unmutes both, so the music plays on.
    const Case cases[] = {{false, true, true, false}, {true, false, false, true}, {true, true, true, false}};
    for (const Case& c : cases) {
        World world;
        AudioManager* audio = LoadService(world);
        // Both are set explicitly, because the case before left its flags in the preferences that
        // the new service reads.
        audio->ToggleMusic(c.musicOn);
        audio->ToggleSFX(c.sfxOn);
        for (bool expected : {c.afterFirst, c.afterSecond}) {
            audio->ToggleMute();
            EXPECT_EQ(audio->isMusicMuted, expected);
            EXPECT_EQ(audio->isSfxMuted, expected);
            EXPECT_EQ(audio->musicSource->mute(), expected);
            EXPECT_EQ(audio->sfxSource->mute(), expected);
            ReopenPrefs();
            EXPECT_EQ(PlayerPrefs::GetInt("MusicMuted", -1), expected ? 1 : 0);
            EXPECT_EQ(PlayerPrefs::GetInt("SfxMuted", -1), expected ? 1 : 0);
        }
    }
}

TEST_F(AudibleSound, MutedEffectsPlayNothingWhileTheMusicGoesOn) {
    AudioManager* audio = LoadService();
    // Covers both ways to start an effect: three by their own method and one by name.
    auto playAll = [&] {
        audio->PlaySelectSound();
        audio->PlayCardPlaySound();
        audio->PlayTrickWinSound();
        audio->PlaySoundEffect("ui_lock");
    };
    audio->ToggleSFX(false);
    playAll();
    EXPECT_EQ(audio->sfxSource->PlayingOneShotCount(), 0u);
    EXPECT_TRUE(audio->musicSource->isPlaying());
    EXPECT_FALSE(audio->musicSource->mute());

    audio->ToggleSFX(true);
    playAll();
    // No frame runs between the calls, so the four effects must play side by side on one source
    // instead of cutting each other off.
    EXPECT_EQ(audio->sfxSource->PlayingOneShotCount(), 4u) << "effects overlap";
}

TEST_F(AudibleSound, CardSoundVariesInPitchAndTheNextClickIsAtPitchOne) {
    AudioManager* audio = LoadService();
    // Both start outside the expected range, so the first pitch replaces them both.
    float low = 2, high = 0;
    for (int i = 0; i < 40; ++i) {
        audio->PlayCardPlaySound();
        low = std::min(low, audio->sfxSource->pitch);
        high = std::max(high, audio->sfxSource->pitch);
    }
    EXPECT_GE(low, 0.9f);
    EXPECT_LE(high, 1.1f);
    // Rules out a constant pitch, which would pass the two range checks above.
    EXPECT_GT(high - low, 0.05f);
    // Steps of 0.01 from 0.9 to 1.1, both ends included, make 21 pitches, so at least 19 of the 40
    // plays must reuse a cached one.
    EXPECT_LE(audio->cardPlayClip->cachedPitchCount(), 21u) << "resampled once per pitch step";
    // Clicks and card sounds share one source, so the click has to set the pitch back or it would
    // keep the last card's.
    audio->PlaySelectSound();
    EXPECT_EQ(audio->sfxSource->pitch, 1.0f);
}

TEST_F(AudibleSound, UnknownEffectNameLogsAndPlaysNothing) {
    AudioManager* audio = LoadService();
    LogCapture log;
    audio->PlaySoundEffect("ui_error");
    EXPECT_TRUE(log.ContainsExact("AudioManager: Sound not found: ui_error"));
    EXPECT_EQ(audio->sfxSource->PlayingOneShotCount(), 0u);
}

TEST_F(AudibleSound, ALaterServiceRemovesItselfAndTheFirstPlaysOn) {
    AudioManager* first = LoadService();
    ASSERT_TRUE(first);
    first->ToggleMusic(false);
    // The stored flag now disagrees with the one in memory. If the later service took over or
    // reread it, isMusicMuted would turn false.
    PlayerPrefs::SetInt("MusicMuted", 0);  // the flags in memory are the first service's own
    // The scene builds a second service beside the first; two frames later only the first may
    // remain.
    SceneManager::LoadScene("SoundScene");
    w.Step(kDt);
    w.Step(kDt);
    EXPECT_EQ(AudioManager::Instance.Get(), first);
    EXPECT_EQ(w.FindObjectsOfType<AudioManager>().size(), 1u);
    EXPECT_TRUE(first->isMusicMuted);
    EXPECT_TRUE(first->musicSource->isPlaying());
}

// Uses the plain fixture, because the audible one would skip the test as soon as the device fails
// to open.
TEST_F(Sound, WithoutADeviceTheServiceRunsSilentAfterOneLogLine) {
    NoAudioDriver noDriver;
    // Starts before the attempt to open the device, so the single line expected below covers the
    // opening, the loading and the playing together.
    LogCapture log;
    EXPECT_FALSE(AudioDevice::Open());
    AudioManager* audio = LoadService();
    ASSERT_TRUE(audio);
    audio->PlaySelectSound();
    audio->PlayCardPlaySound();
    audio->ToggleMute();
    EXPECT_FALSE(audio->musicSource->isPlaying());
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("[Audio] No audio device"));
    ReopenPrefs();
    // Effects started out audible, so the one press of ToggleMute() must have stored 1 even
    // without a device.
    EXPECT_EQ(PlayerPrefs::GetInt("SfxMuted", -1), 1) << "the switches still work";
}
