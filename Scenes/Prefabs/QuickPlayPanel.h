#pragma once
// The quick-play panel's scene data: a dimmed screen with a board holding the title, a close
// button, the count between its minus and plus buttons, a line of help and the Play button.
#include "Engine/Core/GameObject.h"

namespace zuv {

class QuickPlayController;

/// Builds "QuickPlayPanel", hidden, under `canvas` (a full-screen canvas object at the 1080 x
/// 1920 reference) and returns its controller. Its buttons are "Board/MinusButton",
/// "Board/PlusButton", "Board/PlayButton" and "Board/CloseButton"; the count is "Board/Count".
QuickPlayController* BuildQuickPlayPanel(GameObject* canvas);

}  // namespace zuv
