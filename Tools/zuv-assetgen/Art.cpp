// Table boards, icons, avatars, province pictures and badges, medals, the token, and the
// interface's buttons and panels.
#include <SDL_ttf.h>

#include <cmath>
#include <map>

#include "Art.h"

namespace assetgen {

namespace {

// Circle and its sibling helpers wrap the Sd... functions as closures that are negative inside a
// shape and positive outside. The drawing code below relies on that sign: std::min joins shapes,
// std::max keeps their overlap, and negating a closure selects the outside.
Sdf Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return SdCircle(x, y, cx, cy, r); };
}
Sdf RoundRect(float x0, float y0, float w, float h, float r) {
    return [=](float x, float y) { return SdRoundRect(x, y, x0, y0, w, h, r); };
}
Sdf Poly(std::vector<P> v) {
    return [v = std::move(v)](float x, float y) { return SdPolygon(x, y, v); };
}
// Takes the absolute distance to the outline, so the stroke lies half inside and half outside it
// and is 2 * half wide. For a circle of radius 70 and a half of 3.5 it covers radii 66.5 to 73.5.
// The shape is captured by value, so the result can outlive the argument.
Sdf Ring(Sdf s, float half) {
    return [s, half](float x, float y) { return std::fabs(s(x, y)) - half; };
}
// y0 and y1 must differ, because their difference is the divisor. Rows beyond either end are
// clamped to the end colour: with 10 and 150, y = 80 gives an even mix and y = 5 is plain top.
Paint Vertical(RGBA top, RGBA bottom, float y0, float y1) {
    return [=](float, float y) { return Mix(top, bottom, std::clamp((y - y0) / (y1 - y0), 0.f, 1.f)); };
}
Box Whole(const Canvas& c) { return {0, 0, static_cast<float>(c.width()), static_cast<float>(c.height())}; }

// Vertices alternate between the outer and inner radius, starting straight up because y grows
// downwards. Five points give ten vertices 36 degrees apart; a star at (64, 100) with an outer
// radius of 30 starts at (64, 70).
std::vector<P> Star(float cx, float cy, float outer, float inner, int points) {
    std::vector<P> v;
    for (int i = 0; i < points * 2; ++i) {
        const float a = -3.14159265f / 2 + i * 3.14159265f / points;
        const float r = i % 2 ? inner : outer;
        v.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return v;
}

// GenerateBoards fills this by position, so the order of the four colours matters: swapping two
// fields would still compile and recolour each board.
struct Felt {
    RGBA centre, edge, rim, trim;
    unsigned seed;
    bool diamonds;
};

void Board(Output& out, const std::string& name, const Felt& f) {
    constexpr int W = 540, H = 960;
    Canvas c(W, H);
    c.Cover([&](float x, float y) {
        // Distances are scaled so that the middle of a side stays short of the full edge colour:
        // there dx is 270 / 334.8, about 0.81, and the squared mix is about 0.65. In the corners
        // the length exceeds 1 and is clamped.
        const float dx = (x - W / 2.f) / (W * 0.62f), dy = (y - H / 2.f) / (H * 0.62f);
        const float v = std::clamp(std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
        RGBA base = Mix(f.centre, f.edge, v * v);
        // Two noise layers are centred on zero so that they both lighten and darken: a fine grain
        // that changes from pixel to pixel, and a cloud spread over about 90 pixels. The seed
        // offsets here and in the rim keep the patterns from repeating each other.
        const float grain = Noise(x * 0.9f, y * 0.9f, f.seed, 3) - 0.5f;
        const float cloud = Noise(x / 90, y / 90, f.seed + 7, 3) - 0.5f;
        base = Shade(base, 1 + grain * 0.10f + cloud * 0.12f);
        if (f.diamonds) {
            // The sum of the two absolute offsets is constant along a diamond, so this draws
            // concentric diamonds 60 pixels apart around the centre. min(u, s - u) is the distance
            // to the nearest one; the line is full within 0.5 of it and fades out at 1.5.
            const float s = 60, u = std::fmod(std::fabs(x - W / 2.f) + std::fabs(y - H / 2.f), s);
            base = Mix(base, Shade(base, 1.12f), std::clamp(1.5f - std::min(u, s - u), 0.f, 1.f) * 0.5f);
        }
        return base;
    });
    // The table's rim and a thin inner trim line.
    const Sdf inner = RoundRect(18, 18, W - 36, H - 36, 42);
    // Negating the inner rectangle turns it inside out, so the rim fills everything outside it, up
    // to the canvas edge. The shadow that follows uses the same inverted shape, which makes it
    // fall from the rim onto the felt.
    c.Fill([inner](float x, float y) { return -inner(x, y); },
           [&](float x, float y) { return Shade(f.rim, 0.85f + 0.3f * Noise(x / 6, y / 40, f.seed + 3, 3)); }, Whole(c));
    c.Shadow([inner](float x, float y) { return -inner(x, y); }, Whole(c), 0, 0, 22, 0.35f);
    c.Fill(Ring(RoundRect(34, 34, W - 68, H - 68, 30), 1.3f), Mix(f.trim, f.centre, 0.25f), Whole(c), 0.8f);
    c.Fill(Ring(Circle(W / 2.f, H / 2.f, 150), 1.2f), f.trim, Whole(c), 0.22f);
    out.Sprite(c, "boards/" + name);
    out.SpriteSettings("boards/" + name, 96);
}

// Writes three sprites for each suit: the bare symbol, a round button and its selected variant.
// File names come from kSuits, whose order has to agree with the index that SuitShape and RedSuit
// take.
void SuitIcons(Output& out) {
    const RGBA red = Hex(0xD32F2F), black = Hex(0x1C1F26);
    for (int s = 0; s < 4; ++s) {
        Canvas c(128, 128);
        c.Fill(SuitShape(s, 64, 64, 112), RedSuit(s) ? red : black, Whole(c));
        out.Sprite(c, std::string("suits/suit_") + kSuits[s]);
        for (int selected = 0; selected < 2; ++selected) {
            Canvas b(160, 160);
            const Sdf disc = Circle(80, 80, 70);
            b.Shadow(disc, Whole(b), 0, 4, 10, 0.35f);
            b.Fill(disc, Vertical(Hex(selected ? 0xFFE082 : 0xFFFFFF), Hex(selected ? 0xFFB300 : 0xE6E9EF), 10, 150),
                   Whole(b));
            b.Fill(Ring(disc, selected ? 3.5f : 2), Hex(selected ? 0xFF8F00 : 0xB0B7C3), Whole(b));
            b.Fill(SuitShape(s, 80, 80, 84), RedSuit(s) ? red : black, Whole(b));
            out.Sprite(b, std::string("suits/suit_button_") + kSuits[s] + (selected ? "_selected" : ""));
        }
    }
}

void Medal(Output& out, const std::string& name, RGBA metal, const std::string& label) {
    Canvas c(128, 160);
    // The two ribbons mirror each other about x = 64 and cross near their lower ends, the red one
    // on top. They reach down to y = 64 while the disc starts at y = 50, so the disc must be drawn
    // after them to hide their ends.
    c.Fill(Poly({{34, 0}, {58, 0}, {72, 64}, {48, 64}}), Hex(0x2F6FD6), Whole(c));
    c.Fill(Poly({{94, 0}, {70, 0}, {56, 64}, {80, 64}}), Hex(0xD63A3A), Whole(c));
    const Sdf disc = Circle(64, 100, 50);
    c.Shadow(disc, Whole(c), 0, 3, 8, 0.35f);
    c.Fill(disc, Vertical(Shade(metal, 1.35f), Shade(metal, 0.7f), 50, 150), Whole(c));
    c.Fill(Ring(Circle(64, 100, 40), 2), Shade(metal, 0.6f), Whole(c));
    c.Fill(Poly(Star(64, 100, 30, 13, 5)), Shade(metal, 1.2f), Whole(c));
    c.Text(Font(20), label, Shade(metal, 0.45f), 64, 102);
    out.Sprite(c, "medals/" + name);
}

void Token(Output& out) {
    Canvas c(96, 96);
    const Sdf chip = Circle(48, 48, 44);
    c.Shadow(chip, Whole(c), 0, 2, 6, 0.3f);
    c.Fill(chip, Hex(0xE53935), Whole(c));
    // Eight white squares sit 45 degrees apart at radius 37. They are not rotated, so the diagonal
    // ones reach furthest, to about 43, still just inside the chip's radius of 44.
    for (int i = 0; i < 8; ++i) {
        const float a = i * 3.14159265f / 4;
        const float x = 48 + 37 * std::cos(a), y = 48 + 37 * std::sin(a);
        c.Fill(RoundRect(x - 5, y - 5, 10, 10, 2), Hex(0xFFFFFF), Whole(c));
    }
    c.Fill(Circle(48, 48, 28), Vertical(Hex(0xFFF3C4), Hex(0xF9C74F), 20, 76), Whole(c));
    c.Fill(Ring(Circle(48, 48, 28), 1.5f), Hex(0xB71C1C), Whole(c));
    c.Fill(Poly(Star(48, 48, 18, 8, 5)), Hex(0xE53935), Whole(c));
    out.Sprite(c, "icons/token");
}

void Glyphs(Output& out) {
    const RGBA white = Hex(0xFFFFFF);
    {
        Canvas c(96, 96);
        c.Fill([](float x, float y) {
            return std::min(SdSegment(x, y, {28, 28}, {68, 68}, 6), SdSegment(x, y, {68, 28}, {28, 68}, 6));
        }, white, Whole(c));
        out.Sprite(c, "icons/icon_close");
    }
    {
        Canvas c(96, 96);
        c.Fill(RoundRect(28, 24, 14, 48, 4), white, Whole(c));
        c.Fill(RoundRect(54, 24, 14, 48, 4), white, Whole(c));
        out.Sprite(c, "icons/icon_pause");
    }
    {
        Canvas c(96, 96);
        c.Fill([](float x, float y) {
            return std::min(SdSegment(x, y, {30, 48}, {52, 26}, 6),
                            std::min(SdSegment(x, y, {30, 48}, {52, 70}, 6), SdSegment(x, y, {30, 48}, {72, 48}, 6)));
        }, white, Whole(c));
        out.Sprite(c, "icons/icon_back");
    }
    {
        Canvas c(96, 64);
        c.Fill(
            [](float x, float y) {
                return std::min(SdSegment(x, y, {16, 16}, {48, 46}, 6), SdSegment(x, y, {48, 46}, {80, 16}, 6));
            },
            white, Whole(c));
        out.Sprite(c, "icons/icon_chevron_down");
    }
    for (const bool left : {true, false}) {
        Canvas c(96, 96);
        // The right chevron mirrors the left one about x = 48: the tip moves from 32 to 64 and the
        // tail from 60 to 36.
        const float tip = left ? 32 : 64, tail = left ? 60 : 36;
        c.Fill(
            [&](float x, float y) {
                return std::min(SdSegment(x, y, {tail, 18}, {tip, 48}, 8), SdSegment(x, y, {tip, 48}, {tail, 78}, 8));
            },
            white, Whole(c));
        out.Sprite(c, left ? "icons/icon_chevron_left" : "icons/icon_chevron_right");
    }
    {
        Canvas c(96, 96);
        const auto gear = [](float x, float y) {
            const float a = std::atan2(y - 48, x - 48), r = Length(x - 48, y - 48);
            // cos(a * 8) peaks eight times per turn, which gives eight teeth of radius 34 with
            // gaps at 27. A whole multiple of the angle also keeps the outline unbroken where
            // atan2 jumps from pi to -pi. The max with 13 - r cuts out the hub.
            const float teeth = std::cos(a * 8) > 0.2f ? 34.f : 27.f;
            return std::max(r - teeth, 13 - r);
        };
        c.Fill(gear, white, Whole(c));
        out.Sprite(c, "icons/icon_settings");
    }
    {
        Canvas c(96, 96);
        c.Fill(Poly({{48, 86}, {10, 38}, {26, 16}, {70, 16}, {86, 38}}), Vertical(Hex(0x7FE3FF), Hex(0x1E88E5), 16, 86),
               Whole(c));
        // Both facets are translucent and lie over the gradient body, so they tint it and must
        // come after it.
        c.Fill(Poly({{26, 16}, {70, 16}, {60, 38}, {36, 38}}), Hex(0xC8F3FF), Whole(c), 0.8f);
        c.Fill(Poly({{10, 38}, {86, 38}, {48, 86}}), Hex(0x1565C0), Whole(c), 0.35f);
        out.Sprite(c, "icons/icon_gem");
    }
    for (int on = 0; on < 2; ++on) {
        Canvas c(96, 96);
        c.Fill(Poly({{18, 38}, {34, 38}, {54, 20}, {54, 76}, {34, 58}, {18, 58}}), white, Whole(c));
        if (on) {
            // Sound waves are rings around the speaker's mouth at x = 54, cut by a half-plane so
            // that only the part to the right of x = 60 (62 for the larger ring) remains.
            c.Fill([](float x, float y) { return std::max(std::fabs(SdCircle(x, y, 54, 48, 16)) - 3.5f, 60 - x); }, white,
                   Whole(c));
            c.Fill([](float x, float y) { return std::max(std::fabs(SdCircle(x, y, 54, 48, 30)) - 3.5f, 62 - x); }, white,
                   Whole(c));
        } else {
            c.Fill([](float x, float y) {
                return std::min(SdSegment(x, y, {64, 36}, {84, 60}, 4.5f), SdSegment(x, y, {84, 36}, {64, 60}, 4.5f));
            }, white, Whole(c));
        }
        out.Sprite(c, on ? "icons/icon_sound_on" : "icons/icon_sound_off");
    }
}

// Colours are packed as 0xRRGGBB for Hex. A hairStyle other than 0, 1 or 2 gets the last hair
// shape in Avatars, but the headband is drawn for exactly 3.
struct AvatarLook {
    unsigned bg, skin, hair, shirt;
    int hairStyle;
};

void Avatars(Output& out) {
    // The row number becomes the number in the sprite's name, so reordering rows changes which
    // face each avatar number shows.
    const AvatarLook looks[8] = {
        {0x4FC3F7, 0xF1C7A5, 0x3E2723, 0x1565C0, 0}, {0xFFB74D, 0xC68642, 0x1B1B1B, 0x2E7D32, 1},
        {0xBA68C8, 0xE0AC69, 0x5D4037, 0xC62828, 2}, {0x81C784, 0x8D5524, 0x000000, 0xF9A825, 0},
        {0xF06292, 0xFFDBAC, 0xA1887F, 0x283593, 1}, {0x4DB6AC, 0xC68642, 0x212121, 0x6A1B9A, 3},
        {0x9575CD, 0xF1C27D, 0x4E342E, 0x00838F, 2}, {0xFF8A65, 0xE0AC69, 0x263238, 0x37474F, 3},
    };
    for (int i = 0; i < 8; ++i) {
        const AvatarLook& a = looks[i];
        Canvas c(192, 192);
        const Sdf disc = Circle(96, 96, 94);
        c.Fill(disc, Vertical(Shade(Hex(a.bg), 1.25f), Shade(Hex(a.bg), 0.8f), 0, 192), Whole(c));
        // Intersects a shape with the background disc. The shirt needs it: its rectangle runs down
        // to y = 232, past both the disc and the 192-pixel canvas.
        const auto clip = [disc](Sdf s) { return [disc, s](float x, float y) { return std::max(s(x, y), disc(x, y)); }; };
        c.Fill(clip([](float x, float y) { return SdRoundRect(x, y, 36, 132, 120, 100, 48); }),
               Vertical(Shade(Hex(a.shirt), 1.15f), Shade(Hex(a.shirt), 0.85f), 130, 192), Whole(c));
        c.Fill(RoundRect(84, 108, 24, 30, 8), Shade(Hex(a.skin), 0.88f), Whole(c));
        // Long hair goes behind the head, so it is painted before the face circle; the fringe for
        // this style follows after it.
        if (a.hairStyle == 2)
            c.Fill(RoundRect(52, 52, 88, 100, 40), Hex(a.hair), Whole(c));
        c.Fill(Circle(96, 84, 36), Hex(a.skin), Whole(c));
        // Each style is a shape slightly larger than the head, cut off below a given y to leave
        // the face free. Style 0 keeps the part of a radius 39 circle above y = 72. The branches
        // are wrapped in Sdf because different lambda types have no common type for the
        // conditional operator.
        const Sdf hair = a.hairStyle == 0   ? Sdf([](float x, float y) { return std::max(SdCircle(x, y, 96, 80, 39), y - 72); })
                         : a.hairStyle == 1 ? Sdf([](float x, float y) {
                               return std::min(std::max(SdCircle(x, y, 96, 80, 39), y - 66), SdCircle(x, y, 96, 42, 14));
                           })
                         : a.hairStyle == 2 ? Sdf([](float x, float y) { return std::max(SdCircle(x, y, 96, 82, 40), y - 64); })
                                            : Sdf([](float x, float y) {
                                                  return std::max(SdRoundRect(x, y, 56, 40, 80, 36, 14), y - 68);
                                              });
        c.Fill(hair, Hex(a.hair), Whole(c));
        // The band spans y = 62 to 72 and so covers the straight lower edge of this style's hair
        // at y = 68.
        if (a.hairStyle == 3) c.Fill(RoundRect(52, 62, 88, 10, 5), Shade(Hex(a.shirt), 0.8f), Whole(c));
        for (float ex : {82.f, 110.f}) c.Fill(Circle(ex, 88, 4), Hex(0x212121), Whole(c));
        // The smile is the part of a radius 16 ring below y = 100; its lowest point is near y =
        // 108.
        c.Fill([](float x, float y) { return std::max(std::fabs(SdCircle(x, y, 96, 92, 16)) - 2.2f, 100 - y); },
               Hex(0x8D3B2F), Whole(c));
        c.Fill(Ring(disc, 2), Shade(Hex(a.bg), 0.7f), Whole(c));
        out.Sprite(c, "avatars/avatar_" + std::to_string(i));
    }
}

struct Scene {
    unsigned skyTop, skyBottom, far, near, accent;
    int kind;  // 0 coast, 1 mountains, 2 plains, 3 hills with tea, 4 palms
};

// Replaces spaces only; other characters reach the sprite name unchanged. The picture and the
// badge both use it, so their names match.
std::string FileName(const std::string& province) {
    std::string s = province;
    for (char& ch : s)
        if (ch == ' ') ch = '_';
    return s;
}

// Takes the first byte of each word, so "North Bank" gives "NB"; repeated spaces add nothing. A
// single word would leave one letter, so its first two characters are used instead: "Coast" gives
// "Co". It works on bytes, which suits ASCII names.
std::string Initials(const std::string& province) {
    std::string s;
    bool start = true;
    for (char ch : province) {
        if (start && ch != ' ') s += ch;
        start = ch == ' ';
    }
    return s.size() == 1 ? province.substr(0, 2) : s;
}

void Provinces(Output& out) {
    // Rows here, badgeColours and kProvinces are matched by index, so all three must keep the same
    // order.
    const Scene scenes[9] = {
        {0x4FA3E0, 0xBFE6FF, 0x2E7D9A, 0xE8D7A8, 0xFFFFFF, 0}, {0x5C9BD1, 0xD6ECFA, 0x5A7D6A, 0x3E7D4B, 0xE8F5E9, 1},
        {0x3D8FD8, 0xCDEBFF, 0x1F6F99, 0xF2DFA7, 0x2E7D32, 4}, {0xF2A65A, 0xFFE0B2, 0xC9865B, 0xD9B77E, 0x8D6E63, 2},
        {0x2E86C1, 0xAED6F1, 0x1A5276, 0xF5E6B8, 0xFFFFFF, 0}, {0x7FB3D5, 0xE8F6F3, 0x7DAA6A, 0xA9C77E, 0x4E8A3E, 2},
        {0xE59866, 0xFDEBD0, 0xA04000, 0xC9A86A, 0x6E2C00, 2}, {0x85C1E9, 0xEBF5FB, 0x4A7A5C, 0x2E6B3A, 0x9CCC65, 3},
        {0x76A5AF, 0xD0ECE7, 0x3F6E58, 0x24613F, 0x8BC34A, 1},
    };
    const unsigned badgeColours[9] = {0xC62828, 0x2E7D32, 0x1565C0, 0xEF6C00, 0x00838F,
                                      0x6A1B9A, 0x8D6E63, 0x558B2F, 0xAD1457};
    for (int i = 0; i < 9; ++i) {
        const Scene& s = scenes[i];
        Canvas c(512, 288);
        c.Cover(Vertical(Hex(s.skyTop), Hex(s.skyBottom), 0, 180));
        c.Fill(Circle(410, 70, 30), Hex(0xFFF3C4), Whole(c), 0.9f);
        // Builds a skyline: noise sampled along a single row gives a height for each x, and
        // subtracting y makes everything below that line inside. With amp 60 and base 160, a noise
        // value of 0.75 puts the line at y = 190. Adding i to the seeds gives each province its
        // own outline.
        const auto ridge = [](float amp, float base, float freq, unsigned seed) {
            return [=](float x, float y) { return (base + amp * (Noise(x * freq, 0.5f, seed, 3) - 0.5f) * 2) - y; };
        };
        const float farAmp = s.kind == 1 ? 60 : s.kind == 3 ? 34 : 14;
        c.Fill([=](float x, float y) { return ridge(farAmp, 160, 0.012f, 11 + i)(x, y); }, Hex(s.far), Whole(c));
        // Coast and palm scenes get a sea from y = 190 down with a strip of near ground over it;
        // the other kinds get near ground alone. Later layers cover earlier ones, so the order
        // runs from far to near.
        if (s.kind == 0 || s.kind == 4) {
            c.Fill([](float, float y) { return 190 - y; }, Vertical(Hex(0x1E88E5), Hex(0x0D47A1), 190, 288), Whole(c));
            c.Fill([=](float x, float y) { return ridge(10, 236, 0.02f, 5 + i)(x, y); }, Hex(s.near), Whole(c));
            for (int w = 0; w < 5; ++w)
                c.Fill(RoundRect(40.f + w * 90, 205.f + (w % 2) * 8, 46, 3, 1.5f), Hex(0xFFFFFF), Whole(c), 0.6f);
        } else {
            c.Fill([=](float x, float y) { return ridge(18, 210, 0.01f, 21 + i)(x, y); },
                   Vertical(Hex(s.near), Shade(Hex(s.near), 0.75f), 190, 288), Whole(c));
        }
        // Each tea row is a wavy band 5 pixels high, 12 below the previous one. The last one's
        // centre line swings between y = 272 and 284, so the fill can skip everything above y =
        // 200.
        if (s.kind == 3)
            for (int row = 0; row < 5; ++row)
                c.Fill([row](float x, float y) { return std::fabs(y - (230 + row * 12 + 6 * std::sin(x / 40))) - 2.5f; },
                       Hex(s.accent), {0, 200, 512, 288}, 0.8f);
        if (s.kind == 4 || s.kind == 0)
            for (float px : {70.f, 120.f, 440.f}) {
                c.Fill([px](float x, float y) { return SdSegment(x, y, {px, 250}, {px + 12, 170}, 3); }, Hex(0x6D4C41),
                       Whole(c));
                for (int l = 0; l < 5; ++l) {
                    // Five angles from -2.6 to -0.4 fan the leaves over the top of the trunk,
                    // negative sines pointing up. The added 10 makes them droop: the middle tip
                    // ends about 12 above the crown, the outer ones about level with it.
                    const float a = -2.6f + l * 0.55f;
                    const P tip{px + 12 + 34 * std::cos(a), 170 + 22 * std::sin(a) + 10};
                    c.Fill([=](float x, float y) { return SdSegment(x, y, {px + 12, 170}, tip, 4); }, Hex(0x2E7D32),
                           Whole(c));
                }
            }
        out.Sprite(c, "provinces/province_" + FileName(kProvinces[i]));

        Canvas b(160, 160);
        // A rounded rectangle and a triangle overlap between y = 70 and 94, which hides the seam.
        // Subtracting 2 grows the joined outline by 2 pixels; the trim line below adds 7 to move
        // it inwards instead.
        const Sdf shield = [](float x, float y) {
            const float top = SdRoundRect(x, y, 22, 14, 116, 80, 14);
            const float bottom = SdPolygon(x, y, {{22, 70}, {138, 70}, {80, 150}});
            return std::min(top, bottom) - 2;
        };
        const RGBA colour = Hex(badgeColours[i]);
        b.Shadow(shield, Whole(b), 0, 3, 8, 0.35f);
        b.Fill(shield, Vertical(Shade(colour, 1.3f), Shade(colour, 0.8f), 12, 150), Whole(b));
        b.Fill(Ring([shield](float x, float y) { return shield(x, y) + 7; }, 2), Hex(0xF6D36B), Whole(b));
        b.Text(Font(Initials(kProvinces[i]).size() > 1 ? 44 : 52), Initials(kProvinces[i]), Hex(0xFFFFFF), 80, 70);
        out.Sprite(b, "provinces/badge_" + FileName(kProvinces[i]));
    }
}

void Button(Output& out, const std::string& name, RGBA top, RGBA bottom, RGBA edge) {
    Canvas c(96, 96);
    const Sdf shape = RoundRect(4, 4, 88, 86, 26);
    c.Shadow(shape, Whole(c), 0, 3, 5, 0.35f);
    c.Fill(shape, Vertical(top, bottom, 4, 90), Whole(c));
    c.Fill(RoundRect(10, 8, 76, 36, 18), Hex(0xFFFFFF), Whole(c), 0.16f);
    c.Fill(Ring(shape, 1.5f), edge, Whole(c));
    out.Sprite(c, "ui/" + name);
    // The 32 spans the 6 pixels under the shape plus its corner radius of 26, so a change to the
    // shape's size or radius needs a matching change here.
    out.SpriteSettings("ui/" + name, 100, 32);
}

void Panel(Output& out, const std::string& name, RGBA top, RGBA bottom, RGBA edge, float radius) {
    Canvas c(128, 128);
    const Sdf shape = RoundRect(8, 6, 112, 112, radius);
    c.Shadow(shape, Whole(c), 0, 4, 8, 0.4f);
    c.Fill(shape, Vertical(top, bottom, 6, 118), Whole(c));
    // Moving the outline in by 1 pixel and reducing the radius by 1 keeps its corners concentric
    // with the panel's.
    c.Fill(Ring(RoundRect(9, 7, 110, 110, radius - 1), 1.2f), edge, Whole(c));
    out.Sprite(c, "ui/" + name);
    out.SpriteSettings("ui/" + name, 100, radius + 16);
}

}  // namespace

// Guards the font cache. The mutex is not recursive, so code that holds it must not call Font or
// CloseFonts, which lock it themselves. As a local static it is created on first use.
std::mutex& FontLock() {
    static std::mutex m;
    return m;
}

namespace {
// Owns the opened fonts, keyed by size and weight. It does no locking, so callers must hold
// FontLock.
std::map<std::pair<int, bool>, TTF_Font*>& OpenFonts() {
    static std::map<std::pair<int, bool>, TTF_Font*> fonts;
    return fonts;
}
}  // namespace

// Pointers handed out by Font are invalid after this. Call it before TTF_Quit, when no text is
// being drawn. Clearing the map lets a later Font call open its file again.
void CloseFonts() {
    std::lock_guard lock(FontLock());
    for (auto& [key, f] : OpenFonts())
        if (f) TTF_CloseFont(f);
    OpenFonts().clear();
}

// Opens each size and weight once and then returns the cached pointer, which the cache keeps
// owning; callers must not close it. If opening fails the result is null, and since the entry
// stays null the next call tries again.
_TTF_Font* Font(int size, bool bold) {
    std::lock_guard lock(FontLock());
    auto& f = OpenFonts()[{size, bold}];
    if (!f)
        f = TTF_OpenFont(bold ? "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf"
                              : "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                         size);
    return f;
}

void GenerateBoards(Output& out) {
    Board(out, "board_default", {Hex(0x2E8B57), Hex(0x14532D), Hex(0x5D3A1A), Hex(0xF5E6C4), 101, false});
    Board(out, "board_green", {Hex(0x3DBE78), Hex(0x1B6E45), Hex(0x2F2F2F), Hex(0xE8F5E9), 202, true});
    Board(out, "board_royal", {Hex(0x9E2A3F), Hex(0x4A0E1E), Hex(0x3B2A12), Hex(0xE6C35C), 303, true});
}

void GenerateIcons(Output& out) {
    SuitIcons(out);
    Medal(out, "medal_gold", Hex(0xF2C230), "1");
    Medal(out, "medal_silver", Hex(0xC0C6CF), "2");
    Medal(out, "medal_bronze", Hex(0xCD7F32), "3");
    Token(out);
    Glyphs(out);
}

void GenerateAvatars(Output& out) { Avatars(out); }

void GenerateProvinces(Output& out) { Provinces(out); }

void GenerateInterface(Output& out) {
    Button(out, "button_primary", Hex(0xFFC145), Hex(0xF08A00), Hex(0xB86200));
    Button(out, "button_secondary", Hex(0x4F9DF7), Hex(0x1F63C6), Hex(0x174A94));
    Button(out, "button_danger", Hex(0xF26B6B), Hex(0xC62828), Hex(0x8E1C1C));
    Button(out, "button_disabled", Hex(0xC9CED6), Hex(0x9AA1AD), Hex(0x7A808A));
    Panel(out, "panel_light", Hex(0xFFFFFF), Hex(0xEEF1F6), Hex(0xD5DAE3), 24);
    Panel(out, "panel_dark", Hex(0x2B3245), Hex(0x1A1F2E), Hex(0x49526B), 24);
    // Hex's second argument makes the toast's fill slightly see-through; its edge colour is given
    // without one.
    Panel(out, "toast_panel", Hex(0x222222, 0.9f), Hex(0x111111, 0.9f), Hex(0x444444), 30);
    Panel(out, "input_field", Hex(0xFFFFFF), Hex(0xF7F8FA), Hex(0xB8C0CC), 14);
    {
        Canvas c(8, 8);
        c.Cover([](float, float) { return Hex(0xFFFFFF); });
        out.Sprite(c, "ui/white");
    }
    {
        // A soft golden glow around a card, for highlighted cards.
        Canvas c(280, 376);
        // The 20-pixel margin leaves room for the glow, whose wide band reaches 12 pixels beyond
        // the card's outline.
        const Sdf card = RoundRect(20, 20, 240, 336, 18);
        // Adding 2 centres the band 2 pixels inside the outline, so it runs from 7 pixels inside
        // to 3 outside. The fainter pass after it uses the same centre and runs from 16 inside to
        // 12 outside.
        c.Fill([card](float x, float y) { return std::fabs(card(x, y) + 2) - 5; }, Hex(0xFFD54F), Whole(c));
        c.Fill([card](float x, float y) { return std::fabs(card(x, y) + 2) - 14; }, Hex(0xFFE082), Whole(c), 0.35f);
        out.Sprite(c, "ui/card_highlight");
    }
}

}  // namespace assetgen
