#include "Apps/zuv/FrameLoop.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "Engine/Core/World.h"
#include "Engine/Gfx/Graphics.h"
#include "Engine/Platform/Application.h"

namespace zuv {
namespace {
// SDL's waits take whole milliseconds; rounding up never wakes before the deadline.
int Milliseconds(double seconds) { return static_cast<int>(std::ceil(std::max(0.0, std::min(seconds, 1e6)) * 1000)); }

// The event a ready socket posts: it only ends the wait, and the frame loop passes it over.
Uint32 SocketReadyEvent() {
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}
}  // namespace

SdlFrameClock::SdlFrameClock()
    : waker_([type = SocketReadyEvent()] {
          if (type == static_cast<Uint32>(-1)) return;
          SDL_Event e{};
          e.type = type;
          SDL_PushEvent(&e);
      }) {}

double SdlFrameClock::Now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

void SdlFrameClock::Sleep(double seconds) { SDL_Delay(static_cast<Uint32>(Milliseconds(seconds))); }

bool SdlFrameClock::WaitForInput(double seconds, std::span<const WatchedSocket> sockets) {
    waker_.Arm(sockets);
    const bool event = seconds == kNoDeadline ? SDL_WaitEvent(nullptr) == 1
                                              : SDL_WaitEventTimeout(nullptr, Milliseconds(seconds)) == 1;
    // A socket found ready just after the wait timed out still counts: its event is queued.
    return waker_.Disarm() || event;
}

FrameLoop::FrameLoop(World& world, Graphics& gfx) : world_(world), gfx_(gfx), pump_(gfx), pacer_(clock_) {}

bool FrameLoop::RunOnce() {
    if (Application::quitRequested()) return false;
    const double dt = pacer_.WaitForNextFrame(world_);
    const double begin = clock_.Now();
    SDL_Event e;
    bool running = true;
    while (SDL_PollEvent(&e)) {
        if (!pump_.Handle(e)) running = false;
        // The window's pixels were lost or its size changed: draw it whole even if nothing moved.
        if (e.type == SDL_WINDOWEVENT) gfx_.InvalidateWindow();
    }
    if (!running) return false;
    world_.Step(dt);
    ++frames_;
    lastFrameSeconds_ = clock_.Now() - begin;
    return !Application::quitRequested();
}

}  // namespace zuv
