/*
 * Builds small scenes of tinted white sprites, draws them and judges the result mostly by pixels
 * read back. Most tests share the fixture's gfx, world and camera: Place creates the renderers,
 * DrawFrame or world->Step draws, and At or ReadPixel samples the picture. DrawFrame draws
 * everything at once, while Step draws only after a change, so the tests of skipped and partial
 * frames drive the world with Step. Two tests make their own World instead, to cover running
 * without an open window.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Engine/Core/Log.h"
#include "Engine/Gfx/Screenshot.h"
#include "Engine/Gfx/Texture.h"
#include "Tests/Engine/Gfx/GfxFixture.h"

namespace zuv::test {
namespace {

constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

// Each channel may be off by less than 8 of 255, so a red of 248 still matches 1.0 and 247 does
// not. Alpha is not compared.
bool IsColour(Pixel p, Color c) {
    auto near = [](uint8_t v, float f) { return std::abs(v - f * 255) < 8; };
    return near(p.r, c.r) && near(p.g, c.g) && near(p.b, c.b);
}

using SortingTest = GfxFixture;

TEST_F(SortingTest, HigherOrderDrawsOnTopAndTiesKeepCreationOrder) {
    auto white = WhiteSprite(4);
    SpriteRenderer* red = Place(white.get(), {0, 0, 0}, kRed, 5, "red");
    SpriteRenderer* green = Place(white.get(), {0, 0, 0}, kGreen, 1, "green");
    Place(white.get(), {0, 0, 0}, kBlue, 5, "blue");
    gfx->DrawFrame();
    EXPECT_TRUE(IsColour(At({0, 0, 0}), kBlue)) << "equal orders: the later one is drawn last";

    green->sortingOrder = 100;
    gfx->DrawFrame();
    EXPECT_TRUE(IsColour(At({0, 0, 0}), kGreen));

    // With green out of the way, red at 6 must beat blue at 5 although red was created first;
    // creation order settles only ties.
    green->SetEnabled(false);
    red->sortingOrder = 6;
    gfx->DrawFrame();
    EXPECT_TRUE(IsColour(At({0, 0, 0}), kRed)) << "a disabled renderer draws nothing";
}

TEST_F(SortingTest, TintMultipliesTheSpriteAndAlphaBlends) {
    auto white = WhiteSprite(4);
    Place(white.get(), {0, 0, 0}, kBlue, 0);
    // Half-transparent red over opaque blue leaves 0.5 * 255 = 127.5 in both channels, hence the
    // expected values of 128 and 127.
    Place(white.get(), {0, 0, 0}, {1, 0, 0, 0.5f}, 1);
    gfx->DrawFrame();
    const Pixel p = At({0, 0, 0});
    EXPECT_NEAR(p.r, 128, 6);
    EXPECT_NEAR(p.b, 127, 6);
}

// Sizes are what the turned card should cover on the screen, in world units. A negative
// heightUnits skips the height check: at 89.9 degrees the card is about 0.03 pixels wide, so the
// centre column may not be lit at all.
struct TurnCase {
    const char* name;
    Vec3 euler;
    float widthUnits, heightUnits;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class TurnTest : public GfxFixture, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TurnTest, TurnsAboutYSquashAndAboutZRotate) {
    // A 2 x 4 unit card at the centre; 10 pixels per unit.
    auto white = WhiteSprite(2, 8);
    white->pixelHeight = 16;
    SpriteRenderer* card = Place(white.get(), {0, 0, 0}, Color::White(), 0);
    card->transform().localEulerAngles = GetParam().euler;
    gfx->DrawFrame();
    // A turn about Y scales the width by the cosine: 2 * cos 60 = 1 unit, or 10 pixels. At 120
    // degrees the size is the same but the card shows its back, which must still be drawn. A
    // quarter turn about Z swaps width and height.
    EXPECT_NEAR(LitInRow(kHeight / 2), GetParam().widthUnits * 10, 1.5);
    if (GetParam().heightUnits >= 0) {
        EXPECT_NEAR(LitInColumn(kWidth / 2), GetParam().heightUnits * 10, 1.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Card, TurnTest,
                         ::testing::Values(TurnCase{"Flat", {0, 0, 0}, 2, 4}, TurnCase{"SixtyAboutY", {0, 60, 0}, 1, 4},
                                           TurnCase{"EdgeOn", {0, 89.9f, 0}, 0, -1},
                                           TurnCase{"QuarterAboutZ", {0, 0, 90}, 4, 2},
                                           TurnCase{"PastEdgeOn", {0, 120, 0}, 1, 4}),
                         [](const ::testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

TEST_F(SortingTest, PivotAndParentTransformPlaceTheSprite) {
    auto white = WhiteSprite(1);
    white->pivot = {0, 0};  // bottom-left corner at the object's position: it covers (1, 1) to (3, 3)
    GameObject* parent = GameObject::Create("table");
    parent->transform().localPosition = {1, 1, 0};
    parent->transform().localScale = {2, 2, 1};
    SpriteRenderer* r = Place(white.get(), {0, 0, 0}, kRed, 0);
    // With false the sprite keeps its local values and takes on the parent's offset and scale. Had
    // it kept its place in the world, it would still cover (0, 0) to (1, 1).
    r->gameObject()->SetParent(parent, false);
    gfx->DrawFrame();
    // Probes lie 0.2 units, or 2 pixels, inside and outside the edges, clear of rounding at the
    // border.
    const std::pair<Vec3, Color> probes[] = {{{1.2f, 1.2f, 0}, kRed},          {{2.8f, 2.8f, 0}, kRed},
                                             {{0.8f, 2, 0}, Color::Black()},   {{3.2f, 2, 0}, Color::Black()},
                                             {{2, 3.2f, 0}, Color::Black()},   {{2, 0.8f, 0}, Color::Black()}};
    for (const auto& [at, colour] : probes) EXPECT_TRUE(IsColour(At(at), colour)) << at.x << ", " << at.y;
}

struct Point {
    Vec3 world;
    Vec2 screen;
};

TEST_F(SortingTest, CameraMapsWorldToScreenAndBack) {
    camera->transform().localPosition = {3, -2, -10};
    // 160 pixels show 16 units; the camera's position is the screen's centre.
    const Point cases[] = {{{3, -2, 0}, {45, 80}}, {{3, 6, 0}, {45, 0}}, {{4, -3, 0}, {55, 90}}, {{-1.5f, 0, 0}, {0, 60}}};
    for (const Point& c : cases) {
        const Vec3 s = camera->WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3);
        EXPECT_NEAR(s.y, c.screen.y, 1e-3);
        // The z passed in is the distance from the camera: 10 in front of z = -10 is the plane z =
        // 0, where the points lie.
        const Vec3 back = camera->ScreenToWorldPoint({s.x, s.y, 10});
        EXPECT_NEAR(back.x, c.world.x, 1e-4);
        EXPECT_NEAR(back.y, c.world.y, 1e-4);
        EXPECT_NEAR(back.z, 0, 1e-4);
    }
}

TEST(CameraHeadless, UsesTheDefaultScreenWithoutAWindow) {
    World world;
    Camera* cam = GameObject::Create("cam")->AddComponent<Camera>();
    cam->orthographicSize = 5;
    const Vec3 centre = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_FLOAT_EQ(centre.x, kDefaultScreenWidth / 2.f);
    EXPECT_FLOAT_EQ(centre.y, kDefaultScreenHeight / 2.f);
    // orthographicSize is half the visible height, so the top row of the screen is 5 units above
    // the camera.
    const Vec3 top = cam->ScreenToWorldPoint({kDefaultScreenWidth / 2.f, 0, 0});
    EXPECT_FLOAT_EQ(top.y, 5);
    EXPECT_EQ(Camera::main(), cam);
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(SortingTest, StaticFramesAreSkippedUntilSomethingChanges) {
    auto white = WhiteSprite(2);
    SpriteRenderer* r = Place(white.get(), {0, 0, 0}, kRed, 0);
    world->Step(0.1);
    // The first step has drawn the new scene; later counts are measured from here.
    const uint64_t drawn = gfx->framesDrawn();
    for (int i = 0; i < 5; ++i) world->Step(0.1);
    EXPECT_EQ(gfx->framesDrawn(), drawn) << "nothing changed";

    r->transform().localPosition = {1, 0, 0};
    world->Step(0.1);
    EXPECT_EQ(gfx->framesDrawn(), drawn + 1) << "a moved sprite redraws";
    // An idle step between the two changes: if the move caused a second redraw, the total below
    // would be 3 instead of 2.
    world->Step(0.1);
    gfx->MarkDirty();
    world->Step(0.1);
    EXPECT_EQ(gfx->framesDrawn(), drawn + 2) << "a raised flag redraws once";
    for (int i = 0; i < 100; ++i) world->Step(0.1);
    EXPECT_EQ(gfx->framesDrawn(), drawn + 2) << "a static screen is not refreshed on a timer";
}

/// A layer that fills rectangles under a clip stack.
struct ClipLayer : ScreenLayer {
    int order = 0;
    Color color;
    // Pushed in order, so each clip narrows the ones before it; with no clips the fill is limited
    // by none of its own.
    std::vector<RectF> clips;
    RectF fill{0, 0, 90, 160};
    int layerOrder() const override { return order; }
    void DrawLayer(Renderer2D& r) override {
        for (const RectF& c : clips) r.PushClip(c);
        r.FillRect(fill, color);
        // As many pops as pushes, so the next layer finds the clip stack as this one did.
        for (size_t i = 0; i < clips.size(); ++i) r.PopClip();
    }
};

// The parameter is how many pixels the window is wider than the view; 40 gives a bar of 20 on
// either side.
class PartialRedrawTest : public GfxFixture, public ::testing::WithParamInterface<int> {};

// The view fills the window, or it sits between bars (the window is wider than its shape).
TEST_P(PartialRedrawTest, RedrawingOnlyWhatChangedLeavesTheSamePixelsAsARedrawOfEverything) {
    if (GetParam() > 0) {
        // Reopening comes before any sprite is made, because closing empties the textures that
        // belong to the old renderer.
        gfx->Close();
        ASSERT_TRUE(gfx->Open({"test", kWidth + GetParam(), kHeight, false, true, static_cast<float>(kWidth) / kHeight}));
        ASSERT_EQ(gfx->view().x, GetParam() / 2);
    }
    auto white = WhiteSprite(2);
    // The board reaches past the view's sides, so whatever a card uncovers has to be painted again
    // from below.
    auto board = WhiteSprite(16);
    Place(board.get(), {0, 0, 0}, {0.1f, 0.4f, 0.2f, 1}, -10, "board");
    SpriteRenderer* a = Place(white.get(), {-1, 0, 0}, kRed, 1, "a");
    SpriteRenderer* b = Place(white.get(), {0, 0.5f, 0}, {0, 0, 1, 0.5f}, 2, "b");
    SpriteRenderer* c = Place(white.get(), {1, -2, 0}, kGreen, 3, "c");
    ClipLayer hud;
    hud.color = {1, 1, 1, 0.3f};
    hud.fill = {10, 10, 30, 20};
    // The fill spans y 10 to 30 but the clip ends at 25, so only part of the layer shows.
    hud.clips = {{0, 0, 90, 25}};
    gfx->AddLayer(&hud);
    world->Step(0.1);

    const auto screen = [&] {
        std::vector<Pixel> px;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) px.push_back(gfx->ReadPixel(x, y));
        return px;
    };
    // The changes add up: each case starts from the scene the last one left, so their order
    // matters. The flag is false only where everything on the screen shifts.
    struct Case {
        const char* what;
        std::function<void()> change;
        bool partial;  // less than the whole window is redrawn
    } cases[] = {
        {"a card moves a few pixels", [&] { a->transform().localPosition.x += 0.35f; }, true},
        {"a translucent card fades", [&] { b->color.a = 0.8f; }, true},
        {"two overlapping cards swap their stacking alone", [&] { std::swap(a->sortingOrder, b->sortingOrder); }, true},
        {"a card is switched off", [&] { c->SetEnabled(false); }, true},
        {"and back on, turned",
         [&] {
             c->SetEnabled(true);
             c->transform().localEulerAngles = {0, 0, 30};
         },
         true},
        {"a card half off the screen",
         [&] {
             a->transform().localPosition = {-4.5f, 7.5f, 0};
         },
         true},
        {"a clipped translucent layer moves under its clip",
         [&] {
             hud.fill.y = 15;
             // The layer is not an object in the world, so its change has to be announced. The
             // redraw is still expected to stay partial.
             gfx->MarkDirty();
         },
         true},
        {"the camera moves", [&] { camera->transform().localPosition.x = 0.5f; }, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const uint64_t drawn = gfx->framesDrawn();
        k.change();
        world->Step(0.1);
        // Without exactly one new frame, the comparison below would say nothing about partial
        // redrawing.
        ASSERT_EQ(gfx->framesDrawn(), drawn + 1);
        EXPECT_EQ(gfx->lastRedrawnPixels() < kWidth * kHeight, k.partial);
        // Read before DrawFrame, which paints the whole picture over it. Both then show the same
        // scene, and a channel may differ by at most 2 levels.
        const std::vector<Pixel> partial = screen();
        gfx->DrawFrame();
        const std::vector<Pixel> whole = screen();
        int differing = 0;
        for (size_t i = 0; i < whole.size(); ++i)
            if (std::abs(whole[i].r - partial[i].r) > 2 || std::abs(whole[i].g - partial[i].g) > 2 ||
                std::abs(whole[i].b - partial[i].b) > 2)
                ++differing;
        EXPECT_EQ(differing, 0);
    }
    gfx->RemoveLayer(&hud);
}

INSTANTIATE_TEST_SUITE_P(Window, PartialRedrawTest, ::testing::Values(0, 40),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param ? std::string("WithBars") : std::string("ViewFillsIt");
                         });

TEST_F(SortingTest, LayersDrawOverTheWorldInOrderInsideTheirClips) {
    auto white = WhiteSprite(20);
    Place(white.get(), {0, 0, 0}, kRed, 0);
    ClipLayer top, bottom, nothing;
    top.order = 2;
    top.color = kBlue;
    top.clips = {{0, 0, 40, 160}, {20, 0, 60, 50}};  // intersection: x 20..40, y 0..50
    bottom.order = 1;
    bottom.color = kGreen;
    bottom.clips = {{0, 0, 90, 100}};
    nothing.order = 3;
    nothing.color = Color::White();
    nothing.clips = {{0, 0, 10, 10}, {50, 50, 10, 10}};  // disjoint: nothing may be drawn
    // Added in the reverse of their drawing order, so the result must come from layerOrder and not
    // from the order of the calls.
    gfx->AddLayer(&nothing);
    gfx->AddLayer(&top);
    gfx->AddLayer(&bottom);
    gfx->DrawFrame();
    EXPECT_TRUE(IsColour(gfx->ReadPixel(30, 25), kBlue));
    // x = 10 is inside top's first clip but outside its second, and x = 45 the other way round;
    // both must show the layer below.
    EXPECT_TRUE(IsColour(gfx->ReadPixel(10, 25), kGreen));
    EXPECT_TRUE(IsColour(gfx->ReadPixel(45, 25), kGreen));
    EXPECT_TRUE(IsColour(gfx->ReadPixel(30, 120), kRed));
    EXPECT_TRUE(IsColour(gfx->ReadPixel(5, 5), kGreen)) << "an empty clip intersection must not disable clipping";
    // The layers are locals of this test, so they are taken out while they still exist.
    gfx->RemoveLayer(&nothing);
    gfx->RemoveLayer(&top);
    gfx->RemoveLayer(&bottom);
}

TEST_F(SortingTest, CaptureScalesTheFrameIntoAPooledTarget) {
    auto white = WhiteSprite(1);
    GameObject* left = Place(white.get(), {-2.25f, 0, 0}, kRed, 0)->gameObject();
    left->transform().localScale = {4.5f, 16, 1};
    GameObject* right = Place(white.get(), {2.25f, 0, 0}, kBlue, 0)->gameObject();
    right->transform().localScale = {4.5f, 16, 1};
    world->Step(0.016);

    // The divisor shrinks both sides with whole-number division: 90 / 8 gives 11 and 160 / 8 gives
    // 20.
    TextureRef shot = gfx->CaptureScreen(8);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), kWidth / 8);
    EXPECT_EQ(shot->height(), kHeight / 8);
    const std::vector<Pixel> px = gfx->ReadTexture(*shot);
    ASSERT_EQ(px.size(), size_t(11 * 20));
    // Pixels are stored row by row, 11 to a row: this is row 10, column 1, in the red left half,
    // and the next is column 9, in the blue right half.
    EXPECT_TRUE(IsColour(px[10 * 11 + 1], kRed));
    EXPECT_TRUE(IsColour(px[10 * 11 + 9], kBlue));
    EXPECT_EQ(px[0].a, 255) << "the capture has no transparency";

    gfx->ReleaseCapture(shot);
    gfx->ReleaseCapture(shot);
    EXPECT_EQ(gfx->pooledTargets(), 1u) << "a second release does not pool the target twice";
    TextureRef again = gfx->CaptureScreen(8);
    EXPECT_EQ(again.get(), shot.get()) << "the released target is reused";
    EXPECT_EQ(gfx->pooledTargets(), 0u);

    LogCapture log;
    // A divisor of 0 is reported and then treated as 1, giving a capture of full size rather than
    // a division by zero or an empty result.
    TextureRef full = gfx->CaptureScreen(0);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->width(), kWidth);
    EXPECT_TRUE(log.Contains("below 1"));
}

TEST_F(SortingTest, ScreenshotWritesThePictureOfTheWorld) {
    auto white = WhiteSprite(4);
    Place(white.get(), {0, 0, 0}, kGreen, 0);
    const auto dir = TempDir("shot");
    const std::string path = (dir / "frame.png").string();
    ASSERT_TRUE(gfx->SaveScreenshot(path));
    TextureRef loaded = gfx->LoadTexture(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width(), kWidth);
    EXPECT_EQ(loaded->height(), kHeight);
    LogCapture log;
    // The folder "missing" does not exist, so writing fails; the call must return false and log
    // it.
    EXPECT_FALSE(gfx->SaveScreenshot((dir / "missing" / "frame.png").string()));
    EXPECT_TRUE(log.Contains("Screenshot could not be written"));
    std::filesystem::remove_all(dir);
}

TEST(WorldScreenshot, OpensAHeadlessWindowWhenNoneIsOpen) {
    World world;
    const auto dir = TempDir("world-shot");
    ASSERT_TRUE(SaveWorldScreenshot(world, (dir / "menu.png").string(), 45, 80));
    // Saving has left the world's Graphics service able to load textures, so the picture can be
    // read back through it.
    Graphics& g = world.Service<Graphics>();
    TextureRef shot = g.LoadTexture((dir / "menu.png").string());
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 45);
    EXPECT_EQ(shot->height(), 80);
    std::filesystem::remove_all(dir);
}

TEST_F(SortingTest, TexturesOutlivingTheRendererReadAsEmpty) {
    TextureRef t = gfx->CreateSolidTexture(4, 4, kRed);
    ASSERT_TRUE(t->sdl());
    gfx->Close();
    // The reference stays valid after Close, but its SDL texture went with the renderer; holders
    // see null instead of a dangling pointer.
    EXPECT_EQ(t->sdl(), nullptr);
    EXPECT_EQ(Renderer2D::Current(), nullptr);
}

}  // namespace
}  // namespace zuv::test
