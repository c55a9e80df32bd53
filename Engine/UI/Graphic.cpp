/*
 * Works out a graphic's canvas, final colour, clip and hit area on demand. Canvas and clip are
 * found by walking up the parents at each call, so moving the object or switching a mask takes
 * effect at the next call.
 */
#include "Engine/UI/Graphic.h"

#include "Engine/Core/GameObject.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/RectMask2D.h"
#include "Engine/UI/RectTransform.h"

namespace zuv {

RectTransform* Graphic::rectTransform() const { return RectTransform::Of(gameObject()); }

Canvas* Graphic::canvas() const {
    for (const GameObject* g = gameObject(); g; g = g->parent())
        if (Canvas* c = g->GetComponent<Canvas>(); c && c->enabled()) return c;
    return nullptr;
}

Color Graphic::EffectiveColor() const {
    Color c = Multiply(color, transitionTint);
    c.a *= CanvasGroup::EffectiveAlpha(gameObject());
    return c;
}

std::optional<UIRect> Graphic::ClipRect() const {
    std::optional<UIRect> clip;
    // The walk starts at the graphic's own object, so a mask there clips it as well. With no mask
    // the result stays unset, meaning unclipped, which differs from an empty intersection.
    for (const GameObject* g = gameObject(); g; g = g->parent()) {
        const auto* mask = g->GetComponent<RectMask2D>();
        if (!mask || !mask->enabled()) continue;
        const auto* rt = g->GetComponent<RectTransform>();
        if (!rt) continue;
        const UIRect r = rt->canvasRect();
        clip = clip ? clip->Intersect(r) : r;
    }
    return clip;
}

bool Graphic::HitTest(Vec2 canvasPoint) const {
    if (!rectTransform()->canvasRect().Contains(canvasPoint)) return false;
    const std::optional<UIRect> clip = ClipRect();
    return !clip || clip->Contains(canvasPoint);
}

}  // namespace zuv
