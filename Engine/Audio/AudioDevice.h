#pragma once
// The process's one audio output. Audio is optional: when no device opens, the client runs
// silent and says so in one log line; sources then play nothing.
#include <cstdint>

namespace zuv {

class AudioDevice {
public:
    /// Opens the mixer (once); false, with a single log line per process, when there is no device.
    static bool Open();
    static void Close();
    static bool IsOpen();

    /// The device's output format, valid while open.
    static int Frequency();
    static uint16_t Format();
    static int Channels();
    /// Grows every time a device opens, so clips know when their converted sound is stale.
    static uint32_t Generation();
};

}  // namespace zuv
