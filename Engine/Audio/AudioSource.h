#pragma once
// A sound source on an object. `Play` plays its own clip (a music clip on the music's output,
// an effect on a channel of its own, looping when `loop`); `PlayOneShot`
// overlaps effects on free channels. Muting sets the volume to zero and never stops a sound.
#include <memory>
#include <vector>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Core/Component.h"

namespace zuv {

class AudioSource : public Behaviour {
public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    /// Playback rate of the next sound started on this source (1 = as recorded).
    float pitch = 1;

    void Play();
    void Stop();
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);
    /// Whether the source's own clip is playing (one-shots do not count).
    bool isPlaying() const;
    /// One-shots of this source still sounding.
    size_t PlayingOneShotCount() const;

    bool mute() const { return mute_; }
    void SetMute(bool muted);
    float volume() const { return volume_; }
    void SetVolume(float volume);

    void OnDestroy() override;
    ~AudioSource() override;

private:
    struct Voice {
        int channel = -1;
        Mix_Chunk* chunk = nullptr;
        float scale = 1;
    };
    bool Owns(const Voice& v) const;
    void ApplyVolume();
    int MixerVolume(float scale) const;

    bool mute_ = false;
    float volume_ = 1;
    Voice main_;
    bool playingMusic_ = false;
    std::vector<Voice> oneShots_;
};

}  // namespace zuv
