/*
 * Puts a dimmed image of the screen behind a panel. OnEnable makes the panel transparent and
 * starts a coroutine that captures the finished frame and then reveals the panel; OnDisable gives
 * the capture back. The target image's texture is the only handle kept to that capture.
 */
#include "Scripts/UI/UIBlurController.h"

#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Gfx/Renderer2D.h"
#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/RawImage.h"

namespace zuv {

void UIBlurController::OnEnable() {
    SetAlpha(0);
    StartCoroutine(CaptureBackdrop());
}

void UIBlurController::OnDisable() { ReleaseBackdrop(); }

Task UIBlurController::CaptureBackdrop() {
    co_await WaitForEndOfFrame();
    int factor = downscaleFactor;
    if (factor < 1) {
        Log::Warning("[Backdrop] downscaleFactor " + std::to_string(factor) + " is below 1; using 1");
        factor = 1;
    }
    // An earlier capture is given back first, since overwriting the texture would lose the
    // reference that ReleaseCapture needs.
    ReleaseBackdrop();
    if (RawImage* image = blurTarget.Get()) {
        Renderer2D* renderer = Renderer2D::Current();
        if (TextureRef captured = renderer ? renderer->CaptureScreen(factor) : nullptr) {
            image->texture = std::move(captured);
            image->color = BACKDROP_TINT;
        }
    }
    // Also reached when nothing was captured, so a failed capture does not leave the panel
    // invisible.
    SetAlpha(1);
}

void UIBlurController::ReleaseBackdrop() {
    RawImage* image = blurTarget.Get();
    if (!image || !image->texture) return;
    if (Renderer2D* renderer = Renderer2D::Current()) renderer->ReleaseCapture(image->texture);
    image->texture = nullptr;
}

void UIBlurController::SetAlpha(float alpha) {
    if (CanvasGroup* group = panelCanvasGroup.Get()) group->alpha = alpha;
}

}  // namespace zuv
