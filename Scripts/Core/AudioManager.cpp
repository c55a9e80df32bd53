/*
 * Keeps the mute flags, their stored copies and the two audio sources in step. Awake loads the
 * flags and Start begins the music, while each switch updates flag, source and store together.
 * Effects all end in `PlayEffect`, the one place that tests for muting and for a missing clip or
 * source.
 */
#include "Scripts/Core/AudioManager.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Scripts/Core/PrefKeys.h"

namespace zuv {

void AudioManager::Awake() {
    if (!ClaimSingleton(Instance, this)) return;
    LoadSettings();
    // Found after the settings were applied, so a source picked up here first gets its mute state
    // from Start.
    if (!sfxSource) sfxSource = GetComponent<AudioSource>();
}

void AudioManager::Start() {
    if (AudioSource* music = musicSource.Get(); music && music->clip && !music->isPlaying()) music->Play();
    ApplyMuteStates();
}

void AudioManager::LoadSettings() {
    // A key that was never stored reads as 0, so sound is on by default.
    isMusicMuted = PlayerPrefs::GetInt(PrefKeys::MUSIC_MUTED, 0) == 1;
    isSfxMuted = PlayerPrefs::GetInt(PrefKeys::SFX_MUTED, 0) == 1;
    ApplyMuteStates();
}

void AudioManager::ApplyMuteStates() {
    if (AudioSource* music = musicSource.Get()) music->SetMute(isMusicMuted);
    if (AudioSource* sfx = sfxSource.Get()) sfx->SetMute(isSfxMuted);
}

void AudioManager::PlaySelectSound() { PlayClip(cardSelectClip, 1); }

void AudioManager::PlayCardPlaySound() {
    // No pitch is drawn for a sound that has no source to play on.
    if (!sfxSource) return;
    PlayEffect(cardPlayClip, 1, Random::Range(0.9f, 1.1f));
}

void AudioManager::PlayTrickWinSound() { PlayClip(trickWinClip, 1); }

void AudioManager::PlaySoundEffect(const std::string& clipName) {
    if (clipName == "ui_lock") {
        PlayClip(uiLockClip, 1);
        return;
    }
    Log::Warning("AudioManager: Sound not found: " + clipName);
}

void AudioManager::PlayClip(const std::shared_ptr<AudioClip>& clip, float volume) { PlayEffect(clip, volume, 1); }

void AudioManager::PlayEffect(const std::shared_ptr<AudioClip>& clip, float volume, float pitch) {
    AudioSource* sfx = sfxSource.Get();
    if (!clip || !sfx || isSfxMuted) return;
    // The pitch stays on the source after a play, so it is written each time; the 1 from
    // `PlayClip` clears what the last card sound drew.
    sfx->pitch = pitch;
    sfx->PlayOneShot(clip, volume);
}

void AudioManager::ToggleMusic(bool isMusicOn) {
    // The argument says "on" but the flag and the store say "muted": passing true stores 0.
    isMusicMuted = !isMusicOn;
    if (AudioSource* music = musicSource.Get()) music->SetMute(isMusicMuted);
    PlayerPrefs::SetInt(PrefKeys::MUSIC_MUTED, isMusicMuted ? 1 : 0);
    PlayerPrefs::Save();
}

void AudioManager::ToggleSFX(bool isSfxOn) {
    isSfxMuted = !isSfxOn;
    if (AudioSource* sfx = sfxSource.Get()) sfx->SetMute(isSfxMuted);
    PlayerPrefs::SetInt(PrefKeys::SFX_MUTED, isSfxMuted ? 1 : 0);
    PlayerPrefs::Save();
}

void AudioManager::ToggleMute() {
    // The effects flag alone decides for both: with music muted and effects on, one call mutes
    // both, and the next turns both on.
    const bool muted = !isSfxMuted;
    isMusicMuted = muted;
    isSfxMuted = muted;
    ApplyMuteStates();
    PlayerPrefs::SetInt(PrefKeys::MUSIC_MUTED, muted ? 1 : 0);
    PlayerPrefs::SetInt(PrefKeys::SFX_MUTED, muted ? 1 : 0);
    PlayerPrefs::Save();
}

}  // namespace zuv
