#pragma once
// For the sound tests: small 16-bit mono WAV files (a sine tone), and a machine whose
// audio driver does not exist.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/Audio/AudioDevice.h"

namespace zuv::testing {

inline void WriteToneWav(const std::filesystem::path& path, double seconds, int rate = 22050, double hz = 440) {
    const auto frames = static_cast<uint32_t>(seconds * rate);
    std::vector<int16_t> samples(frames);
    for (uint32_t i = 0; i < frames; ++i)
        samples[i] = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265358979 * hz * i / rate));
    const uint32_t dataBytes = frames * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

/// Sets an environment variable while it lives (unsets it for null), then puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* previous = std::getenv(name);
        had_ = previous != nullptr;
        if (had_) saved_ = previous;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            ::setenv(name_.c_str(), saved_.c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    bool had_ = false;
    std::string saved_;
};

/// Closes the audio device as it is made, before its owner's members change the driver.
struct AudioClosed {
    AudioClosed() { AudioDevice::Close(); }
};

/// While it lives, the audio device is closed and SDL is pointed at a driver that does not exist,
/// or, given a driver, at that driver with a device name no machine has.
class NoAudioDriver : AudioClosed {
public:
    explicit NoAudioDriver(const char* driver = nullptr)
        : driver_("SDL_AUDIODRIVER", driver ? driver : "no-such-driver"),
          device_("AUDIODEV", driver ? "zuv-no-such-device" : nullptr) {}

private:
    ScopedEnv driver_, device_;
};

/// While it lives, audio opens on one SDL driver: "dummy" opens a single output, so the music
/// shares the effects' device; "disk", written to /dev/null, opens several, as a sound server
/// does, so the music has an output of its own. Both keep time as a real device would.
class AudioDriver : AudioClosed {
public:
    explicit AudioDriver(const char* driver)
        : driver_("SDL_AUDIODRIVER", driver), file_("SDL_DISKAUDIOFILE", "/dev/null") {}
    ~AudioDriver() { AudioDevice::Close(); }

private:
    ScopedEnv driver_, file_;
};

}  // namespace zuv::testing
