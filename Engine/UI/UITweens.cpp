/*
 * Builds tweens that carry one property of a UI component to an end value. Each public function
 * passes a getter and a setter to TweenOf, which guards both with a handle and gives them to
 * DOTween::To.
 */
#include "Engine/UI/UITweens.h"

#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/RectTransform.h"

namespace zuv {
namespace {

/// A tween of one value of a component, read and written through a handle so a dead
/// target is never touched.
template <class C, class V, class Get, class Set>
Tween TweenOf(C& target, V to, float duration, Get get, Set set) {
    // The lambdas keep this handle instead of the reference, since they run after this function
    // has returned.
    Ref<C> ref(&target);
    Tween t = DOTween::To(
        std::function<V()>([ref, get]() -> V {
            C* c = ref.Get();
            // With the target gone this yields a default value, such as 0 for a float, and the
            // setter below writes nothing.
            return c ? get(*c) : V{};
        }),
        std::function<void(V)>([ref, set](V v) {
            if (C* c = ref.Get()) set(*c, v);
        }),
        to, duration);
    t.SetTarget(&target);
    return t;
}

}  // namespace

Tween DOFade(CanvasGroup& group, float to, float duration) {
    return TweenOf(group, to, duration, [](CanvasGroup& g) { return g.alpha; }, [](CanvasGroup& g, float v) { g.alpha = v; });
}

Tween DOFade(Graphic& graphic, float to, float duration) {
    // Only alpha is written, so a fade keeps the hue; DOColor writes alpha as well and would
    // overwrite a fade running beside it.
    return TweenOf(graphic, to, duration, [](Graphic& g) { return g.color.a; }, [](Graphic& g, float v) { g.color.a = v; });
}

Tween DOColor(Graphic& graphic, Color to, float duration) {
    return TweenOf(graphic, to, duration, [](Graphic& g) { return g.color; }, [](Graphic& g, Color v) { g.color = v; });
}

Tween DOAnchorPos(RectTransform& rt, Vec2 to, float duration) {
    return TweenOf(rt, to, duration, [](RectTransform& r) { return r.anchoredPosition; },
                   [](RectTransform& r, Vec2 v) { r.anchoredPosition = v; });
}

Tween DOAnchorPosX(RectTransform& rt, float to, float duration) {
    // Leaves y alone, so it can run beside DOAnchorPosY, while DOAnchorPos writes both axes.
    return TweenOf(rt, to, duration, [](RectTransform& r) { return r.anchoredPosition.x; },
                   [](RectTransform& r, float v) { r.anchoredPosition.x = v; });
}

Tween DOAnchorPosY(RectTransform& rt, float to, float duration) {
    return TweenOf(rt, to, duration, [](RectTransform& r) { return r.anchoredPosition.y; },
                   [](RectTransform& r, float v) { r.anchoredPosition.y = v; });
}

Tween DOSizeDelta(RectTransform& rt, Vec2 to, float duration) {
    return TweenOf(rt, to, duration, [](RectTransform& r) { return r.sizeDelta; },
                   [](RectTransform& r, Vec2 v) { r.sizeDelta = v; });
}

}  // namespace zuv
