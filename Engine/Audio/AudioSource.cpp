/*
 * Turns a source's requests into SDL_mixer channels for effects and MusicOutput calls for music. A
 * started effect is remembered as a Voice, and because the mixer hands a finished channel on to
 * other sounds, a Voice is checked with Owns before its channel is touched. Music has no Voice:
 * playingMusic_ together with the file-wide g_musicOwner tells whether this source still holds the
 * one music output. Changes of volume and mute reach sounds already running through ApplyVolume.
 */
#include "Engine/Audio/AudioSource.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "Engine/Audio/AudioDevice.h"
#include "Engine/Audio/MusicOutput.h"

namespace zuv {
namespace {

// The source whose clip owns the music's output (one music at a time).
const AudioSource* g_musicOwner = nullptr;

}  // namespace

// Scales first and clamps after, so a scale above 1 can make up for a low volume_: 0.5 * 1.5 gives
// 0.75, which is 96 of the mixer's 128.
int AudioSource::MixerVolume(float scale) const {
    if (mute_) return 0;
    const float v = std::clamp(volume_ * scale, 0.0f, 1.0f);
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

// A playing channel may carry someone else's sound by now, so the chunk must match too; otherwise
// a stale Voice could halt it or change its volume.
bool AudioSource::Owns(const Voice& v) const {
    return v.channel >= 0 && v.chunk && Mix_Playing(v.channel) && Mix_GetChunk(v.channel) == v.chunk;
}

void AudioSource::Play() {
    Stop();
    if (!clip || !AudioDevice::IsOpen()) return;
    if (clip->isMusic()) {
        if (MusicOutput::Play(*clip, loop, MixerVolume(1))) {
            playingMusic_ = true;
            // The previous owner keeps its playingMusic_ flag, but its Stop and isPlaying also
            // compare g_musicOwner, so it cannot stop this clip.
            g_musicOwner = this;
        }
        return;
    }
    AudioDevice::Resume();
    Mix_Chunk* chunk = clip->ChunkAtPitch(pitch);
    if (!chunk) return;
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) return;
    main_ = {channel, chunk, 1};
    Mix_Volume(channel, MixerVolume(1));
}

void AudioSource::Stop() {
    if (!AudioDevice::IsOpen()) {
        main_ = {};
        playingMusic_ = false;
        return;
    }
    if (playingMusic_ && g_musicOwner == this) {
        MusicOutput::Stop();
        g_musicOwner = nullptr;
    }
    playingMusic_ = false;
    if (Owns(main_)) Mix_HaltChannel(main_.channel);
    main_ = {};
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot || oneShot->isMusic() || !AudioDevice::IsOpen()) return;
    AudioDevice::Resume();
    Mix_Chunk* chunk = oneShot->ChunkAtPitch(pitch);
    if (!chunk) return;
    const int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel < 0) return;  // every channel busy: this one is dropped
    Mix_Volume(channel, MixerVolume(volumeScale));
    // Finished voices are swept out whenever a new one is added, which keeps the list from growing
    // with every effect played.
    oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(), [&](const Voice& v) { return !Owns(v); }),
                    oneShots_.end());
    oneShots_.push_back({channel, chunk, volumeScale});
}

bool AudioSource::isPlaying() const {
    if (!AudioDevice::IsOpen()) return false;
    if (playingMusic_) return g_musicOwner == this && MusicOutput::IsPlaying();
    return Owns(main_);
}

size_t AudioSource::PlayingOneShotCount() const {
    if (!AudioDevice::IsOpen()) return 0;
    return static_cast<size_t>(std::count_if(oneShots_.begin(), oneShots_.end(), [&](const Voice& v) { return Owns(v); }));
}

void AudioSource::SetMute(bool muted) {
    mute_ = muted;
    ApplyVolume();
}

void AudioSource::SetVolume(float volume) {
    volume_ = volume;
    ApplyVolume();
}

void AudioSource::ApplyVolume() {
    if (!AudioDevice::IsOpen()) return;
    if (playingMusic_ && g_musicOwner == this) MusicOutput::SetVolume(MixerVolume(1));
    const bool effects =
        Owns(main_) || std::any_of(oneShots_.begin(), oneShots_.end(), [&](const Voice& v) { return Owns(v); });
    // With no effect of its own sounding, a source does not wake the mixer's device here.
    if (!effects) return;
    AudioDevice::Resume();
    if (Owns(main_)) Mix_Volume(main_.channel, MixerVolume(1));
    for (const Voice& v : oneShots_)
        if (Owns(v)) Mix_Volume(v.channel, MixerVolume(v.scale));
}

AudioSource::~AudioSource() { OnDestroy(); }

void AudioSource::OnDestroy() {
    Stop();
    if (!AudioDevice::IsOpen()) return;
    for (const Voice& v : oneShots_)
        if (Owns(v)) Mix_HaltChannel(v.channel);
    oneShots_.clear();
}

}  // namespace zuv
