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

/// While it lives, the audio device is closed and SDL is pointed at a driver that does not exist,
/// or, given a driver, at that driver with a device name no machine has.
class NoAudioDriver {
public:
    explicit NoAudioDriver(const char* driver = nullptr) {
        AudioDevice::Close();
        Set("SDL_AUDIODRIVER", driver ? driver : "no-such-driver", driverSaved_);
        Set("AUDIODEV", driver ? "zuv-no-such-device" : nullptr, deviceSaved_);
    }
    ~NoAudioDriver() {
        Restore("SDL_AUDIODRIVER", driverSaved_);
        Restore("AUDIODEV", deviceSaved_);
    }
    NoAudioDriver(const NoAudioDriver&) = delete;
    NoAudioDriver& operator=(const NoAudioDriver&) = delete;

private:
    struct Saved {
        bool had = false;
        std::string value;
    };
    static void Set(const char* name, const char* value, Saved& saved) {
        const char* previous = std::getenv(name);
        saved.had = previous != nullptr;
        if (saved.had) saved.value = previous;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    static void Restore(const char* name, const Saved& saved) {
        if (saved.had)
            ::setenv(name, saved.value.c_str(), 1);
        else
            ::unsetenv(name);
    }

    Saved driverSaved_, deviceSaved_;
};

}  // namespace zuv::testing
