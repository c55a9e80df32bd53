#pragma once
// A sprite (or a plain colour when there is none) stretched over the rect; sliced images
// keep their corners at native size for panels and buttons.
#include "Engine/UI/Graphic.h"

namespace zuv {

class Sprite;

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced };

    const Sprite* sprite = nullptr;
    Type type = Type::Simple;
    /// Fits the sprite inside the rect keeping its aspect (Simple only).
    bool preserveAspect = false;
    /// Canvas units per sprite pixel of a sliced sprite's borders.
    float pixelsPerUnitMultiplier = 1;

    /// Sizes the rect to the sprite's pixels.
    void SetNativeSize();
    /// The part of the rect the sprite covers, in the rect's own space.
    UIRect DrawnRect() const;

    bool HasPreferredSize() const override { return sprite != nullptr; }
    float PreferredSize(int axis) const override;
    void Draw(UIDrawContext& ctx) const override;
};

}  // namespace zuv
