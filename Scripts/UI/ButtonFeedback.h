#pragma once
// The feedback that menu buttons give before they act: the select sound, when the sound
// service exists, and a short punch of the pressed object's scale in game time.
#include <functional>

#include "Engine/Core/Tween.h"

namespace zuv {

class GameObject;

inline constexpr float BUTTON_PUNCH = 0.1f;
inline constexpr float BUTTON_PUNCH_SECONDS = 0.2f;

/// Plays the select sound and punches `pressed`; `action` runs when the punch completes.
Tween PunchThen(GameObject& pressed, std::function<void()> action);
/// The punch alone, without the sound.
Tween Punch(GameObject& pressed, std::function<void()> action);

}  // namespace zuv
