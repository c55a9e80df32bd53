#pragma once
// The process's audio output: the mixer's device, where the effects play (and the music, where
// it has no output of its own: see MusicOutput). Audio is optional: when no device opens, the
// client runs silent and says so in one log line; sources then play nothing.
#include <cstdint>

namespace zuv {

class AudioDevice {
public:
    /// Opens the mixer (once); false, with a single log line per process, when there is no device.
    static bool Open();
    /// Closes the mixer, and lets go of an audio subsystem that opened no device; call it before
    /// SDL_Quit, which would otherwise wait on a resting device.
    static void Close();
    static bool IsOpen();

    /// Sample frames in each buffer the device asks the mixer for: its thread wakes once a buffer
    /// while anything on it plays, and an effect starts within about one buffer of its call.
    static constexpr int kBufferFrames = 1024;

    /// The device's output format, valid while open.
    static int Frequency();
    static uint16_t Format();
    static int Channels();
    /// Grows every time a device opens, so clips know when their converted sound is stale.
    static uint32_t Generation();

    /// SDL's id of the mixer's device (0 when closed or not found), for what SDL says of it.
    static uint32_t DeviceId();

    /// While nothing on it can be heard (no effect sounding, and the music on an output of its
    /// own, stopped or at volume 0) the device is paused, so a silent client mixes nothing.
    /// Sources resume it before they play or turn a sound up; the current world then checks
    /// after each frame whether it (and the music's own output) fell silent.
    static void Resume();
    /// Has the current world check after each frame, without waking the device.
    static void WatchForSilence();
    /// Pauses the device when nothing can be heard.
    static void PauseIfSilent();
    static bool IsPaused();
    /// Whether an effect is sounding (it ends by itself, so someone should look again soon).
    static bool EffectsSounding();
};

}  // namespace zuv
