#pragma once
// A named picture and its placement in world units. Pixels live in a texture owned by the
// graphics layer; game code only passes sprites around and compares them by name.
#include <memory>
#include <string>

#include "Engine/Core/Math.h"

namespace zuv {

class Texture;

class Sprite {
public:
    std::string name;
    int pixelWidth = 0;
    int pixelHeight = 0;
    float pixelsPerUnit = 100;
    Vec2 pivot{0.5f, 0.5f};
    /// The picture's pixels; may be absent in builds that never draw.
    std::shared_ptr<Texture> texture;
    /// The file the pixels come from, for uploading them on first draw.
    std::string sourcePath;
    /// Nine-slice edges in pixels (left, top, right, bottom); all zero for a plain picture.
    float borderLeft = 0, borderTop = 0, borderRight = 0, borderBottom = 0;
    bool hasBorder() const { return borderLeft > 0 || borderTop > 0 || borderRight > 0 || borderBottom > 0; }

    Vec2 worldSize() const { return {pixelWidth / pixelsPerUnit, pixelHeight / pixelsPerUnit}; }
};

}  // namespace zuv
