#pragma once
// Box colliders in the object's plane and the 2D point cast that finds every collider
// under a world point.
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"

namespace zuv {

class BoxCollider2D : public Behaviour {
public:
    Vec2 size{1, 1};
    Vec2 offset{};
    /// Whether the world point lies inside the box as the object's transform places it.
    bool OverlapPoint(Vec2 worldPoint) const;
};

class Physics2D {
public:
    /// Every enabled collider of an active object that contains the point, in scene order.
    static std::vector<BoxCollider2D*> OverlapPointAll(Vec2 worldPoint);
};

}  // namespace zuv
