#pragma once
// The scene's toast: a short fixed message on a panel that fades in, holds and fades out.
#include <string>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Tween.h"

namespace zuv {

class CanvasGroup;
class Text;

class ToastManager : public Behaviour {
public:
    /// The toast of the current scene: the last one created, absent once its scene is gone.
    static inline Ref<ToastManager> Instance;

    Ref<GameObject> toastPanel;
    Ref<Text> toastText;
    /// Fades the panel; the canvas group on the panel when unset.
    Ref<CanvasGroup> canvasGroup;

    static constexpr float FADE_SECONDS = 0.3f;
    static constexpr float HOLD_SECONDS = 1.5f;

    void Awake() override;

    /// Shows `message` over everything else for 2.1 s of game time; a toast shown while another
    /// runs takes the panel over and restarts the timing.
    void ShowToast(const std::string& message);

private:
    Tween sequence_;
};

}  // namespace zuv
