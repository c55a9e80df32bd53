#pragma once
// Placement of a game object: local position, Euler rotation (degrees) and scale, with the
// world matrix derived from the parent chain.
#include <cstddef>
#include <string_view>

#include "Engine/Core/Math.h"

namespace zuv {

class GameObject;

class Transform {
public:
    Vec3 localPosition{};
    Vec3 localEulerAngles{};
    Vec3 localScale{1, 1, 1};

    GameObject* gameObject() const { return owner_; }
    Transform* parent() const;

    Mat4 localMatrix() const { return Mat4::TRS(localPosition, localEulerAngles, localScale); }
    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }

    /// World position; setting it keeps the parent and moves this object.
    Vec3 position() const;
    void SetPosition(Vec3 world);
    /// World Euler angles as the sum of the chain's angles (exact for turns about one axis).
    Vec3 eulerAngles() const;
    void SetEulerAngles(Vec3 world);
    /// Product of the chain's scales, ignoring rotation.
    Vec3 lossyScale() const;

    Vec3 TransformPoint(Vec3 local) const { return localToWorldMatrix().MultiplyPoint(local); }
    Vec3 InverseTransformPoint(Vec3 world) const { return worldToLocalMatrix().MultiplyPoint(world); }

    size_t childCount() const;
    Transform* GetChild(size_t i) const;
    /// Finds a descendant by a slash-separated path of names, inactive ones included.
    Transform* Find(std::string_view path) const;

private:
    friend class GameObject;
    explicit Transform(GameObject* owner) : owner_(owner) {}
    GameObject* owner_;
};

}  // namespace zuv
