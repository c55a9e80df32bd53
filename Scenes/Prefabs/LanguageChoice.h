#pragma once
// The first-launch language choice: a dimmed screen with a board titled in both languages
// and one button per language, each named in its own language.
#include "Engine/Core/GameObject.h"

namespace zuv {

class Button;

struct LanguageChoiceParts {
    GameObject* panel = nullptr;
    Button* englishButton = nullptr;
    Button* sinhalaButton = nullptr;
};

/// Builds the panel, active, under `canvas` (a full-screen canvas object); the caller binds
/// the buttons (English 0, Sinhala 1).
LanguageChoiceParts BuildLanguageChoice(GameObject* canvas);

}  // namespace zuv
