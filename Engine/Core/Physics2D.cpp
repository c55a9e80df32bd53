/*
 * Hit-tests boxes by bringing the world point into each collider's local space, where the box is
 * axis-aligned whatever the object's rotation or scale.
 */
#include "Engine/Core/Physics2D.h"

#include <cmath>

#include "Engine/Core/World.h"

namespace zuv {

bool BoxCollider2D::OverlapPoint(Vec2 worldPoint) const {
    const Mat4 toLocal = transform().worldToLocalMatrix();
    // A 2D point has no depth, so it borrows the object's own z to lie in its plane.
    const Vec3 local = toLocal.MultiplyPoint(Vec3{worldPoint.x, worldPoint.y, transform().position().z});
    // Edges count as inside: size 1 covers -0.5 to 0.5 around the offset.
    return std::fabs(local.x - offset.x) <= size.x * 0.5f && std::fabs(local.y - offset.y) <= size.y * 0.5f;
}

std::vector<BoxCollider2D*> Physics2D::OverlapPointAll(Vec2 worldPoint) {
    std::vector<BoxCollider2D*> hits;
    for (BoxCollider2D* c : World::Current().FindObjectsOfType<BoxCollider2D>())
        if (c->enabled() && c->OverlapPoint(worldPoint)) hits.push_back(c);
    return hits;
}

}  // namespace zuv
