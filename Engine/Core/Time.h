#pragma once
// The engine clock: scaled game time, unscaled real time, the time scale and the frame count.
// No game code reads the wall clock; the frame loop advances this clock by the dt it is given.
#include <cstdint>
#include <limits>

namespace zuv {

struct Clock {
    double time = 0;              // scaled seconds since the world started
    double unscaledTime = 0;      // real seconds since the world started
    double deltaTime = 0;         // scaled seconds of the current frame
    double unscaledDeltaTime = 0; // real seconds of the current frame
    double timeScale = 1;
    uint64_t frameCount = 0;

    void Advance(double dt) {
        unscaledDeltaTime = dt;
        deltaTime = dt * timeScale;
        unscaledTime += dt;
        time += deltaTime;
        ++frameCount;
    }
};

/// Read access to the current world's clock, and the global time scale.
class Time {
public:
    static double time();
    static double unscaledTime();
    static double deltaTime();
    static double unscaledDeltaTime();
    static double timeScale();
    static void SetTimeScale(double scale);
    static uint64_t frameCount();
};

/// Tolerance for comparing accumulated frame times with a deadline.
constexpr double kTimeEpsilon = 1e-7;

/// "Not before something else happens": a wait with no deadline of its own.
constexpr double kNoDeadline = std::numeric_limits<double>::infinity();

/// Real seconds until the scaled clock has run `scaledSeconds` more; never while it is stopped.
inline double RealSecondsFor(double scaledSeconds, double timeScale) {
    if (scaledSeconds <= 0) return 0;
    return timeScale > 0 ? scaledSeconds / timeScale : kNoDeadline;
}

}  // namespace zuv
