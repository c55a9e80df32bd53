/*
 * Draws into a buffer of float colours with straight alpha and saves it as PNG. Fill and Shadow
 * turn a shape's distance into pixel coverage, while Text and Draw take theirs from rendered
 * glyphs and from another canvas. These all end in Blend, which composites without a bounds check,
 * so each caller clips to the canvas first. Later calls land on top of earlier ones. Colours are
 * not clamped until SavePng converts them to bytes.
 */
#include "Canvas.h"

#include "Art.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>

namespace assetgen {

RGBA Mix(RGBA x, RGBA y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// From 1 up, the excess over 1 is the share of white: k = 1.82 goes 82% of the way. Alpha is kept
// either way.
RGBA Shade(RGBA c, float k) {
    if (k >= 1) return Mix(c, {1, 1, 1, c.a}, std::min(1.f, k - 1));
    return {c.r * k, c.g * k, c.b * k, c.a};
}

float SdCircle(float x, float y, float cx, float cy, float r) { return Length(x - cx, y - cy) - r; }

// (bx, by) is the top-left corner. Taking fabs around the centre folds the four corners into one,
// so a single test serves them all. r should not exceed half the shorter side.
float SdRoundRect(float x, float y, float bx, float by, float bw, float bh, float r) {
    const float hx = bw / 2, hy = bh / 2;
    const float qx = std::fabs(x - (bx + hx)) - hx + r, qy = std::fabs(y - (by + hy)) - hy + r;
    return Length(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
}

// Keeps squared distances and takes one root at the end. The sign flips at each edge that a ray
// from the point crosses, so either winding works. Neighbouring vertices must differ, because the
// squared edge length is a divisor.
float SdPolygon(float x, float y, std::span<const P> v) {
    float d = (x - v[0].x) * (x - v[0].x) + (y - v[0].y) * (y - v[0].y);
    float s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
        const float wx = x - v[i].x, wy = y - v[i].y;
        const float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.f, 1.f);
        const float bx = wx - ex * t, by = wy - ey * t;
        d = std::min(d, bx * bx + by * by);
        // Using >= at one end and < at the other puts a vertex level with the point on the same
        // side for both edges that meet there, which keeps the crossing count right.
        const bool c1 = y >= v[i].y, c2 = y < v[j].y, c3 = ex * wy > ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

float SdSegment(float x, float y, P a, P b, float halfWidth) {
    const float px = x - a.x, py = y - a.y, bx = b.x - a.x, by = b.y - a.y;
    const float h = std::clamp((px * bx + py * by) / (bx * bx + by * by), 0.f, 1.f);
    return Length(px - bx * h, py - by * h) - halfWidth;
}

Canvas::Canvas(int width, int height) : w_(width), h_(height), px_(static_cast<size_t>(width) * height) {}

// Source-over on straight alpha, hence the division by the resulting alpha. Half-covered white
// over opaque black gives 0.5 grey with alpha 1; over an empty pixel it gives pure white with
// alpha 0.5.
void Canvas::Blend(int x, int y, RGBA c, float coverage) {
    const float sa = c.a * coverage;
    if (sa <= 0) return;
    RGBA& d = at(x, y);
    const float oa = sa + d.a * (1 - sa);
    if (oa <= 0) return;
    d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
    d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
    d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
    d.a = oa;
}

// The box must enclose the shape, since pixels beyond its one-pixel margin are not tested and the
// shape would be cut off there.
void Canvas::Fill(const Sdf& shape, const Paint& paint, Box box, float opacity) {
    const int x0 = std::max(0, static_cast<int>(std::floor(box.x0)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(box.y0)) - 1);
    const int x1 = std::min(w_ - 1, static_cast<int>(std::ceil(box.x1)) + 1);
    const int y1 = std::min(h_ - 1, static_cast<int>(std::ceil(box.y1)) + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float cx = x + 0.5f, cy = y + 0.5f;
            const float d = shape(cx, cy);
            float coverage;
            // A pixel's corner is about 0.71 from its centre, so at a distance of 1 or more no
            // edge crosses the pixel. This relies on shapes reporting distances in pixels; one
            // that overstates them loses its smooth edges.
            if (d <= -1) {
                coverage = 1;
            } else if (d >= 1) {
                continue;
            } else {
                // Samples sit at 1/8, 3/8, 5/8 and 7/8 in each direction. An upright edge through
                // the middle gets 8 of 16, so coverage is 0.5.
                int inside = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        if (shape(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4) < 0) ++inside;
                coverage = inside / 16.f;
            }
            Blend(x, y, paint(cx, cy), coverage * opacity);
        }
}

void Canvas::Fill(const Sdf& shape, RGBA color, Box box, float opacity) {
    Fill(shape, [color](float, float) { return color; }, box, opacity);
}

void Canvas::Cover(const Paint& paint) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) Blend(x, y, paint(x + 0.5f, y + 0.5f), 1);
}

void Canvas::Shadow(const Sdf& shape, Box box, float dx, float dy, float softness, float alpha) {
    const int x0 = std::max(0, static_cast<int>(box.x0 + dx - softness));
    const int y0 = std::max(0, static_cast<int>(box.y0 + dy - softness));
    const int x1 = std::min(w_ - 1, static_cast<int>(box.x1 + dx + softness));
    const int y1 = std::min(h_ - 1, static_cast<int>(box.y1 + dy + softness));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float d = shape(x + 0.5f - dx, y + 0.5f - dy);
            // The fade is softness wide and centred on the outline: with softness 8 it is full 4
            // pixels inside, half on the outline and gone 4 pixels outside. softness must be above
            // 0.
            const float t = std::clamp(0.5f - d / softness, 0.f, 1.f);
            Blend(x, y, {0, 0, 0, alpha}, t * t * (3 - 2 * t));
        }
}

// Takes FontLock itself, so the caller must not already hold it. A null font, empty text or failed
// rendering draws nothing.
void Canvas::Text(_TTF_Font* font, const std::string& utf8, RGBA color, float cx, float cy, bool upsideDown) {
    if (!font || utf8.empty()) return;
    SDL_Surface* raw = nullptr;
    {
        std::lock_guard lock(FontLock());
        raw = TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    }
    if (!raw) return;
    // The fixed ARGB layout lets the loops below read coverage from the top byte. The glyphs are
    // rendered white, and their real colour comes in at Blend.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (!s) return;
    // Centre on the ink, not on the line box, so letters sit where the layout puts them.
    int minX = s->w, minY = s->h, maxX = -1, maxY = -1;
    const auto* pix = static_cast<const Uint32*>(s->pixels);
    const int pitch = s->pitch / 4;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if ((pix[y * pitch + x] >> 24) > 8) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    if (maxX >= 0) {
        // The + 1 counts the last pixel's width: ink in columns 3 to 8 centres on 6.
        const float inkCx = (minX + maxX + 1) / 2.f, inkCy = (minY + maxY + 1) / 2.f;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                const float a = (pix[y * pitch + x] >> 24) / 255.f;
                if (a <= 0) continue;
                float ox = x + 0.5f - inkCx, oy = y + 0.5f - inkCy;
                if (upsideDown) {
                    ox = -ox;
                    oy = -oy;
                }
                // A plain cast instead of floor would pull positions between -1 and 0 onto the
                // first row or column.
                const int dx = static_cast<int>(std::floor(cx + ox)), dy = static_cast<int>(std::floor(cy + oy));
                if (dx >= 0 && dy >= 0 && dx < w_ && dy < h_) Blend(dx, dy, color, a);
            }
    }
    SDL_FreeSurface(s);
}

void Canvas::Draw(const Canvas& src, float x, float y, float scale, float opacity) {
    const int x0 = std::max(0, static_cast<int>(std::floor(x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(y)));
    const int x1 = std::min(w_, static_cast<int>(std::ceil(x + src.w_ * scale)));
    const int y1 = std::min(h_, static_cast<int>(std::ceil(y + src.h_ * scale)));
    for (int dy = y0; dy < y1; ++dy)
        for (int dx = x0; dx < x1; ++dx) {
            // The half-pixel terms make whole numbers mean source pixel centres. At scale 0.5 and
            // x = 0, target column 0 gives sx = 0.5, an even mix of source columns 0 and 1.
            const float sx = (dx + 0.5f - x) / scale - 0.5f, sy = (dy + 0.5f - y) / scale - 0.5f;
            const int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
            const float fx = sx - ix, fy = sy - iy;
            RGBA acc{};
            float wsum = 0;
            for (int k = 0; k < 4; ++k) {
                const int qx = ix + (k & 1), qy = iy + (k >> 1);
                if (qx < 0 || qy < 0 || qx >= src.w_ || qy >= src.h_) continue;
                const float wgt = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fy : 1 - fy);
                const RGBA& c = src.px_[static_cast<size_t>(qy) * src.w_ + qx];
                // Colours are weighted by alpha so that transparent neighbours do not tint the
                // edges.
                acc.r += c.r * c.a * wgt;
                acc.g += c.g * c.a * wgt;
                acc.b += c.b * c.a * wgt;
                acc.a += c.a * wgt;
                wsum += wgt;
            }
            if (acc.a <= 0 || wsum <= 0) continue;
            // Dividing by acc.a undoes that weighting. Dividing alpha by wsum makes up for
            // neighbours outside the source, so its borders do not fade.
            Blend(dx, dy, {acc.r / acc.a, acc.g / acc.a, acc.b / acc.a, acc.a / wsum}, opacity);
        }
}

bool Canvas::SavePng(const std::string& path) const {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    auto* out = static_cast<Uint32*>(s->pixels);
    const int pitch = s->pitch / 4;
    // Clamping keeps one channel from spilling into the next when the bytes are packed.
    auto byte = [](float v) { return static_cast<Uint32>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const RGBA& c = px_[static_cast<size_t>(y) * w_ + x];
            out[y * pitch + x] = (byte(c.a) << 24) | (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
        }
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

namespace {
// Unsigned arithmetic wraps, so negative cells work and the same input gives the same value. A
// float holds the 24 bits used exactly.
float Hash(int x, int y, unsigned seed) {
    unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}
}  // namespace

// x and y count lattice cells, so the caller picks the grain by scaling them. Each octave doubles
// the frequency and halves the weight; dividing by norm, 0.9375 for four octaves, brings the sum
// back to 0..1. octaves must be at least 1.
float Noise(float x, float y, unsigned seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
        float fx = x - ix, fy = y - iy;
        // Smoothstep flattens the slope at cell borders, so the lattice does not show as creases.
        fx = fx * fx * (3 - 2 * fx);
        fy = fy * fy * (3 - 2 * fy);
        const float a = Hash(ix, iy, seed + o), b = Hash(ix + 1, iy, seed + o);
        const float c = Hash(ix, iy + 1, seed + o), d = Hash(ix + 1, iy + 1, seed + o);
        sum += amp * (a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy);
        norm += amp;
        amp *= 0.5f;
        x *= 2;
        y *= 2;
    }
    return sum / norm;
}

}  // namespace assetgen
