#pragma once
// Everything the canvas draws: a colour, whether presses stop at it, and its draw step.
// `Image`, `RawImage` and `Text` derive from it.
#include <optional>

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/UI/UIRect.h"

namespace zuv {

class Canvas;
class RectTransform;
struct UIDrawContext;

class Graphic : public Behaviour {
public:
    Color color = Color::White();
    /// Presses that land on this graphic stop here (and go to its handlers).
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    Canvas* canvas() const;

    /// `color` with the selectable tint, and alpha times the canvas groups' alpha.
    Color EffectiveColor() const;
    /// The intersection of the rect masks above this graphic, in canvas units.
    std::optional<UIRect> ClipRect() const;
    /// Whether a point in canvas units lies on this graphic and inside its clip.
    bool HitTest(Vec2 canvasPoint) const;

    /// Set by a selectable that uses this graphic for its pressed and disabled tints.
    Color transitionTint = Color::White();

    /// Whether this graphic reports a size of its own to layouts (text, image).
    virtual bool HasPreferredSize() const { return false; }
    /// The size it would like along an axis (0: x, 1: y), in canvas units.
    virtual float PreferredSize(int /*axis*/) const { return 0; }

    /// Draws into the current canvas pass; only called for active, visible graphics.
    virtual void Draw(UIDrawContext& /*ctx*/) const {}
};

/// How a colour looks after a tint multiplies it.
inline Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace zuv
