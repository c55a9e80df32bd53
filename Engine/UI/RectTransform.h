#pragma once
// The rectangle of a UI object inside its parent's: anchors (fractions of the parent's
// rect), a pivot (fraction of its own), an anchored position of the pivot from the anchors'
// reference point and a size delta added to the anchors' span. Canvas units have y up. The
// object's transform adds its local position as an offset and scales about the pivot.
#include <string>

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/UI/UIRect.h"

namespace zuv {

class Canvas;
class GameObject;

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};

    /// Sets anchors and pivot at once: the common "stretch" or "corner" presets.
    void SetAnchors(Vec2 min, Vec2 max) { anchorMin = min; anchorMax = max; }
    void Stretch() { anchorMin = {0, 0}; anchorMax = {1, 1}; sizeDelta = {0, 0}; anchoredPosition = {0, 0}; }

    /// The rect in its own space (origin at the pivot), before scale.
    UIRect rect() const;
    Vec2 size() const { return rect().size(); }
    /// Makes the rect `size` long on one axis (0: x, 1: y) keeping the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);

    /// From this object's own space to its canvas's space (origin bottom left, y up).
    UIAffine localToCanvas() const;
    /// The rect in canvas units.
    UIRect canvasRect() const;
    /// The rect in screen pixels, origin at the top left.
    UIRect screenRect() const;
    /// The rect's centre in screen pixels.
    Vec2 screenCenter() const { return screenRect().center(); }

    /// The canvas this rect is laid out in (the nearest root canvas above or on it).
    Canvas* rootCanvas() const;
    /// The nearest rect transform above this object, if any.
    RectTransform* parentRect() const;

    /// Runs the layout of this rect's subtree at once (content size fitters and layout groups).
    void ForceRebuildLayout();

    /// This object's rect transform, added when it has none.
    static RectTransform* Of(GameObject* g);

private:
    // The rect of the parent (canvas-root rects use the canvas's own size) in the parent's space.
    UIRect ParentRectInParentSpace() const;
};

/// Makes a UI object (with a rect transform) under `parent`.
GameObject* CreateUIObject(std::string name, GameObject* parent);

}  // namespace zuv
