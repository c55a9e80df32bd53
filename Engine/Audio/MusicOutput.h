#pragma once
// Where the music plays. Where the audio driver opens a second output, as a sound server does,
// the music has one of its own with a deep buffer: while music plays on a still screen its
// thread wakes about 11 times a second instead of 43, and the effects keep the mixer's short
// buffer (an effect starts within one 23 ms buffer of its call) on a device that rests between
// sounds. The clip is decoded once into the mixer's format and held in memory, so that thread
// reads no file. Where only one output opens (SDL's dummy driver, an ALSA card with nothing
// mixing in front of it) the music plays through the mixer's music stream on the effects'
// device, streamed from its file.
#include <cstddef>
#include <cstdint>

struct Mix_Chunk;

namespace zuv {

class AudioClip;

class MusicOutput {
public:
    /// Sample frames in each buffer of the music's own output (93 ms at 44.1 kHz): a change of
    /// the music (start, stop, volume) is heard within about two buffers.
    static constexpr int kBufferFrames = 4096;

    /// Plays a music clip from its start, in place of what played; false when it cannot play.
    /// `volume` runs from 0 to the mixer's 128.
    static bool Play(AudioClip& clip, bool loop, int volume);
    static void Stop();
    static void SetVolume(int volume);
    static bool IsPlaying();
    /// Playing at a volume above 0.
    static bool IsAudible();

    /// Whether the music has an output of its own; false while audio is closed and where the
    /// driver opens only one.
    static bool HasOwnDevice();
    /// SDL's id of that output (0 when there is none), for what SDL says of it.
    static uint32_t DeviceId();

    /// The sound the music's output is handed: a clip's bytes read from `position` on, at a
    /// volume, looping or ending. Its thread fills each buffer with it.
    struct Cursor {
        const uint8_t* data = nullptr;
        size_t size = 0;
        size_t position = 0;
        uint16_t format = 0;
        int volume = 0;
        bool loop = false;
        bool playing = false;

        /// Writes the next `length` bytes: the clip mixed in at the volume, silence after its
        /// end (when it does not loop); `out` starts as silence.
        void Fill(uint8_t* out, int length, uint8_t silence);
    };

    // The audio device's own calls: the output opens with the mixer and closes before it, and
    // after each frame rests when nothing more can be heard.
    static void Open();
    static void Close();
    static void RestIfSilent();
    /// Whether a clip played without looping may still end by itself on the own output.
    static bool MayEndByItself();
    /// A clip's decoded music is being freed: the output lets go of it first.
    static void Forget(const Mix_Chunk* chunk);
};

}  // namespace zuv
