#pragma once
// A floating-point RGBA canvas for drawing art: shapes given as signed distance functions are
// filled with anti-aliased edges (edge pixels are supersampled 4 x 4), text comes from SDL_ttf,
// and the result is written as PNG.
#include <cmath>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

struct _TTF_Font;

namespace assetgen {

struct RGBA {
    float r = 0, g = 0, b = 0, a = 0;
};

constexpr RGBA Hex(unsigned v, float a = 1) {
    return {((v >> 16) & 255) / 255.f, ((v >> 8) & 255) / 255.f, (v & 255) / 255.f, a};
}
RGBA Mix(RGBA x, RGBA y, float t);
RGBA Shade(RGBA c, float k);  // k > 1 lightens towards white, k < 1 darkens

struct P {
    float x = 0, y = 0;
};

/// Signed distance in pixels, negative inside.
using Sdf = std::function<float(float, float)>;
/// Colour at a pixel position.
using Paint = std::function<RGBA(float, float)>;

struct Box {
    float x0, y0, x1, y1;
};

// Distance functions of the primitive shapes and their combinations.
float SdCircle(float x, float y, float cx, float cy, float r);
float SdRoundRect(float x, float y, float bx, float by, float bw, float bh, float r);
float SdPolygon(float x, float y, std::span<const P> poly);
inline float SdPolygon(float x, float y, std::initializer_list<P> poly) {
    return SdPolygon(x, y, std::span<const P>(poly.begin(), poly.size()));
}
inline float Length(float x, float y) { return std::sqrt(x * x + y * y); }
float SdSegment(float x, float y, P a, P b, float halfWidth);

class Canvas {
public:
    Canvas(int width, int height);
    int width() const { return w_; }
    int height() const { return h_; }
    RGBA& at(int x, int y) { return px_[static_cast<size_t>(y) * w_ + x]; }

    /// Fills a shape within `box` (pixel bounds) with a paint, composited over what is there.
    void Fill(const Sdf& shape, const Paint& paint, Box box, float opacity = 1);
    void Fill(const Sdf& shape, RGBA color, Box box, float opacity = 1);
    /// Fills every pixel with a paint (no edges).
    void Cover(const Paint& paint);
    /// A soft shadow of a shape: its coverage blurred by distance, offset by (dx, dy).
    void Shadow(const Sdf& shape, Box box, float dx, float dy, float softness, float alpha);
    /// Text centred on (cx, cy), optionally turned half a turn about that point.
    void Text(_TTF_Font* font, const std::string& utf8, RGBA color, float cx, float cy, bool upsideDown = false);
    /// Composites another canvas at (x, y), scaled by `scale` with bilinear sampling.
    void Draw(const Canvas& src, float x, float y, float scale = 1, float opacity = 1);

    bool SavePng(const std::string& path) const;

private:
    void Blend(int x, int y, RGBA c, float coverage);
    int w_, h_;
    std::vector<RGBA> px_;
};

/// Deterministic value noise in [0, 1], summed over octaves.
float Noise(float x, float y, unsigned seed, int octaves = 4);

}  // namespace assetgen
