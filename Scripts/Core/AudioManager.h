#pragma once
// The long-lived sound service: background music on one source, effects as overlapping
// one-shots on another, and the two stored mute flags.
#include <memory>
#include <string>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/Component.h"

namespace zuv {

class AudioManager : public Behaviour {
public:
    static inline Ref<AudioManager> Instance;

    Ref<AudioSource> musicSource;
    Ref<AudioSource> sfxSource;
    std::shared_ptr<AudioClip> cardSelectClip;
    std::shared_ptr<AudioClip> cardPlayClip;
    std::shared_ptr<AudioClip> trickWinClip;
    std::shared_ptr<AudioClip> uiLockClip;
    bool isMusicMuted = false;
    bool isSfxMuted = false;

    void Awake() override;
    void Start() override;

    // Effects; each plays nothing while effects are muted or a clip or source is missing.
    void PlaySelectSound();
    /// The card sound, at a pitch drawn from 0.9 to 1.1.
    void PlayCardPlaySound();
    void PlayTrickWinSound();
    void PlaySoundEffect(const std::string& clipName);
    void PlayClip(const std::shared_ptr<AudioClip>& clip, float volume);

    // The mute switches: each stores its flags and saves the store.
    void ToggleMusic(bool isMusicOn);
    void ToggleSFX(bool isSfxOn);
    void ToggleMute();

    void LoadSettings();

private:
    void ApplyMuteStates();
    void PlayEffect(const std::shared_ptr<AudioClip>& clip, float volume, float pitch);
};

}  // namespace zuv
