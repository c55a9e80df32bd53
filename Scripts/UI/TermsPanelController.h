#pragma once
// The terms panel inside the settings: the terms text scrolls by dragging with an inertia
// glide after release; the close button stays locked until a glide brings the text within
// 20 units of its end (or at once when the text fits), and an arrow bobs until then.
#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Tween.h"
#include "Engine/UI/EventInterfaces.h"

namespace zuv {

class Button;
class RectTransform;

class TermsPanelController : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    Ref<RectTransform> viewportRect;
    Ref<RectTransform> contentRect;
    Ref<Button> closeButton;
    float scrollSensitivity = 1;
    float inertiaDuration = 0.5f;
    Ease inertiaEase = Ease::OutCubic;
    Ref<RectTransform> scrollArrowT;
    Ref<GameObject> scrollArrow;
    float minY = 0;
    float maxY = 0;
    /// Pointer position at the last drag event, in canvas units with y up.
    Vec2 lastDragPosition{};
    float dragVelocityY = 0;
    Tween currentScrollTween;

    static constexpr float READ_MARGIN = 20;
    static constexpr float ARROW_RETURN_MARGIN = 100;
    static constexpr float FLING_FACTOR = 15;

    void Awake() override;
    void OnEnable() override;

    /// Shows the panel at the top of the text with the close button locked.
    void OpenPanel();
    void ClosePanel();

    // Dragging the text; positions are the pointer's, in canvas units with y up.
    void OnBeginDrag(Vec2 pointer);
    void OnDrag(Vec2 pointer);
    void OnEndDrag(Vec2 pointer);
    void OnBeginDrag(PointerEventData& e) override { OnBeginDrag(e.canvasPosition); }
    void OnDrag(PointerEventData& e) override { OnDrag(e.canvasPosition); }
    void OnEndDrag(PointerEventData& e) override { OnEndDrag(e.canvasPosition); }

    // Measuring the text against the viewport, and the reading check run by each glide.
    void CalculateBounds();
    void CheckIfReadFinished();

private:
    Task MeasureSoon();
    void SetContentY(float y);
    float ContentY() const;
    Tween bob_;
    Tween arrowScale_;
    bool hidingArrow_ = false;
    bool arrowRestKnown_ = false;
    float arrowRestY_ = 0;
};

}  // namespace zuv
