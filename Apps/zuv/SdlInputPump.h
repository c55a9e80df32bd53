#pragma once
// Turns SDL's events into the engine's input: the mouse stands for the touch, Escape and
// the Android back key are the back key, typed text goes to the focused field.
// Pointer positions are given to the engine in view pixels (the window without its bars).
#include "Engine/Core/Math.h"

union SDL_Event;

namespace zuv {

class Graphics;

class SdlInputPump {
public:
    explicit SdlInputPump(const Graphics& graphics) : graphics_(graphics) {}
    /// Handles one event; false when it asks the application to quit.
    bool Handle(const SDL_Event& e);

private:
    Vec2 ToView(int x, int y) const;
    const Graphics& graphics_;
};

}  // namespace zuv
