#include "Engine/Core/FramePacer.h"

#include <algorithm>

#include "Engine/Core/World.h"

namespace zuv {

FramePacer::FramePacer(FrameClock& clock, double framePeriod)
    : clock_(clock), framePeriod_(framePeriod), lastBegin_(clock.Now()) {}

double FramePacer::WaitForNextFrame(const World& world) {
    // The world's clock stands where the last frame began; its deadlines count from there.
    const double due = world.SecondsUntilNextFrame();
    const double earliest = lastBegin_ + framePeriod_;
    const double target = due == kNoDeadline ? kNoDeadline : lastBegin_ + std::max(framePeriod_, due);
    double slept = 0;
    double now = clock_.Now();
    const auto sleepUntil = [&](double until) {
        clock_.Sleep(until - now);
        ++wakeups_;
        const double after = clock_.Now();
        slept += after - now;
        now = after;
    };
    // No frame starts sooner than a frame period after the last one: input waits in the queue
    // for it, so a stream of pointer motion never runs frames faster than the frame rate. A
    // deadline further off is slept for in one wait that input or a watched socket cuts short
    // (and then the rest of the period, if any, is slept out).
    if (target <= earliest) {
        if (now < earliest) sleepUntil(earliest);
        return Began(now, slept);
    }
    sockets_.clear();
    world.WatchedSockets(sockets_);
    while (now < target) {
        const bool input = clock_.WaitForInput(target == kNoDeadline ? kNoDeadline : target - now, sockets_);
        ++wakeups_;
        const double after = clock_.Now();
        slept += after - now;
        now = after;
        if (input) break;
    }
    if (now < earliest) sleepUntil(earliest);
    return Began(now, slept);
}

double FramePacer::Began(double now, double slept) {
    const double dt = std::min(now - lastBegin_, slept + kLongestStall);
    lastBegin_ = now;
    return std::max(0.0, dt);
}

}  // namespace zuv
