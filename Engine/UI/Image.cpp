/*
 * Sizes an image from its sprite's pixels and works out the area a sprite covers when its aspect
 * is kept.
 */
#include "Engine/UI/Image.h"

#include "Engine/Gfx/Sprite.h"
#include "Engine/UI/RectTransform.h"

namespace zuv {

void Image::SetNativeSize() {
    if (!sprite) return;
    RectTransform* rt = rectTransform();
    rt->SetSizeWithCurrentAnchors(0, static_cast<float>(sprite->pixelWidth));
    rt->SetSizeWithCurrentAnchors(1, static_cast<float>(sprite->pixelHeight));
}

float Image::PreferredSize(int axis) const {
    if (!sprite) return 0;
    return static_cast<float>(axis == 0 ? sprite->pixelWidth : sprite->pixelHeight);
}

UIRect Image::DrawnRect() const {
    const UIRect r = rectTransform()->rect();
    // Besides the cases where aspect does not apply, this keeps zero sizes out of the divisions
    // below.
    if (!preserveAspect || type != Type::Simple || !sprite || sprite->pixelWidth <= 0 || sprite->pixelHeight <= 0 ||
        r.width <= 0 || r.height <= 0)
        return r;
    const float spriteAspect = static_cast<float>(sprite->pixelWidth) / static_cast<float>(sprite->pixelHeight);
    const float rectAspect = r.width / r.height;
    // Shrink one side about the pivot so the sprite fits whole.
    const Vec2 pivot = rectTransform()->pivot;
    // A 200 by 100 sprite in a 100 by 100 rect has aspect 2 against 1, so the height shrinks to
    // 50; with a pivot y of 0.5 the result moves up by 25.
    UIRect out = r;
    if (spriteAspect > rectAspect) {
        out.height = r.width / spriteAspect;
        out.y = r.y + (r.height - out.height) * pivot.y;
    } else {
        out.width = r.height * spriteAspect;
        out.x = r.x + (r.width - out.width) * pivot.x;
    }
    return out;
}

}  // namespace zuv
