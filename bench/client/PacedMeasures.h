#pragma once
// Figures the client benchmarks share: this process's CPU seconds, its resident memory, and
// its CPU use while a world runs on the client's frame pacer in real time, with and without
// the music.
#include <poll.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "Engine/Audio/MusicOutput.h"
#include "Engine/Core/FramePacer.h"
#include "Engine/Core/World.h"
#include "Scripts/Core/AudioManager.h"

namespace zuv::bench {

inline double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

/// A field of /proc/self/status in megabytes ("VmRSS:", "VmHWM:").
inline double StatusMegabytes(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = field;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + key.size()) / 1024.0;
    return 0;
}

/// What a thread costs here that does nothing but wake every `period` seconds, as the audio
/// device's thread wakes once a buffer while music plays: the floor under the music's figures.
/// Timer wake-ups cost far more in some virtual machines than on bare hardware.
inline double WakeFloorPercent(double period, double seconds) {
    double percent = 0;
    std::thread([&] {
        const auto threadCpu = [] {
            timespec t{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
        };
        const int wakes = std::max(1, static_cast<int>(seconds / period));
        const double cpu0 = threadCpu();
        const auto wall0 = std::chrono::steady_clock::now();
        auto next = wall0;
        for (int i = 0; i < wakes; ++i) {
            next +=
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(period));
            std::this_thread::sleep_until(next);
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        percent = 100.0 * (threadCpu() - cpu0) / wall;
    }).join();
    return percent;
}

/// The floor line printed under the music's figures.
inline void PrintMusicFloor(int bufferFrames, int frequency, double seconds) {
    if (frequency <= 0) return;
    const double period = static_cast<double>(bufferFrames) / frequency;
    std::printf(
        "%-34s CPU %6.2f %% of one core: a bare thread waking once a buffer (%d frames at %d Hz, every "
        "%.1f ms),\n",
        "the floor under the music", WakeFloorPercent(period, seconds), bufferFrames, frequency, period * 1000);
    std::printf("%-34s as the audio device's thread does while music plays (the buffer size asked for)\n", "");
}

struct PacedUse {
    double cpuPercent = 0;
    double wallSeconds = 0;
    uint64_t frames = 0;
};

/// The wall clock for the client's frame pacer, without input: waits are plain sleeps (or polls
/// of the world's watched sockets) that end at the measurement's end at the latest.
class SleepingFrameClock final : public FrameClock {
public:
    explicit SleepingFrameClock(std::chrono::steady_clock::time_point end) : end_(end) {}
    double Now() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void Sleep(double seconds) override { SleepUpTo(seconds); }
    bool WaitForInput(double seconds, std::span<const WatchedSocket> sockets) override {
        if (sockets.empty()) {
            SleepUpTo(seconds);
        } else {
            std::vector<pollfd> fds;
            for (const WatchedSocket& s : sockets)
                fds.push_back({s.fd, static_cast<short>(s.write ? POLLOUT : POLLIN), 0});
            const double left = std::chrono::duration<double>(end_ - std::chrono::steady_clock::now()).count();
            const int ms = static_cast<int>(std::ceil(std::max(0.0, std::min({seconds, left, 1e6})) * 1000));
            if (::poll(fds.data(), fds.size(), ms) > 0) return true;
        }
        return std::chrono::steady_clock::now() >= end_;
    }

private:
    void SleepUpTo(double seconds) {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                   std::chrono::duration<double>(std::min(seconds, 1e6)));
        std::this_thread::sleep_until(std::min(until, end_));
    }
    std::chrono::steady_clock::time_point end_;
};

/// Runs `world` on the client's frame pacer (at most 60 frames a second, none while nothing is
/// due) for `seconds` of wall time; the CPU used, in % of one core, and the frames stepped.
inline PacedUse PacedCpu(World& world, double seconds) {
    using Clock = std::chrono::steady_clock;
    const double cpu0 = CpuSeconds();
    const auto wall0 = Clock::now();
    const auto end = wall0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    SleepingFrameClock clock(end);
    FramePacer pacer(clock);
    uint64_t frames = 0;
    while (Clock::now() < end) {
        world.Step(pacer.WaitForNextFrame(world));
        ++frames;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    return {100.0 * (CpuSeconds() - cpu0) / wall, wall, frames};
}

/// `PacedCpu` on a still screen with the music playing, as a new player hears it, then with the
/// settings' music switch off (and on again after).
struct IdleUse {
    PacedUse playing, musicOff;
};

inline IdleUse PacedIdleCpu(World& world, double seconds) {
    IdleUse use;
    use.playing = PacedCpu(world, seconds);
    if (AudioManager* audio = AudioManager::Instance.Get()) audio->ToggleMusic(false);
    PacedCpu(world, 0.5);
    use.musicOff = PacedCpu(world, seconds);
    if (AudioManager* audio = AudioManager::Instance.Get()) audio->ToggleMusic(true);
    return use;
}

/// The two lines of an `IdleUse`: `what` on the first.
inline void PrintIdleUse(const char* what, const IdleUse& use) {
    std::printf("%-38s %6.2f %% of one core over %.1f s on the frame pacer, %llu frames (music playing, %s)\n", what,
                use.playing.cpuPercent, use.playing.wallSeconds, static_cast<unsigned long long>(use.playing.frames),
                MusicOutput::HasOwnDevice() ? "on an output of its own" : "on the effects' output");
    std::printf("%-38s %6.2f %% of one core over %.1f s, %llu frames (music off; aim < 0.1 %%)\n", "",
                use.musicOff.cpuPercent, use.musicOff.wallSeconds,
                static_cast<unsigned long long>(use.musicOff.frames));
}

}  // namespace zuv::bench
