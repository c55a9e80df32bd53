#pragma once
// A popup's backdrop: each time the popup is shown, the screen behind it is captured once,
// after the frame has been drawn with the popup invisible, reduced by `downscaleFactor` in
// each direction and shown dimmed at full size; the reduced image goes back to the pool
// when the popup is hidden.
#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"

namespace zuv {

class CanvasGroup;
class RawImage;

class UIBlurController : public Behaviour {
public:
    Ref<RawImage> blurTarget;
    Ref<CanvasGroup> panelCanvasGroup;
    /// At least 1; a lower value is taken as 1 with a log line.
    int downscaleFactor = 8;

    static constexpr Color BACKDROP_TINT{0.6f, 0.6f, 0.6f, 1};

    void OnEnable() override;
    void OnDisable() override;

private:
    Task CaptureBackdrop();
    void ReleaseBackdrop();
    void SetAlpha(float alpha);
};

}  // namespace zuv
