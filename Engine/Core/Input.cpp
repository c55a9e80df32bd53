/*
 * Turns events that arrive at any moment into a picture of the input that holds still for a whole
 * frame. Feeding calls write only the pending half of one shared state, and apart from
 * inputWaiting the queries read only the frame half. BeginFrame carries pending over, so nothing
 * fed is visible until it runs.
 */
#include "Engine/Core/Input.h"

#include <algorithm>
#include <array>

namespace zuv {
namespace {

constexpr int kButtons = 3;
constexpr int kKeys = 16;

// Events that count for a single frame, kept apart from the held states, which last until a
// release.
struct Edges {
    std::array<bool, kButtons> down{}, up{};
    std::array<bool, kKeys> keyDown{};
    std::string text;
    bool moved = false;
};

struct InputState {
    Vec2 position{};
    std::array<bool, kButtons> held{};
    std::array<bool, kKeys> keyHeld{};
    Edges frame;    // what this frame reports
    Edges pending;  // fed since the frame began
    std::array<bool, kButtons> pendingHeld{};
    std::array<bool, kKeys> pendingKeyHeld{};
    Vec2 pendingPosition{};
    bool pendingFed = false;  // anything was fed since the frame began
    bool frameFed = false;    // this frame has input to handle
};

InputState& S() {
    static InputState s;
    return s;
}

// Clamping keeps the array access in bounds: a code of 20 lands on slot 15, a negative one on slot
// 0.
int KeyIndex(KeyCode k) { return std::clamp(static_cast<int>(k), 0, kKeys - 1); }
bool ValidButton(int b) { return b >= 0 && b < kButtons; }

}  // namespace

bool Input::GetMouseButtonDown(int b) { return ValidButton(b) && S().frame.down[b]; }
// A press and release fed between two frames leave `held` false, so `down` is checked too and the
// button still reads as held for that frame.
bool Input::GetMouseButton(int b) { return ValidButton(b) && (S().held[b] || S().frame.down[b]); }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b) && S().frame.up[b]; }
Vec2 Input::mousePosition() { return S().position; }
bool Input::GetKeyDown(KeyCode k) { return S().frame.keyDown[KeyIndex(k)]; }
bool Input::GetKey(KeyCode k) { return S().keyHeld[KeyIndex(k)] || S().frame.keyDown[KeyIndex(k)]; }
const std::string& Input::inputString() { return S().frame.text; }

// The release frame still counts as a touch, so that a caller gets to see the Ended phase.
int Input::touchCount() {
    const InputState& s = S();
    return (s.held[0] || s.frame.down[0] || s.frame.up[0]) ? 1 : 0;
}

Touch Input::GetTouch(int) {
    const InputState& s = S();
    Touch t;
    t.position = s.position;
    if (s.frame.down[0])
        t.phase = TouchPhase::Began;
    else if (s.frame.up[0])
        t.phase = TouchPhase::Ended;
    else
        t.phase = s.frame.moved ? TouchPhase::Moved : TouchPhase::Stationary;
    return t;
}

void Input::PointerMove(Vec2 p) {
    S().pendingFed = true;
    S().pendingPosition = p;
    S().pending.moved = true;
}

void Input::PointerDown(Vec2 p, int b) {
    if (!ValidButton(b)) return;
    auto& s = S();
    s.pendingFed = true;
    s.pendingPosition = p;
    s.pending.down[b] = true;
    s.pendingHeld[b] = true;
}

void Input::PointerUp(Vec2 p, int b) {
    if (!ValidButton(b)) return;
    auto& s = S();
    s.pendingFed = true;
    s.pendingPosition = p;
    s.pending.up[b] = true;
    s.pendingHeld[b] = false;
}

// Every call marks a new press, even for a key already held, so repeated key-down events show up
// in GetKeyDown.
void Input::KeyDown(KeyCode k) {
    S().pendingFed = true;
    S().pending.keyDown[KeyIndex(k)] = true;
    S().pendingKeyHeld[KeyIndex(k)] = true;
}

void Input::KeyUp(KeyCode k) {
    S().pendingFed = true;
    S().pendingKeyHeld[KeyIndex(k)] = false;
}

void Input::Text(const std::string& utf8) {
    S().pendingFed = true;
    S().pending.text += utf8;
}

bool Input::frameHadInput() { return S().frameFed; }
bool Input::inputWaiting() { return S().pendingFed; }

void Input::BeginFrame() {
    auto& s = S();
    s.frame = s.pending;
    s.pending = Edges{};
    s.frameFed = s.pendingFed;
    s.pendingFed = false;
    // Held states and position are copied without clearing pending, so a button stays held through
    // frames without events until PointerUp.
    s.held = s.pendingHeld;
    s.keyHeld = s.pendingKeyHeld;
    s.position = s.pendingPosition;
}

void Input::Reset() { S() = InputState{}; }

}  // namespace zuv
