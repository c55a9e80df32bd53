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
    if (now < earliest) {
        // Input waits in the queue for that frame, so a stream of pointer motion never runs
        // frames faster than the frame rate.
        clock_.Sleep(earliest - now);
        ++wakeups_;
        const double after = clock_.Now();
        slept += after - now;
        now = after;
    }
    sockets_.clear();
    if (now < target) world.WatchedSockets(sockets_);
    while (now < target) {
        const bool input = clock_.WaitForInput(target == kNoDeadline ? kNoDeadline : target - now, sockets_);
        ++wakeups_;
        const double after = clock_.Now();
        slept += after - now;
        now = after;
        if (input) break;
    }
    const double dt = std::min(now - lastBegin_, slept + kLongestStall);
    lastBegin_ = now;
    return std::max(0.0, dt);
}

}  // namespace zuv
