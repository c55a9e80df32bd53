#pragma once
// A texture (a render target such as a screen capture) over the rect, with a tint.
#include <memory>

#include "Engine/UI/Graphic.h"

namespace zuv {

class Texture;

class RawImage : public Graphic {
public:
    std::shared_ptr<Texture> texture;
    /// The part of the texture shown, in 0..1 texture coordinates.
    UIRect uvRect{0, 0, 1, 1};

    void Draw(UIDrawContext& ctx) const override;
};

}  // namespace zuv
