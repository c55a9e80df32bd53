#pragma once
// Container layouts: rows and columns of the active children, with padding, spacing, an
// alignment of the block inside the rect, and optional control of the children's sizes
// (from their minimum, preferred and flexible sizes, as `LayoutUtility` reports them).
#include <cstdint>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/UI/Text.h"

namespace zuv {

class RectTransform;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Behaviour {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    /// The sizes this group asks of its own parent along an axis (0: x, 1: y).
    virtual float MinSize(int axis) const = 0;
    virtual float PreferredSize(int axis) const = 0;
    virtual float FlexibleSize(int axis) const = 0;
    /// Places and sizes the children along an axis.
    virtual void SetLayout(int axis) = 0;

protected:
    /// The active children that take part in the layout, in sibling order.
    std::vector<RectTransform*> LayoutChildren() const;
    /// Where a block `requiredWithoutPadding` long starts on an axis, from the left or top edge.
    float StartOffset(int axis, float requiredWithoutPadding) const;
    float AlignmentOnAxis(int axis) const;
    /// Puts a child `pos` from the left (x) or top (y) edge; `size` < 0 keeps its size.
    static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size = -1);
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool reverseArrangement = false;

    float MinSize(int axis) const override { return Calc(axis).min; }
    float PreferredSize(int axis) const override { return Calc(axis).preferred; }
    float FlexibleSize(int axis) const override { return Calc(axis).flexible; }
    void SetLayout(int axis) override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    struct Sizes {
        float min = 0, preferred = 0, flexible = 0;
    };
    Sizes ChildSizes(RectTransform* child, int axis) const;
    Sizes Calc(int axis) const;
    bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

/// The sizes a rect reports to the layout around it: layout element overrides first, then
/// a layout group on it, then its graphic (text, image).
class LayoutUtility {
public:
    static float GetMinSize(const RectTransform* rt, int axis);
    static float GetPreferredSize(const RectTransform* rt, int axis);
    static float GetFlexibleSize(const RectTransform* rt, int axis);
};

/// Runs content size fitters and layout groups over a subtree, x axis first, parents
/// before children, so that wrapped text knows its width before its height is asked.
class LayoutRebuilder {
public:
    static void ForceRebuildLayoutImmediate(RectTransform* root);
    /// A digest of everything the layout of a subtree reads: the rects, the active flags, the
    /// children and their order, the layout components' settings and enabled flags, the texts
    /// and pictures that report sizes, and the size of the canvas. While it stays the same, a
    /// rebuild would change nothing.
    static uint64_t InputDigest(RectTransform* root);
};

}  // namespace zuv
