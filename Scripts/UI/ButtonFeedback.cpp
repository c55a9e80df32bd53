/*
 * Gives a pressed button its scale punch, with or without the select sound, and defers the
 * button's action to the tween's completion.
 */
#include "Scripts/UI/ButtonFeedback.h"

#include "Engine/Core/GameObject.h"
#include "Scripts/Core/AudioManager.h"

namespace zuv {

Tween Punch(GameObject& pressed, std::function<void()> action) {
    const Vec3 strength{BUTTON_PUNCH, BUTTON_PUNCH, BUTTON_PUNCH};
    return DOPunchScale(pressed.transform(), strength, BUTTON_PUNCH_SECONDS, 10, 1).OnComplete(std::move(action));
}

Tween PunchThen(GameObject& pressed, std::function<void()> action) {
    // A missing audio manager costs only the sound; the punch and the action still follow.
    if (AudioManager* audio = AudioManager::Instance.Get()) audio->PlaySelectSound();
    return Punch(pressed, std::move(action));
}

}  // namespace zuv
