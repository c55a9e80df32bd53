#pragma once
// An axis-aligned rectangle by its lower-left corner and size, and the scale-and-offset map
// between the spaces of nested rect transforms.
#include <algorithm>

#include "Engine/Core/Math.h"

namespace zuv {

/// One axis of a vector (0: x, 1: y).
inline float& Axis(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
inline float Axis(const Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }

struct UIRect {
    float x = 0, y = 0, width = 0, height = 0;

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool operator==(const UIRect&) const = default;

    static UIRect MinMax(Vec2 a, Vec2 b) {
        const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
        return {x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0};
    }
    /// The overlap, empty (zero size) when there is none.
    UIRect Intersect(const UIRect& o) const {
        const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        const float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
};

/// p' = p * scale + offset, per axis.
struct UIAffine {
    Vec2 scale{1, 1};
    Vec2 offset{};

    Vec2 Apply(Vec2 p) const { return {p.x * scale.x + offset.x, p.y * scale.y + offset.y}; }
    UIRect Apply(const UIRect& r) const { return UIRect::MinMax(Apply(r.min()), Apply(r.max())); }
    /// This map after `inner` (inner first).
    UIAffine Then(const UIAffine& inner) const {
        return {{scale.x * inner.scale.x, scale.y * inner.scale.y}, Apply(inner.offset)};
    }
};

}  // namespace zuv
