#pragma once
// Draws a sprite at its object's transform in the world; a higher sorting order is drawn on top.
#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"

namespace zuv {

class Sprite;

class SpriteRenderer : public Behaviour {
public:
    const Sprite* sprite = nullptr;
    int sortingOrder = 0;
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;
};

}  // namespace zuv
