#pragma once
// Pointer, key and text input of the current frame. The platform (or a test) feeds events
// in; game code asks what is held or went down this frame. Screen positions are pixels with
// the origin at the top left.
#include <string>
#include <vector>

#include "Engine/Core/Math.h"

namespace zuv {

enum class KeyCode { None, Escape, Return, Backspace, Tab, Delete, Left, Right, Home, End, Space };

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{};
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vec2 mousePosition();
    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    /// Text typed this frame (UTF-8).
    static const std::string& inputString();
    /// The mouse stands for the first touch on the desktop.
    static int touchCount();
    static Touch GetTouch(int index);

    // Feeding, by the platform or a test. Events apply to the next frame that begins.
    static void PointerMove(Vec2 position);
    static void PointerDown(Vec2 position, int button = 0);
    static void PointerUp(Vec2 position, int button = 0);
    static void KeyDown(KeyCode key);
    static void KeyUp(KeyCode key);
    static void Text(const std::string& utf8);
    /// Starts a new frame: this frame's edges become the events fed since the last one.
    static void BeginFrame();
    /// Whether anything was fed for this frame (a move, a press, a key, text).
    static bool frameHadInput();
    /// Whether anything was fed since this frame began, for the next one.
    static bool inputWaiting();
    static void Reset();
};

}  // namespace zuv
