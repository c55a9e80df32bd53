#include "Apps/zuv/FrameLoop.h"

#include <SDL.h>

#include <algorithm>

#include "Engine/Core/World.h"
#include "Engine/Gfx/Graphics.h"
#include "Engine/Platform/Application.h"

namespace zuv {
namespace {
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kLongestFrame = 0.1;  // a stall (debugger, window drag) counts as this much
}  // namespace

FrameLoop::FrameLoop(World& world, Graphics& gfx) : world_(world), gfx_(gfx), pump_(gfx) {
    last_ = SDL_GetPerformanceCounter();
    deadline_ = last_ + static_cast<uint64_t>(kFrameSeconds * static_cast<double>(SDL_GetPerformanceFrequency()));
}

bool FrameLoop::RunOnce() {
    if (Application::quitRequested()) return false;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const auto framePeriod = static_cast<Uint64>(kFrameSeconds * frequency);
    const Uint64 begin = SDL_GetPerformanceCounter();
    SDL_Event e;
    bool running = true;
    while (SDL_PollEvent(&e))
        if (!pump_.Handle(e)) running = false;
    if (!running) return false;
    const Uint64 now = SDL_GetPerformanceCounter();
    const double dt = std::min(kLongestFrame, static_cast<double>(now - last_) / frequency);
    last_ = now;
    world_.Step(dt);
    ++frames_;
    // Sleep until the next frame is due: input waits in the queue for that frame, so
    // a stream of pointer motion never runs frames faster than the frame rate.
    const Uint64 after = SDL_GetPerformanceCounter();
    lastFrameSeconds_ = static_cast<double>(after - begin) / frequency;
    if (after >= deadline_) {
        deadline_ = after + framePeriod;  // fell behind: start the rhythm again from now
    } else {
        SDL_Delay(static_cast<Uint32>(static_cast<double>(deadline_ - after) * 1000.0 / frequency));
        deadline_ += framePeriod;
    }
    ++wakeups_;
    return !Application::quitRequested();
}

}  // namespace zuv
