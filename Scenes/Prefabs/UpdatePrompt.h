#pragma once
// The update prompt: a dimmed screen with a board carrying the title, the message, the update
// button and, in its corner, the close control.
#include "Engine/Core/GameObject.h"

namespace zuv {

class Button;

struct UpdatePromptParts {
    GameObject* popup = nullptr;
    Button* updateNowButton = nullptr;
    Button* closeButton = nullptr;
};

/// Builds the prompt, active, under `canvas` (a full-screen canvas object); the caller binds
/// the close control.
UpdatePromptParts BuildUpdatePrompt(GameObject* canvas);

}  // namespace zuv
