// Card faces and backs of every card skin, and the suit pips they share with the icons.
#include <cmath>

#include "Art.h"

namespace assetgen {

namespace {

// The layout numbers in Face are tuned to this size: the court panel, for one, is 128 x 212 with
// margins of 56 and 62, which add up to 240 x 336.
constexpr int kCardW = 240, kCardH = 336;
constexpr float kCardRadius = 18;
// The text drawn on the card, in the same order as kRanks, which supplies the file names.
const char* const kRankLabels[8] = {"7", "8", "9", "10", "J", "Q", "K", "A"};

// StyleOf fills this by position, so a new or moved field means changing all of its lists.
struct CardStyle {
    RGBA faceTop, faceBottom, edge, red, black, accent, backA, backB, frame;
    int pattern;  // 0 lattice, 1 dots, 2 diamonds
    bool doubleEdge;
};

// The skin number is also the index into kCardSkins and kBackNames, so although other values get
// the default colours here, callers must stay within 0..2.
CardStyle StyleOf(int skin) {
    switch (skin) {
        case 1:
            return {Hex(0xFFF9EC), Hex(0xF4E9D2), Hex(0xC8B48A), Hex(0xB3262E), Hex(0x22303F), Hex(0x8A1C2B),
                    Hex(0x8E1B2C), Hex(0x6B1220), Hex(0xE2C16B), 1, false};
        case 2:
            return {Hex(0xFDFBF5), Hex(0xEFE8D6), Hex(0xC9A443), Hex(0xA0142E), Hex(0x2A1740), Hex(0x4A2C82),
                    Hex(0x3D2470), Hex(0x2A1750), Hex(0xD9B85A), 2, true};
        default:
            return {Hex(0xFFFFFF), Hex(0xF1F3F6), Hex(0xC9CED6), Hex(0xD32F2F), Hex(0x1C1F26), Hex(0x2B5BA8),
                    Hex(0x1E4FA0), Hex(0x163B78), Hex(0xFFFFFF), 0, false};
    }
}

// Coverage from a distance: 1 inside, 0.5 on the outline, 0 outside, over a band `edge` wide. With
// 1.2 the change runs from -0.6 to 0.6.
float Smooth(float edge, float d) {
    const float t = std::clamp(0.5f - d / edge, 0.f, 1.f);
    return t * t * (3 - 2 * t);
}

// The radius shrinks along with the inset so that nested outlines keep an even gap at the corners.
// It stops at 1: CardShape(11, 12) has a radius of 1, CardShape(9) one of 9.
Sdf CardShape(float inset = 0, float radius = kCardRadius) {
    return [=](float x, float y) {
        return SdRoundRect(x, y, inset, inset, kCardW - 2 * inset, kCardH - 2 * inset, std::max(1.f, radius - inset));
    };
}

const Box kCardBox{0, 0, kCardW, kCardH};

// Looks up the point mirrored through (cx, cy), which turns the shape half a turn.
Sdf UpsideDown(Sdf s, float cx, float cy) {
    return [s, cx, cy](float x, float y) { return s(2 * cx - x, 2 * cy - y); };
}

void Crown(Canvas& c, float cx, float cy, float w, RGBA gold, int points) {
    std::vector<P> poly{{cx - w / 2, cy + w * 0.22f}};
    for (int i = 0; i < points; ++i) {
        const float t = static_cast<float>(i) / (points - 1);
        const float px = cx - w / 2 + w * t;
        poly.push_back({px, cy - w * 0.28f});
        if (i + 1 < points) poly.push_back({px + w / (points - 1) / 2, cy + w * 0.02f});
    }
    poly.push_back({cx + w / 2, cy + w * 0.22f});
    c.Fill([poly](float x, float y) { return SdPolygon(x, y, poly); }, gold,
           {cx - w / 2, cy - w * 0.3f, cx + w / 2, cy + w * 0.25f});
    // A ball on each tip, at the same px as in the loop above.
    for (int i = 0; i < points; ++i) {
        const float px = cx - w / 2 + w * static_cast<float>(i) / (points - 1);
        c.Fill([=](float x, float y) { return SdCircle(x, y, px, cy - w * 0.3f, w * 0.06f); }, gold,
               {px - w * 0.07f, cy - w * 0.37f, px + w * 0.07f, cy - w * 0.23f});
    }
}

// Paints from the back forwards: background, edge lines, corner indices, then the centre. rank
// runs 0..7 as in kRanks, with 4 to 6 the court cards and 7 the ace; the rest get one large pip.
void Face(Output& out, int skin, int suit, int rank) {
    const CardStyle st = StyleOf(skin);
    Canvas c(kCardW, kCardH);
    const RGBA ink = RedSuit(suit) ? st.red : st.black;
    c.Fill(CardShape(), [&](float, float y) { return Mix(st.faceTop, st.faceBottom, y / kCardH); }, kCardBox);
    // Edge lines inside the card's outline.
    c.Fill([](float x, float y) { return std::fabs(CardShape(1.5f)(x, y)) - 1.2f; }, st.edge, kCardBox);
    if (st.doubleEdge) c.Fill([](float x, float y) { return std::fabs(CardShape(9)(x, y)) - 1.f; }, st.edge, kCardBox);

    // Corner indices, the lower one turned half a turn.
    _TTF_Font* index = Font(rank == 3 ? 38 : 46);
    c.Text(index, kRankLabels[rank], ink, 31, 36);
    c.Fill(SuitShape(suit, 31, 76, 30), ink, {14, 60, 48, 92});
    c.Text(index, kRankLabels[rank], ink, kCardW - 31, kCardH - 36, true);
    // Turning about the card's centre moves the pip from (31, 76) to (209, 260), and the box is
    // mirrored to match.
    c.Fill(UpsideDown(SuitShape(suit, 31, 76, 30), kCardW / 2.f, kCardH / 2.f), ink,
           {kCardW - 48.f, kCardH - 92.f, kCardW - 14.f, kCardH - 60.f});

    const float cx = kCardW / 2.f, cy = kCardH / 2.f;
    if (rank >= 4 && rank <= 6) {
        // Court cards: a framed panel with a crown, the letter and the suit.
        const RGBA panelTop = Shade(st.accent, 1.82f), panelBottom = Shade(st.accent, 1.62f);
        const Sdf panel = [](float x, float y) { return SdRoundRect(x, y, 56, 62, 128, 212, 14); };
        // The gradient runs from 0 at the panel's top, y = 62, to 1 at its bottom, y = 274.
        c.Fill(panel, [&](float, float y) { return Mix(panelTop, panelBottom, (y - 62) / 212); }, {56, 62, 184, 274});
        c.Fill([panel](float x, float y) { return std::fabs(panel(x, y)) - 1.5f; }, st.accent, {54, 60, 186, 276});
        const RGBA gold = Hex(0xE0B33C);
        // The crown grows with rank: 3 points for the jack, 4 for the queen, 5 for the king.
        Crown(c, cx, 98, rank == 6 ? 70 : rank == 5 ? 58 : 46, gold, rank == 6 ? 5 : rank == 5 ? 4 : 3);
        c.Text(Font(78), kRankLabels[rank], st.accent, cx, cy + 2);
        c.Fill(SuitShape(suit, cx, 236, 50), ink, {cx - 30, 208, cx + 30, 264});
    } else if (rank == 7) {
        c.Fill([=](float x, float y) { return std::fabs(SdCircle(x, y, cx, cy, 78)) - 1.5f; }, Shade(ink, 1.6f),
               kCardBox);
        c.Fill(SuitShape(suit, cx, cy, 128), ink, {cx - 70, cy - 70, cx + 70, cy + 70});
    } else {
        c.Fill(SuitShape(suit, cx, cy, 112), ink, {cx - 62, cy - 62, cx + 62, cy + 62});
    }
    // Skin 0, suit 0 and rank 3 give default_card/Clubs_Ten; Sprite adds the folder and the
    // extension.
    out.Sprite(c, std::string(kCardSkins[skin]) + "/" + kSuits[suit] + "_" + kRanks[rank]);
}

// `line` is the motif's strength at this point, 0..1. At full strength it mixes 55% of the frame
// colour into the vertical gradient.
RGBA BackPattern(const CardStyle& st, float x, float y) {
    float line = 0;
    switch (st.pattern) {
        case 0: {
            // x - y can be negative and fmod keeps the sign, so adding 1000 periods keeps u and v
            // in 0..s. min(u, s - u) is then the gap to the nearest line in either direction.
            const float s = 18, u = std::fmod(x + y + 1000 * s, s), v = std::fmod(x - y + 1000 * s, s);
            line = std::max(Smooth(1.2f, std::min(u, s - u) - 1.2f), Smooth(1.2f, std::min(v, s - v) - 1.2f));
            break;
        }
        case 1: {
            // Odd columns move by half a cell to stagger the dots: x = 20 is in column 1, so its
            // dots shift by 8 pixels.
            const float s = 16, u = std::fmod(x, s) - s / 2, v = std::fmod(y + (static_cast<int>(x / s) % 2) * s / 2, s) - s / 2;
            line = Smooth(1.2f, Length(u, v) - 3.2f);
            break;
        }
        default: {
            // The sum of the two offsets is constant along a diamond around the card's centre, so
            // equal steps of 14 give nested diamonds.
            const float s = 14, d = std::fabs(x - kCardW / 2.f) + std::fabs(y - kCardH / 2.f);
            const float u = std::fmod(d, s);
            line = Smooth(1.2f, std::min(u, s - u) - 1.5f);
            break;
        }
    }
    const RGBA base = Mix(st.backA, st.backB, y / kCardH);
    return Mix(base, Mix(base, st.frame, 0.55f), line);
}

void Back(Output& out, int skin) {
    const CardStyle st = StyleOf(skin);
    Canvas c(kCardW, kCardH);
    // The whole card takes the frame colour first; the pattern, inset by 11, leaves it showing as
    // a border.
    c.Fill(CardShape(), st.frame, kCardBox);
    c.Fill(CardShape(11, 12), [&](float x, float y) { return BackPattern(st, x, y); }, kCardBox);
    c.Fill([](float x, float y) { return std::fabs(CardShape(11, 12)(x, y)) - 1.2f; }, Shade(st.frame, 0.8f),
           kCardBox);
    // A medallion with the four suits.
    const float cx = kCardW / 2.f, cy = kCardH / 2.f;
    // The shadow has to come before the disc, which then covers all but its soft rim.
    c.Shadow([=](float x, float y) { return SdCircle(x, y, cx, cy, 52); }, {cx - 52, cy - 52, cx + 52, cy + 52}, 0, 3,
             8, 0.35f);
    c.Fill([=](float x, float y) { return SdCircle(x, y, cx, cy, 52); }, st.frame, {cx - 53, cy - 53, cx + 53, cy + 53});
    // Radius 45 over the disc of 52 leaves a ring 7 pixels wide.
    c.Fill([=](float x, float y) { return SdCircle(x, y, cx, cy, 45); }, Mix(st.backA, st.backB, 0.5f),
           {cx - 46, cy - 46, cx + 46, cy + 46});
    const float off = 20;
    // In suit order: clubs left, diamonds top, spades right, hearts bottom.
    const P at[4] = {{cx - off, cy}, {cx, cy - off}, {cx + off, cy}, {cx, cy + off}};
    for (int s = 0; s < 4; ++s)
        c.Fill(SuitShape(s, at[s].x, at[s].y, 24), st.frame, {at[s].x - 14, at[s].y - 14, at[s].x + 14, at[s].y + 14});
    static const char* const kBackNames[3] = {"card_back_default", "card_back_classic", "card_back_royal"};
    out.Sprite(c, std::string("backs/") + kBackNames[skin]);
}

}  // namespace

// Diamonds and hearts in the order of kSuits.
bool RedSuit(int suit) { return suit == 1 || suit == 3; }

// Each pip is built in unit space, with -1 at the top, and multiplied by k at the end to give
// pixels again, which Canvas::Fill needs for its edge test. At size 30, k is 15, so a unit
// distance of 0.1 is 1.5 pixels. Parts are joined by taking the smallest distance. Values other
// than 0 to 2 give hearts.
Sdf SuitShape(int suit, float cx, float cy, float size) {
    const float k = size / 2;  // unit shapes span -1..1
    switch (suit) {
        case 0:  // Clubs
            return [=](float x, float y) {
                const float u = (x - cx) / k, v = (y - cy) / k;
                // Three lobes, and a smaller circle that closes the gap between them; the triangle
                // below is the stem.
                float d = std::min({SdCircle(u, v, 0, -0.47f, 0.4f), SdCircle(u, v, -0.47f, 0.12f, 0.4f),
                                    SdCircle(u, v, 0.47f, 0.12f, 0.4f), SdCircle(u, v, 0, -0.02f, 0.3f)});
                d = std::min(d, SdPolygon(u, v, {{0, 0.05f}, {0.3f, 0.95f}, {-0.3f, 0.95f}}));
                return d * k;
            };
        case 1:  // Diamonds
            return [=](float x, float y) {
                const float u = (x - cx) / k, v = (y - cy) / k;
                // Narrower than tall: at size 30 it is 22.2 pixels wide.
                return SdPolygon(u, v, {{0, -1}, {0.74f, 0}, {0, 1}, {-0.74f, 0}}) * k;
            };
        case 2:  // Spades
            return [=](float x, float y) {
                const float u = (x - cx) / k, v = (y - cy) / k;
                float d = std::min(SdCircle(u, v, -0.44f, 0.18f, 0.47f), SdCircle(u, v, 0.44f, 0.18f, 0.47f));
                // The first triangle is the pointed top, the second the stem.
                d = std::min(d, SdPolygon(u, v, {{-0.88f, 0.02f}, {0, -0.98f}, {0.88f, 0.02f}}));
                d = std::min(d, SdPolygon(u, v, {{0, 0.3f}, {0.3f, 0.97f}, {-0.3f, 0.97f}}));
                return d * k;
            };
        default:  // Hearts
            return [=](float x, float y) {
                const float u = (x - cx) / k, v = (y - cy) / k;
                float d = std::min(SdCircle(u, v, -0.46f, -0.36f, 0.5f), SdCircle(u, v, 0.46f, -0.36f, 0.5f));
                d = std::min(d, SdPolygon(u, v, {{-0.94f, -0.2f}, {0.94f, -0.2f}, {0, 0.92f}}));
                return d * k;
            };
    }
}

// Writes 32 faces and one back. Failed writes are not returned here; Output counts them and Finish
// reports them.
void GenerateCards(Output& out, int skin) {
    for (int suit = 0; suit < 4; ++suit)
        for (int rank = 0; rank < 8; ++rank) Face(out, skin, suit, rank);
    Back(out, skin);
}

}  // namespace assetgen
