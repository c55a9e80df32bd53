#pragma once
// What a test harness or a tool needs to drive the UI by object path ("Canvas/PauseButton"):
// find a widget, read a label, and click a widget by pressing and releasing at its centre
// through `Input` (the event system handles it in the next frame).
#include <optional>
#include <string>
#include <string_view>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Math.h"

namespace zuv::UI {

/// An object by path in the loaded scenes, inactive ones included.
GameObject* Find(std::string_view path);

/// A component of type T on the object at `path`.
template <class T>
T* Find(std::string_view path) {
    GameObject* g = Find(path);
    return g ? g->GetComponent<T>() : nullptr;
}

/// The screen centre of the object's rect, in pixels (absent without a rect).
std::optional<Vec2> ScreenCenter(std::string_view path);

/// Injects a press and a release at the centre of the object at `path`; false (with a log
/// line) when the object is missing or inactive.
bool Click(std::string_view path);

/// The content of the label on the object or, failing that, the first label below it;
/// the text of an input field when the object holds one.
std::optional<std::string> ReadText(std::string_view path);

}  // namespace zuv::UI
