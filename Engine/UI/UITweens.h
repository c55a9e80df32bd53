#pragma once
// Tweens of UI values: canvas group and graphic fades, graphic colours and anchored
// positions. Each tween's target is the component it changes, so it dies with it.
#include "Engine/Core/Math.h"
#include "Engine/Core/Tween.h"

namespace zuv {

class CanvasGroup;
class Graphic;
class RectTransform;

Tween DOFade(CanvasGroup& group, float to, float duration);
Tween DOFade(Graphic& graphic, float to, float duration);
Tween DOColor(Graphic& graphic, Color to, float duration);
Tween DOAnchorPos(RectTransform& rt, Vec2 to, float duration);
Tween DOAnchorPosX(RectTransform& rt, float to, float duration);
Tween DOAnchorPosY(RectTransform& rt, float to, float duration);
Tween DOSizeDelta(RectTransform& rt, Vec2 to, float duration);

}  // namespace zuv
