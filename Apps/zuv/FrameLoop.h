#pragma once
// The client's frame loop on the platform clock: SDL's events become the engine's input, the
// world steps one frame, and the loop sleeps until the next frame is due.
#include <cstdint>

#include "Apps/zuv/SdlInputPump.h"

namespace zuv {

class Graphics;
class World;

class FrameLoop {
public:
    FrameLoop(World& world, Graphics& gfx);

    /// Sleeps until a frame is due, handles the waiting events and steps one frame; false once
    /// the window was closed or the application asked to quit.
    bool RunOnce();
    /// Runs frames until the application stops.
    void Run() {
        while (RunOnce()) {
        }
    }

    /// For benchmarks: how often the loop woke from its sleep, and how many frames it stepped.
    uint64_t wakeups() const { return wakeups_; }
    uint64_t frames() const { return frames_; }
    /// Seconds the last frame took from its first event to the end of its step (drawing included).
    double lastFrameSeconds() const { return lastFrameSeconds_; }

private:
    World& world_;
    Graphics& gfx_;
    SdlInputPump pump_;
    uint64_t last_ = 0;
    uint64_t deadline_ = 0;
    uint64_t wakeups_ = 0;
    uint64_t frames_ = 0;
    double lastFrameSeconds_ = 0;
};

}  // namespace zuv
