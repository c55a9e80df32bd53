// Canvases drawn through the renderer on a headless window: sorting and hierarchy order, rect
// mask clipping, canvas group alpha, labels, and redraws only when the UI changed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Engine/Core/Input.h"
#include "Engine/Core/World.h"
#include "Engine/Gfx/Camera.h"
#include "Engine/Gfx/FontAsset.h"
#include "Engine/Gfx/Graphics.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/LayoutGroup.h"
#include "Engine/UI/RectMask2D.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"

using namespace zuv;

namespace {

// A fifth of the reference resolution: 0.2 pixels per canvas unit.
constexpr int kW = 216, kH = 384;

// Each test gets a fresh world, a window, a camera that clears to black and one canvas of sorting
// order 0. The helpers lay out objects in canvas units, Draw steps and renders, and At reads the
// result in window pixels, where y counts down from the top while canvas positions count up. The
// raw pointers reach into the world, so they must not be used once TearDown has reset it.
class UIDrawing : public ::testing::Test {
protected:
    // The world must exist before the objects, as GameObject::Create is not told which world to
    // use. A failed Open stops here at the ASSERT, and the test body is then skipped.
    void SetUp() override {
        Input::Reset();
        world = std::make_unique<World>();
        gfx = &world->Service<Graphics>();
        ASSERT_TRUE(gfx->Open({"ui", kW, kH, false, true}));
        GameObject::Create("Main Camera")->AddComponent<Camera>()->backgroundColor = Color::Black();
        canvas = MakeCanvas("Canvas", 0);
    }
    void TearDown() override { world.reset(); }

    GameObject* MakeCanvas(const std::string& name, int order) {
        GameObject* g = GameObject::Create(name);
        g->AddComponent<Canvas>()->sortingOrder = order;
        g->AddComponent<CanvasScaler>();
        return g;
    }
    Image* MakeImage(const std::string& name, GameObject* parent, Color color, Vec2 anchorMin, Vec2 anchorMax,
                     Vec2 pivot, Vec2 pos, Vec2 size) {
        GameObject* g = CreateUIObject(name, parent);
        auto* rt = g->GetComponent<RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->pivot = pivot;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        auto* image = g->AddComponent<Image>();
        image->color = color;
        return image;
    }
    // Both anchors sit on the parent's middle, so size is the whole size and pos the offset from
    // that middle: 500 units become 100 pixels, from 58 to 158 across the 216-pixel window.
    Image* Centred(const std::string& name, GameObject* parent, Color color, Vec2 size, Vec2 pos = {}) {
        return MakeImage(name, parent, color, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    }
    Image* FullScreen(const std::string& name, GameObject* parent, Color color) {
        return MakeImage(name, parent, color, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    }
    Pixel At(int x, int y) { return gfx->ReadPixel(x, y); }
    // Asks for the frame outright after the step. The tests that count frames call Step alone, so
    // that framesDrawn shows what the world drew of its own accord.
    void Draw() {
        world->Step(1.0 / 60);
        gfx->DrawFrame();
    }

    std::unique_ptr<World> world;
    Graphics* gfx = nullptr;
    GameObject* canvas = nullptr;
};

const Pixel kBluePx{0, 0, 255, 255}, kRedPx{255, 0, 0, 255}, kGreenPx{0, 255, 0, 255}, kBlackPx{0, 0, 0, 255};

bool Near(Pixel a, Pixel b, int tol = 3) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

}  // namespace

// If creation order decided, the full-screen blue of the lower canvas would cover the green
// corner. Pixel 45, 45 is just past that 40-pixel corner and outside the card, which starts 58
// across and 142 down, so the background must show there.
TEST_F(UIDrawing, CanvasesDrawInSortingOrderOverTheWorld) {
    GameObject* overlay = MakeCanvas("Overlay", 5);  // made first of the two, drawn last
    MakeImage("Corner", overlay, {0, 1, 0, 1}, {0, 1}, {0, 1}, {0, 1}, {}, {200, 200});
    FullScreen("Background", canvas, {0, 0, 1, 1});
    Centred("Card", canvas, {1, 0, 0, 1}, {500, 500});
    Draw();
    EXPECT_TRUE(Near(At(108, 192), kRedPx));   // later sibling over the background
    EXPECT_TRUE(Near(At(5, 5), kGreenPx));     // 40 x 40 pixels of the higher canvas
    EXPECT_TRUE(Near(At(45, 45), kBluePx));
    EXPECT_TRUE(Near(At(200, 380), kBluePx));
}

TEST_F(UIDrawing, MasksClipAndCanvasGroupsFade) {
    GameObject* viewport = CreateUIObject("Viewport", canvas);
    viewport->GetComponent<RectTransform>()->sizeDelta = {500, 500};  // pixels 58..158
    viewport->AddComponent<RectMask2D>();
    // 1000 units are 200 pixels, so unclipped the row would reach from 8 to 208 and light pixel
    // 30, left of the viewport's edge at 58.
    Centred("Row", viewport, {1, 0, 0, 1}, {1000, 200});
    // 700 units up are 140 pixels, which puts the centre at 192 - 140 = 52, clear of the viewport.
    Image* faded = Centred("Faded", canvas, {0, 1, 0, 1}, {200, 200}, {0, 700});
    auto* group = faded->gameObject()->AddComponent<CanvasGroup>();
    group->alpha = 0;
    Draw();
    EXPECT_TRUE(Near(At(100, 192), kRedPx));
    EXPECT_TRUE(Near(At(30, 192), kBlackPx)) << "the row is clipped to the viewport";
    EXPECT_TRUE(Near(At(108, 52), kBlackPx)) << "alpha 0 draws nothing";

    group->alpha = 0.5f;
    Draw();
    const Pixel half = At(108, 52);
    EXPECT_NEAR(half.g, 128, 8);
    EXPECT_EQ(half.r, 0);
}

TEST_F(UIDrawing, LabelsDrawInsideTheirRect) {
    GameObject* g = CreateUIObject("Label", canvas);
    g->GetComponent<RectTransform>()->sizeDelta = {1000, 200};
    auto* label = g->AddComponent<Text>();
    label->text = "Hello";
    label->fontSize = 120;  // 24 pixels
    label->alignment = TextAnchor::MiddleCenter;
    Draw();
    // The rect is 200 by 40 pixels about the window's centre, hence the bounds 8..208 and
    // 172..212. Pixels whose channels sum to less than 200 are passed over, so the faint edge of a
    // glyph counts on neither side.
    int lit = 0, litOutside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Pixel p = At(x, y);
            if (p.r + p.g + p.b < 200) continue;
            const bool inside = x >= 8 && x < 208 && y >= 172 && y < 212;
            (inside ? lit : litOutside)++;
        }
    EXPECT_GT(lit, 40);
    EXPECT_EQ(litOutside, 0);
}

// A label keeps the sizes it measured while nothing they depend on changes; a change to any of
// it gives the size a new label measures.
TEST_F(UIDrawing, ALabelsRememberedSizeFollowsEverythingItDependsOn) {
    const auto makeLabel = [&] {
        auto* t = CreateUIObject("Label", canvas)->AddComponent<Text>();
        t->text = "Several words to wrap across lines";
        t->fontSize = 40;
        return t;
    };
    // The Sinhala font's file on its own, without the English font to fall back on for Latin.
    const FontAsset sinhalaAlone("Sinhala alone", FontAsset::Sinhala().path(), "");
    // Width and pixels per unit are arguments of Measure and not fields of the label, so those two
    // cases have an empty apply and differ in the last members instead.
    struct Case {
        const char* change;
        std::function<void(Text&)> apply;
        float maxWidth = 300, pixelsPerUnit = 1;
    };
    const Case cases[] = {
        {"text", [](Text& t) { t.text = "Other words, more of them, to wrap across the lines"; }},
        {"font", [&](Text& t) { t.font = &sinhalaAlone; }},
        {"size", [](Text& t) { t.fontSize = 56; }},
        {"alignment", [](Text& t) { t.alignment = TextAnchor::UpperCenter; }},
        {"overflow", [](Text& t) { t.horizontalOverflow = HorizontalWrapMode::Overflow; }},
        {"line spacing", [](Text& t) { t.lineSpacing = 1.6f; }},
        {"width", [](Text&) {}, 520},
        {"pixels per unit", [](Text&) {}, 300, 0.35f},
    };
    for (const Case& c : cases) {
        Text* label = makeLabel();
        // Without these calls the label would be as new as the fresh one, and a stale size could
        // not show up below.
        for (float width : {300.0f, 0.0f}) label->Measure(width);  // remembered
        c.apply(*label);
        Text* fresh = makeLabel();
        c.apply(*fresh);
        const Vec2 remembered = label->Measure(c.maxWidth, c.pixelsPerUnit);
        const Vec2 measured = fresh->Measure(c.maxWidth, c.pixelsPerUnit);
        EXPECT_EQ(remembered.x, measured.x) << c.change;
        EXPECT_EQ(remembered.y, measured.y) << c.change;
        EXPECT_EQ(label->Measure(c.maxWidth, c.pixelsPerUnit).y, measured.y) << c.change << ", asked again";
    }
    // Each case's change makes a difference, or the case would show nothing.
    Text* plain = makeLabel();
    for (const Case& c : cases) {
        Text* changed = makeLabel();
        c.apply(*changed);
        const Vec2 a = plain->Measure(300), b = changed->Measure(c.maxWidth, c.pixelsPerUnit);
        EXPECT_TRUE(a.x != b.x || a.y != b.y) << c.change << " changes nothing here";
    }
}

TEST_F(UIDrawing, AStaticInterfaceIsNotRedrawnUntilItChanges) {
    Image* card = Centred("Card", canvas, {1, 0, 0, 1}, {500, 500});
    for (int i = 0; i < 3; ++i) world->Step(0.1);
    const uint64_t drawn = gfx->framesDrawn();
    for (int i = 0; i < 5; ++i) world->Step(0.1);
    EXPECT_EQ(gfx->framesDrawn(), drawn);
    // A plain field assignment that no call announces, so the next step has to notice it by
    // itself. The exact count catches a missed frame as well as a needless second one.
    card->color = {0, 0, 1, 1};
    world->Step(0.1);
    EXPECT_EQ(gfx->framesDrawn(), drawn + 1);
    card->rectTransform()->anchoredPosition.x = 10;
    world->Step(0.1);
    EXPECT_EQ(gfx->framesDrawn(), drawn + 2);
}

TEST_F(UIDrawing, AStillScreenWhoseOnlyChangeIsATextOrAnActiveFlagRedrawsInItsNextFrame) {
    // A column of two rows (red over green) in a layout, a label, and a blue badge.
    GameObject* column = CreateUIObject("Column", canvas);
    column->GetComponent<RectTransform>()->sizeDelta = {600, 1000};
    auto* layout = column->AddComponent<VerticalLayoutGroup>();
    layout->childForceExpandHeight = false;
    layout->childAlignment = TextAnchor::UpperCenter;
    // Rows of 500 units are 100 pixels each, in a column from 92 to 292: red fills 92..192 and
    // green 192..292. Hiding red lifts green to 92..192, so pixel 120 turns green. At 800 units
    // red is 160 pixels high and ends at 252, between the samples at 240 and 260.
    Image* top = Centred("Top", column, {1, 0, 0, 1}, {600, 500});
    Centred("Bottom", column, {0, 1, 0, 1}, {600, 500});
    GameObject* labelObject = CreateUIObject("Label", canvas);
    auto* labelRect = labelObject->GetComponent<RectTransform>();
    // One tenth up from the bottom is about pixel 346, and 200 units are 40 pixels, so the label
    // covers about 326..366, within the rows 320..369 that litInLabel scans.
    labelRect->anchorMin = labelRect->anchorMax = {0.5f, 0.1f};
    labelRect->sizeDelta = {1000, 200};
    auto* label = labelObject->AddComponent<Text>();
    label->text = "One";
    label->fontSize = 120;
    label->alignment = TextAnchor::MiddleCenter;
    Image* badge = MakeImage("Badge", canvas, {0, 0, 1, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {100, 100});

    // Reads the red channel alone, so the green row and the blue badge do not count as text.
    const auto litInLabel = [&] {
        int lit = 0;
        for (int y = 320; y < 370; ++y)
            for (int x = 0; x < kW; ++x) lit += At(x, y).r > 100 ? 1 : 0;
        return lit;
    };
    for (int i = 0; i < 5; ++i) world->Step(0.1);
    const int textBefore = litInLabel();
    ASSERT_GT(textBefore, 0);
    // The cases run in order on one scene and leave their changes behind: showing the badge needs
    // it hidden just before, and switching it off needs it visible. Reordering them breaks the
    // checks.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<bool()> shows;  // on the frame just drawn
    } cases[] = {
        {"a label's text", [&] { label->text = "Twenty-two"; }, [&] { return litInLabel() > textBefore; }},
        {"an image hidden", [&] { badge->gameObject()->SetActive(false); }, [&] { return Near(At(5, 5), kBlackPx); }},
        {"an image shown again", [&] { badge->gameObject()->SetActive(true); },
         [&] { return Near(At(5, 5), kBluePx); }},
        {"a row of a layout hidden, the next moves up", [&] { top->gameObject()->SetActive(false); },
         [&] { return Near(At(kW / 2, 120), kGreenPx); }},
        {"the row back, the next moves down again", [&] { top->gameObject()->SetActive(true); },
         [&] { return Near(At(kW / 2, 120), kRedPx) && Near(At(kW / 2, 220), kGreenPx); }},
        {"a row grows, the next moves down", [&] { top->rectTransform()->sizeDelta.y = 800; },
         [&] { return Near(At(kW / 2, 240), kRedPx) && Near(At(kW / 2, 260), kGreenPx); }},
        {"a graphic switched off", [&] { badge->SetEnabled(false); }, [&] { return Near(At(5, 5), kBlackPx); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lets any frame still owed to the previous case be drawn, so the count taken next grows
        // by this change alone.
        for (int i = 0; i < 5; ++i) world->Step(0.1);
        const uint64_t drawn = gfx->framesDrawn();
        c.change();
        world->Step(0.1);
        EXPECT_EQ(gfx->framesDrawn(), drawn + 1);
        // The pixels come from the one frame drawn since the change, so layout and text must be
        // brought up to date before that frame, not one frame later.
        EXPECT_TRUE(c.shows());
    }
}
