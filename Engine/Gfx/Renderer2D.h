#pragma once
// The drawing interface of the screen-space layers: quads, textures, text, clipping, render
// targets and screen capture, all in window pixels (origin top-left, y down). It names no SDL
// type, so the code above it stays free of SDL.
#include <memory>
#include <string_view>

#include "Engine/Core/Math.h"

namespace zuv {

class FontAsset;
class Sprite;
class Texture;
class World;
using TextureRef = std::shared_ptr<Texture>;

struct RectF {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const RectF&) const = default;
    constexpr bool empty() const { return w <= 0 || h <= 0; }
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    constexpr RectF Intersect(RectF o) const {
        const float l = x > o.x ? x : o.x, t = y > o.y ? y : o.y;
        const float r = (x + w) < (o.x + o.w) ? (x + w) : (o.x + o.w);
        const float b = (y + h) < (o.y + o.h) ? (y + h) : (o.y + o.h);
        return {l, t, r > l ? r - l : 0, b > t ? b - t : 0};
    }
};

/// A 2D affine map to window pixels: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Affine2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr Affine2D Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static constexpr Affine2D Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    /// Clockwise on screen for positive degrees (y points down).
    static Affine2D Rotate(float degrees);
    /// The map that sends the unit square onto `r`.
    static constexpr Affine2D FromRect(RectF r) { return {r.w, 0, 0, r.h, r.x, r.y}; }

    /// This map applied after `o`.
    constexpr Affine2D operator*(const Affine2D& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    constexpr Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine2D Inverse() const;
};

enum class TextAlign { Left, Center, Right };

/// How a label is set. Characters the font lacks are drawn with the other language's font, so a
/// Sinhala label's Latin runs come out in Noto Sans and an English label's Sinhala in Noto Sans Sinhala.
struct TextStyle {
    /// Null: the English font.
    const FontAsset* font = nullptr;
    int pixelSize = 32;
    bool bold = false;
    Color color = Color::White();
    TextAlign align = TextAlign::Left;
    /// Lines wrap at spaces to fit this width in pixels; 0 breaks only at newlines.
    int wrapWidth = 0;
    float lineSpacing = 1.0f;
};

/// The fixed edges of a nine-slice picture, in texture pixels.
struct SliceBorder {
    float left = 0, top = 0, right = 0, bottom = 0;
};

class Renderer2D;

/// A screen-space layer (a canvas) drawn over the world each frame: lower order first, equal
/// orders in the order they were added.
class ScreenLayer {
public:
    virtual ~ScreenLayer() = default;
    virtual int layerOrder() const { return 0; }
    virtual void DrawLayer(Renderer2D& renderer) = 0;
};

class Renderer2D {
public:
    virtual ~Renderer2D() = default;

    /// The renderer bound to the current world, or null when none is open.
    static Renderer2D* Current();
    /// Binds a renderer (or null) to a world; the graphics service binds itself when it opens.
    static void Bind(World& world, Renderer2D* renderer);

    /// The size in pixels of what is drawn into: the window, or the innermost bound target.
    virtual int pixelWidth() const = 0;
    virtual int pixelHeight() const = 0;

    /// Draws the unit square mapped through `xf`, solid or textured (`uv` in 0..1 of the
    /// texture), multiplied by `color` (alpha included).
    virtual void DrawQuad(const Affine2D& xf, Color color, const Texture* texture = nullptr,
                          RectF uv = {0, 0, 1, 1}) = 0;
    void FillRect(RectF rect, Color color) { DrawQuad(Affine2D::FromRect(rect), color); }
    void DrawTexture(const Texture& texture, RectF dst, Color tint = Color::White(), RectF uv = {0, 0, 1, 1}) {
        DrawQuad(Affine2D::FromRect(dst), tint, &texture, uv);
    }
    /// The texture of a sprite, uploaded on first use; null when its picture cannot be read.
    virtual const Texture* SpriteTexture(const Sprite& sprite) = 0;
    /// Draws a sprite into `dst`, nine-sliced when it has a border.
    void DrawSprite(const Sprite& sprite, RectF dst, Color tint = Color::White());

    /// Draws a picture stretched to `dst` with its border kept at `borderScale` times its size.
    void DrawNineSlice(const Texture& texture, RectF dst, SliceBorder border, Color tint = Color::White(),
                       float borderScale = 1.0f);

    /// Clipping: each pushed rectangle is intersected with those below it.
    virtual void PushClip(RectF rect) = 0;
    virtual void PopClip() = 0;

    /// Text as a texture of the label's exact size, cached per (font, size, string, colour);
    /// null for an empty label.
    virtual TextureRef RenderText(std::string_view utf8, const TextStyle& style) = 0;
    /// The size the label would have when rendered.
    virtual Vec2 MeasureText(std::string_view utf8, const TextStyle& style) = 0;
    void DrawText(const Texture& text, Vec2 topLeft, Color tint = Color::White());

    /// Offscreen targets: drawing goes to the innermost pushed target until it is popped.
    virtual TextureRef CreateRenderTarget(int width, int height) = 0;
    virtual void PushTarget(const TextureRef& target) = 0;
    virtual void PopTarget() = 0;

    /// Copies the frame drawn so far, scaled down by `factor`, into a pooled target of
    /// (w / factor) x (h / factor); hand it back with ReleaseCapture when done.
    virtual TextureRef CaptureScreen(int factor) = 0;
    virtual void ReleaseCapture(const TextureRef& target) = 0;

    /// The layers drawn over the world; a layer must be removed before it is destroyed.
    virtual void AddLayer(ScreenLayer* layer) = 0;
    virtual void RemoveLayer(ScreenLayer* layer) = 0;

    /// Asks for the next frame to be drawn; a frame with nothing marked and no change in the
    /// world's sprites is not redrawn.
    virtual void MarkDirty() = 0;
};

}  // namespace zuv
