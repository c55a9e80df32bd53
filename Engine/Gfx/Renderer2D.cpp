/*
 * Holds the parts of the 2D renderer that need no backend: affine maps, the lookup of a world's
 * renderer, and pictures built from quads. Sprites, nine-slices and text all end up in the virtual
 * DrawQuad, directly or through DrawTexture. Current returns the pointer that Bind stored in the
 * current world.
 */
#include "Engine/Gfx/Renderer2D.h"

#include <cmath>

#include "Engine/Core/World.h"
#include "Engine/Gfx/Sprite.h"
#include "Engine/Gfx/Texture.h"

namespace zuv {

namespace {
// The pointer does not own the renderer, so it has to be cleared with Bind(world, nullptr) before
// the renderer is destroyed.
struct RendererBinding : WorldService {
    Renderer2D* renderer = nullptr;
};
}  // namespace

Affine2D Affine2D::Rotate(float degrees) {
    const float c = std::cos(degrees * kDeg2Rad), s = std::sin(degrees * kDeg2Rad);
    return {c, s, -s, c, 0, 0};
}

Affine2D Affine2D::Inverse() const {
    const float det = a * d - b * c;
    // A map that flattens the plane has no inverse; the all-zero map returned instead sends every
    // point to the origin.
    if (det == 0) return {0, 0, 0, 0, 0, 0};
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Renderer2D* Renderer2D::Current() {
    World* w = World::CurrentOrNull();
    if (!w) return nullptr;
    auto* binding = w->FindService<RendererBinding>();
    return binding ? binding->renderer : nullptr;
}

void Renderer2D::Bind(World& world, Renderer2D* renderer) {
    if (renderer) {
        world.Service<RendererBinding>().renderer = renderer;
    } else if (auto* binding = world.FindService<RendererBinding>()) {
        binding->renderer = nullptr;
    }
}

void Renderer2D::DrawNineSlice(const Texture& t, RectF dst, SliceBorder border, Color tint, float borderScale) {
    const float tw = static_cast<float>(t.width()), th = static_cast<float>(t.height());
    if (tw <= 0 || th <= 0) return;
    // Screen sizes of the fixed edges, shrunk together when the target is smaller than them.
    float l = border.left * borderScale, r = border.right * borderScale;
    float top = border.top * borderScale, bot = border.bottom * borderScale;
    // Borders of 30 and 10 in a width of 20 give k = 0.5, so they become 15 and 5 and the middle
    // column has no width left. The sum must be positive, as it is the divisor.
    if (l + r > dst.w && l + r > 0) {
        const float k = dst.w / (l + r);
        l *= k;
        r *= k;
    }
    if (top + bot > dst.h && top + bot > 0) {
        const float k = dst.h / (top + bot);
        top *= k;
        bot *= k;
    }
    // The cells meet on whole pixels, so that no renderer's rounding of a cell's size leaves a
    // seam between two of them.
    const float xs[4] = {std::round(dst.x), std::round(dst.x + l), std::round(dst.x + dst.w - r),
                         std::round(dst.x + dst.w)};
    const float ys[4] = {std::round(dst.y), std::round(dst.y + top), std::round(dst.y + dst.h - bot),
                         std::round(dst.y + dst.h)};
    // Taken from the unscaled borders, since scaling or shrinking changes only the size on screen:
    // borders of 16 in a texture 64 wide put the cuts at 0.25 and 0.75.
    const float us[4] = {0, border.left / tw, 1 - border.right / tw, 1};
    const float vs[4] = {0, border.top / th, 1 - border.bottom / th, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const RectF cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            if (cell.empty()) continue;
            DrawQuad(Affine2D::FromRect(cell), tint, &t, {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]});
        }
}

void Renderer2D::DrawSprite(const Sprite& sprite, RectF dst, Color tint) {
    const Texture* t = SpriteTexture(sprite);
    if (!t) return;
    if (sprite.hasBorder())
        DrawNineSlice(*t, dst, {sprite.borderLeft, sprite.borderTop, sprite.borderRight, sprite.borderBottom}, tint);
    else
        DrawTexture(*t, dst, tint);
}

void Renderer2D::DrawText(const Texture& text, Vec2 topLeft, Color tint) {
    DrawTexture(text, {topLeft.x, topLeft.y, static_cast<float>(text.width()), static_cast<float>(text.height())},
                tint);
}

}  // namespace zuv
