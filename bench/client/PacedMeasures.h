#pragma once
// Figures the client benchmarks share: this process's CPU seconds, its resident memory, and
// its CPU use while a world steps through real frames paced at 60 per second.
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "Engine/Core/World.h"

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

struct PacedUse {
    double cpuPercent = 0;
    double wallSeconds = 0;
};

/// Steps `world` one frame every 1/60 s of wall time for `seconds`; the CPU used, in % of one core.
inline PacedUse PacedCpu(World& world, double seconds) {
    using Clock = std::chrono::steady_clock;
    const double cpu0 = CpuSeconds();
    const auto wall0 = Clock::now();
    auto next = wall0;
    while (std::chrono::duration<double>(Clock::now() - wall0).count() < seconds) {
        world.Step(1.0 / 60.0);
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    return {100.0 * (CpuSeconds() - cpu0) / wall, wall};
}

}  // namespace zuv::bench
