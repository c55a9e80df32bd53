#pragma once
// Scene data for the small interface helpers any scene may carry: the toast, back buttons
// and the captured backdrop behind a full-screen popup.
#include "Engine/Core/GameObject.h"

namespace zuv {

class Button;
class ToastManager;
class UIBackHandler;
class UIBlurController;

/// The toast under `canvas` (a full-screen canvas object at the 1080 x 1920 reference): the panel
/// "Toast" near the bottom, hidden until shown, with its label "Toast/Message"; presses pass
/// through it. The `ToastManager` sits on `canvas` itself.
ToastManager* BuildToast(GameObject* canvas);

/// Makes `button` a back button that closes `panel` (optional) after its sound and punch.
UIBackHandler* AddBackHandler(Button* button, GameObject* panel);

/// Gives a full-screen popup the dimmed capture of the screen behind it: a raw image
/// "Backdrop" as its first child, filling it, and a canvas group on the popup.
UIBlurController* AddPopupBackdrop(GameObject* popup);

}  // namespace zuv
