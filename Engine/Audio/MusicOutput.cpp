/*
 * Plays one music clip either on a second SDL device or, where that did not open, through the
 * mixer's music stream; a device id of 0 selects the mixer path. On its own device a callback on
 * SDL's thread copies the clip's bytes through a Cursor, which this side changes under the
 * device's lock. The device is kept resting while the cursor is stopped or at volume 0, so calls
 * that change the cursor wake or rest it afterwards. Open must come before Play for the own device
 * to be used, and Close returns the state to the shared path.
 */
#include "Engine/Audio/MusicOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioDevice.h"
#include "Engine/Audio/DeviceRest.h"
#include "Engine/Core/Log.h"

namespace zuv {
namespace {

struct OutputState {
    DeviceRest output;  // the music's own output; its id is 0 when the music shares the mixer's
    uint8_t silence = 0;
    bool sharingLogged = false;
    MusicOutput::Cursor cursor;  // read by the output's thread under the device's lock; set here only
};

OutputState& State() {
    static OutputState s;
    return s;
}

void FillOutput(void*, Uint8* out, int length) {
    OutputState& s = State();
    s.cursor.Fill(out, length, s.silence);
}

/// Holds the output's lock for a change the output's thread must see whole.
class Locked {
public:
    explicit Locked(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device_); }
    ~Locked() { SDL_UnlockAudioDevice(device_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    SDL_AudioDeviceID device_;
};

bool CursorAudible(const OutputState& s) {
    Locked lock(s.output.device);
    return s.cursor.playing && s.cursor.volume > 0;
}

}  // namespace

// Copies in runs that stop at the clip's end. With 4096 bytes wanted and 1000 left of a 10000-byte
// clip, the first run mixes 1000; a looping clip then restarts and mixes 3096 from its start,
// while a clip played once leaves those 3096 as silence and clears `playing`. At volume 0 the
// position still advances, only the mixing is skipped.
void MusicOutput::Cursor::Fill(uint8_t* out, int length, uint8_t silence) {
    if (length <= 0) return;
    std::memset(out, silence, static_cast<size_t>(length));
    if (!playing) return;
    // An empty clip ends at once.
    if (!data || size == 0) {
        playing = false;
        return;
    }
    size_t left = static_cast<size_t>(length);
    while (left > 0 && position < size) {
        const size_t n = std::min(left, size - position);
        if (volume > 0) SDL_MixAudioFormat(out, data + position, format, static_cast<Uint32>(n), volume);
        out += n;
        left -= n;
        position += n;
        if (position >= size && loop) position = 0;
    }
    if (position >= size) playing = false;
}

void MusicOutput::Open() {
    OutputState& s = State();
    if (s.output.device != 0) return;
    SDL_AudioSpec want{};
    want.freq = AudioDevice::Frequency();
    want.format = AudioDevice::Format();
    want.channels = static_cast<Uint8>(AudioDevice::Channels());
    want.samples = kBufferFrames;
    want.callback = FillOutput;
    SDL_AudioSpec have{};
    // No change allowed: SDL converts for the hardware, so the clips decoded in the mixer's
    // format play as they are.
    s.output = {SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0), false};
    if (s.output.device == 0) {
        if (!s.sharingLogged)
            Log::Info(std::string("[Audio] The music shares the effects' output (no second output: ") + SDL_GetError() +
                      ")");
        s.sharingLogged = true;
        return;
    }
    s.silence = have.silence;
    // SDL opens a device paused, so the callback does not run yet and the cursor can be set
    // without the lock.
    s.cursor = {};
    s.cursor.format = want.format;
    s.output.Rest();  // silent until the music plays
}

void MusicOutput::Close() {
    OutputState& s = State();
    if (s.output.device == 0) return;
    s.output.Wake();  // closing joins the output's thread, which must not wait on our lock
    SDL_CloseAudioDevice(s.output.device);
    s.output.device = 0;
    // Reset only after the close, when the output's thread is gone and cannot be reading the
    // cursor.
    s.cursor = {};
}

bool MusicOutput::HasOwnDevice() { return State().output.device != 0; }
uint32_t MusicOutput::DeviceId() { return State().output.device; }

bool MusicOutput::Play(AudioClip& clip, bool loop, int volume) {
    if (!AudioDevice::IsOpen()) return false;
    OutputState& s = State();
    volume = std::clamp(volume, 0, MIX_MAX_VOLUME);
    if (s.output.device == 0) {
        Mix_Music* music = clip.Music();
        if (!music) return false;
        AudioDevice::Resume();
        Mix_VolumeMusic(volume);
        // For music, -1 repeats without end and 1 plays the clip once; Mix_PlayChannel counts
        // differently, taking 0 for once.
        return Mix_PlayMusic(music, loop ? -1 : 1) == 0;
    }
    Mix_Chunk* chunk = clip.MusicInMemory();
    if (!chunk) return false;
    {
        // Data, size and position must change together: a buffer filled in between could read the
        // new clip at the old position.
        Locked lock(s.output.device);
        s.cursor.data = chunk->abuf;
        s.cursor.size = chunk->alen;
        s.cursor.position = 0;
        s.cursor.volume = volume;
        s.cursor.loop = loop;
        s.cursor.playing = true;
    }
    // The cursor is complete before the thread may run. A clip started at volume 0 does not wake
    // the output; SetVolume does so once it can be heard.
    if (volume > 0) s.output.Wake();
    // A clip played once falls silent without any further call, so the world has to look for that
    // moment and rest the output.
    if (!loop) AudioDevice::WatchForSilence();
    return true;
}

void MusicOutput::Stop() {
    if (!AudioDevice::IsOpen()) return;
    OutputState& s = State();
    if (s.output.device == 0) {
        Mix_HaltMusic();
        return;
    }
    {
        Locked lock(s.output.device);
        // Dropping the pointer as well as the flag means the output holds no address in the chunk
        // once the lock is released, which is what Forget counts on.
        s.cursor.playing = false;
        s.cursor.data = nullptr;
        s.cursor.size = 0;
    }
    s.output.Rest();
}

void MusicOutput::SetVolume(int volume) {
    if (!AudioDevice::IsOpen()) return;
    OutputState& s = State();
    volume = std::clamp(volume, 0, MIX_MAX_VOLUME);
    if (s.output.device == 0) {
        Mix_VolumeMusic(volume);
        if (volume > 0 && Mix_PlayingMusic())
            AudioDevice::Resume();
        else
            AudioDevice::WatchForSilence();
        return;
    }
    {
        Locked lock(s.output.device);
        s.cursor.volume = volume;
    }
    // Resting at volume 0 also stops the callback, so the clip holds its position and goes on from
    // there when the volume rises; IsPlaying stays true meanwhile.
    if (CursorAudible(s))
        s.output.Wake();
    else
        s.output.Rest();
}

bool MusicOutput::IsPlaying() {
    if (!AudioDevice::IsOpen()) return false;
    OutputState& s = State();
    if (s.output.device == 0) return Mix_PlayingMusic() != 0;
    Locked lock(s.output.device);
    return s.cursor.playing;
}

bool MusicOutput::IsAudible() {
    if (!AudioDevice::IsOpen()) return false;
    OutputState& s = State();
    // Passing -1 reads the music volume without changing it.
    if (s.output.device == 0) return Mix_PlayingMusic() && !Mix_PausedMusic() && Mix_VolumeMusic(-1) > 0;
    return CursorAudible(s);
}

void MusicOutput::RestIfSilent() {
    OutputState& s = State();
    if (s.output.device != 0 && !s.output.resting && !CursorAudible(s)) s.output.Rest();
}

bool MusicOutput::MayEndByItself() {
    OutputState& s = State();
    // A resting output does not advance its cursor, so its clip cannot reach the end until
    // something wakes it.
    if (s.output.device == 0 || s.output.resting) return false;
    Locked lock(s.output.device);
    return s.cursor.playing && !s.cursor.loop;
}

void MusicOutput::Forget(const Mix_Chunk* chunk) {
    OutputState& s = State();
    // Only this thread sets the cursor's clip, so it reads it without the lock.
    if (chunk && chunk->abuf && s.output.device != 0 && s.cursor.data == chunk->abuf) Stop();
}

}  // namespace zuv
