#pragma once
// Turns SDL's events into the engine's input: the mouse stands for the touch, Escape and
// the Android back key are the back key, typed text goes to the focused field.
union SDL_Event;

namespace zuv {

class SdlInputPump {
public:
    /// Handles one event; false when it asks the application to quit.
    bool Handle(const SDL_Event& e);
    /// Window pixels per event coordinate (HiDPI), refreshed on resize.
    void SetScale(float sx, float sy) {
        scaleX_ = sx;
        scaleY_ = sy;
    }

private:
    float scaleX_ = 1, scaleY_ = 1;
};

}  // namespace zuv
