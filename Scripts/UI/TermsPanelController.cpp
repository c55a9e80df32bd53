/*
 * Lets a text be dragged inside a viewport and unlocks the close button once a glide reaches the
 * end. Enabling puts the text and arrow back at their start, then a coroutine measures the heights
 * and sets minY and maxY. Dragging moves the content directly; letting go starts a glide held to
 * those bounds, and its updates run CheckIfReadFinished. These steps share the content's anchored
 * y, which is 0 at the top and grows towards maxY.
 */
#include "Scripts/UI/TermsPanelController.h"

#include <cstdio>
#include <string>

#include "Engine/Core/Log.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/UITweens.h"

namespace zuv {
namespace {

/// A measure as the log shows it: up to seven significant digits, no trailing zeros.
std::string Number(float v) {
    // Seven significant digits need at most 13 characters, as in -1.234567e-38, so the buffer
    // cannot cut a number short.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
    return buf;
}

}  // namespace

void TermsPanelController::Awake() {
    if (Button* close = closeButton.Get()) {
        // Holds a Ref instead of `this` and looks it up at the click, so a click after the
        // controller is gone does nothing.
        close->onClick.AddListener([self = Ref<TermsPanelController>(this)] {
            if (TermsPanelController* panel = self.Get()) panel->ClosePanel();
        });
        close->interactable = false;
    }
}

void TermsPanelController::OnEnable() {
    if (scrollArrow) {
        if (RectTransform* arrow = scrollArrowT.Get()) {
            // One bob at a time, always from the arrow's resting place.
            if (!arrowRestKnown_) {
                // Read only once: on a later enable the arrow may stand part way through a bob,
                // and taking that as its rest would make it drift.
                arrowRestY_ = arrow->anchoredPosition.y;
                arrowRestKnown_ = true;
            }
            bob_.Kill();
            arrowScale_.Kill();
            // Cleared here as well as in the shrink's completion handler, as a flag left true
            // would keep CheckIfReadFinished from hiding the arrow again.
            hidingArrow_ = false;
            arrow->anchoredPosition.y = arrowRestY_;
            scrollArrow->transform().localScale = Vec3{1, 1, 1};
            bob_ = DOAnchorPosY(*arrow, arrowRestY_ - 10, 0.6f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
        }
    }
    // A glide left running when the panel closed must not carry the reopened text away.
    currentScrollTween.Kill(false);
    if (contentRect) SetContentY(0);
    StartCoroutine(MeasureSoon());
}

Task TermsPanelController::MeasureSoon() {
    co_await WaitForSecondsRealtime(0.1);
    CalculateBounds();
}

void TermsPanelController::OpenPanel() {
    gameObject()->SetActive(true);
    if (Button* close = closeButton.Get()) close->interactable = false;
}

void TermsPanelController::ClosePanel() { gameObject()->SetActive(false); }

float TermsPanelController::ContentY() const { return contentRect->anchoredPosition.y; }

void TermsPanelController::SetContentY(float y) { contentRect->anchoredPosition.y = y; }

void TermsPanelController::CalculateBounds() {
    RectTransform* content = contentRect.Get();
    RectTransform* viewport = viewportRect.Get();
    if (!content || !viewport) return;
    // Both layout calls come before the heights are read; a stale content height would put maxY,
    // and with it the end of the reading, in the wrong place.
    Canvas::ForceUpdateCanvases();
    content->ForceRebuildLayout();
    const float c = content->rect().height;
    const float v = viewport->rect().height;
    Log::Info("Terms Scroll: Content " + Number(c) + " vs Viewport " + Number(v));
    minY = 0;
    // A content of 1500 in a viewport of 600 gives 900, the distance that brings the last line
    // into view; a content of 400 gives 0.
    maxY = c < v ? 0 : c - v;
    GameObject* arrow = scrollArrow.Get();
    if (c <= v) {
        if (Button* close = closeButton.Get()) close->interactable = true;
        if (arrow) arrow->SetActive(false);
    } else if (arrow) {
        arrow->SetActive(true);
    }
}

void TermsPanelController::OnBeginDrag(Vec2 pointer) {
    // A glide still running would go on writing the same y that the drag now sets.
    currentScrollTween.Kill(false);
    dragVelocityY = 0;
    lastDragPosition = pointer;
}

void TermsPanelController::OnDrag(Vec2 pointer) {
    if (!contentRect) return;
    const float step = (pointer.y - lastDragPosition.y) * scrollSensitivity;
    // Not held to the bounds, so the text can be pulled past either end; the glide after release
    // brings it back.
    SetContentY(ContentY() + step);
    dragVelocityY = step;
    lastDragPosition = pointer;
}

void TermsPanelController::OnEndDrag(Vec2 /*pointer*/) {
    RectTransform* content = contentRect.Get();
    if (!content) return;
    // A last step of 12 adds 15 * 12 = 180: from y 800 the target is 980, which a maxY of 900 cuts
    // to 900.
    float target = content->anchoredPosition.y + FLING_FACTOR * dragVelocityY;
    if (target < minY) target = minY;
    if (target > maxY) target = maxY;
    currentScrollTween = DOAnchorPosY(*content, target, inertiaDuration)
                             .SetEase(inertiaEase)
                             .OnUpdate([self = Ref<TermsPanelController>(this)] {
                                 if (TermsPanelController* panel = self.Get()) panel->CheckIfReadFinished();
                             });
}

// With maxY 900, the button unlocks and the arrow hides from y 880 on, and a hidden arrow returns
// below 800. The band between changes nothing, which keeps the arrow from flickering around one
// limit. The button is not locked again here.
void TermsPanelController::CheckIfReadFinished() {
    if (!contentRect) return;
    const float y = ContentY();
    GameObject* arrow = scrollArrow.Get();
    if (y >= maxY - READ_MARGIN) {
        Button* close = closeButton.Get();
        if (close && !close->interactable) {
            close->interactable = true;
            DOPunchScale(close->transform(), Vec3{0.1f, 0.1f, 0.1f}, 0.3f, 10, 1);
        }
        // The arrow stays active during its 0.2 s shrink while glide updates keep arriving;
        // without the flag each of them would restart the shrink.
        if (arrow && arrow->activeSelf() && !hidingArrow_) {
            hidingArrow_ = true;
            arrowScale_.Kill();
            arrowScale_ = DOScale(arrow->transform(), 0.0f, 0.2f).OnComplete([self = Ref<TermsPanelController>(this)] {
                TermsPanelController* panel = self.Get();
                if (!panel) return;
                panel->hidingArrow_ = false;
                if (GameObject* g = panel->scrollArrow.Get()) g->SetActive(false);
            });
        }
    } else if (arrow && !arrow->activeSelf() && y < maxY - ARROW_RETURN_MARGIN) {
        arrow->SetActive(true);
        arrowScale_.Kill();
        arrowScale_ = DOScale(arrow->transform(), 1.0f, 0.2f);
    }
}

}  // namespace zuv
