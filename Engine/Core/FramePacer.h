#pragma once
// Paces a world's frames on a platform clock. While anything moves, frames come at the frame
// rate; otherwise the platform sleeps until the world's next deadline (a wait, a tween's delay,
// a time-out), until input arrives or until a socket the world watches is ready (a web answer,
// session traffic), so a still screen costs no frames at all.
#include <cstdint>
#include <span>
#include <vector>

#include "Engine/Core/EngineSystem.h"
#include "Engine/Core/Time.h"

namespace zuv {

class World;

/// The platform side: a monotonic clock, a plain sleep and a sleep that input cuts short.
class FrameClock {
public:
    virtual ~FrameClock() = default;
    /// Seconds on a monotonic clock.
    virtual double Now() = 0;
    /// Sleeps about `seconds`; input that arrives meanwhile waits for the next frame.
    virtual void Sleep(double seconds) = 0;
    /// Sleeps up to `seconds` (`kNoDeadline`: until input) and returns at once when input (or
    /// any platform event) arrives or one of `sockets` is ready; true when something is waiting
    /// to be handled.
    virtual bool WaitForInput(double seconds, std::span<const WatchedSocket> sockets) = 0;
};

class FramePacer {
public:
    static constexpr double kFramePeriod = 1.0 / 60.0;
    /// A frame that came late for reasons other than the pacer's own sleep (a debugger, a
    /// window drag) counts as at most this much beyond that sleep.
    static constexpr double kLongestStall = 0.1;

    explicit FramePacer(FrameClock& clock, double framePeriod = kFramePeriod);

    /// Sleeps until the world's next frame is due: never sooner than one frame period after the
    /// last one began, then until the world's next deadline, until input arrives or until one of
    /// the world's watched sockets is ready. Returns the real seconds the frame about to run
    /// covers.
    double WaitForNextFrame(const World& world);

    /// How many times the pacer's sleeps ended.
    uint64_t wakeups() const { return wakeups_; }

private:
    /// Starts the frame at `now`: the real seconds it covers, given the pacer's own sleep.
    double Began(double now, double slept);

    FrameClock& clock_;
    double framePeriod_;
    double lastBegin_;
    uint64_t wakeups_ = 0;
    std::vector<WatchedSocket> sockets_;
};

}  // namespace zuv
