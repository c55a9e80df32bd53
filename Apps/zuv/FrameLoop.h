#pragma once
// The client's frame loop on the platform clock: SDL's events become the engine's input, the
// world steps one frame, and between frames the loop sleeps in SDL's event wait until the
// world's next deadline or the next event, so a still screen costs no frames.
#include <cstdint>

#include "Apps/zuv/SdlInputPump.h"
#include "Engine/Core/FramePacer.h"
#include "Engine/Platform/SocketWaker.h"

namespace zuv {

class Graphics;
class World;

/// SDL's performance counter, SDL_Delay and SDL_WaitEventTimeout; while sockets are watched, a
/// `SocketWaker` posts an event into SDL's queue when one is ready.
class SdlFrameClock final : public FrameClock {
public:
    SdlFrameClock();
    double Now() override;
    void Sleep(double seconds) override;
    bool WaitForInput(double seconds, std::span<const WatchedSocket> sockets) override;

private:
    SocketWaker waker_;
};

class FrameLoop {
public:
    FrameLoop(World& world, Graphics& gfx);

    /// Sleeps until a frame is due, handles the waiting events and steps one frame; false once
    /// the window was closed or the application asked to quit.
    bool RunOnce();
    /// Runs frames until the application stops.
    void Run() {
        while (RunOnce()) {}
    }

    /// For benchmarks: how often the loop woke from its sleep, and how many frames it stepped.
    uint64_t wakeups() const { return pacer_.wakeups(); }
    uint64_t frames() const { return frames_; }
    /// Seconds the last frame took from its first event to the end of its step (drawing included).
    double lastFrameSeconds() const { return lastFrameSeconds_; }

private:
    World& world_;
    Graphics& gfx_;
    SdlInputPump pump_;
    SdlFrameClock clock_;
    FramePacer pacer_;
    uint64_t frames_ = 0;
    double lastFrameSeconds_ = 0;
};

}  // namespace zuv
