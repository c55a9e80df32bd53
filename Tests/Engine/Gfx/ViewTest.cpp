// A window of another shape than the picture's keeps the picture whole in a centred view with
// bars around it: the camera, the canvases, presses and captures all agree on that view.
#include <gtest/gtest.h>

#include <memory>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Input.h"
#include "Engine/Core/World.h"
#include "Engine/Gfx/Camera.h"
#include "Engine/Gfx/Graphics.h"
#include "Engine/Gfx/Sprite.h"
#include "Engine/Gfx/SpriteRenderer.h"
#include "Engine/Gfx/Texture.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"

namespace zuv::test {
namespace {

constexpr float kPortrait = 9.0f / 16.0f;

TEST(FitViewTest, TheLargestRectangleOfTheShapeCentredInTheWindow) {
    struct Case {
        int w, h;
        float aspect;
        PixelRect view;
    };
    const Case cases[] = {
        {450, 800, kPortrait, {0, 0, 450, 800}},     // the shape itself: no bars
        {1080, 640, kPortrait, {360, 0, 360, 640}},  // landscape: bars beside
        {900, 900, kPortrait, {197, 0, 506, 900}},   // square
        {450, 1000, kPortrait, {0, 100, 450, 800}},  // taller: bars above and below
        {451, 800, kPortrait, {0, 0, 450, 800}},     // a pixel too wide rounds into one bar
        {1080, 640, 0, {0, 0, 1080, 640}},           // no shape: the whole window
        {0, 640, kPortrait, {0, 0, 0, 640}},         // a window of no width draws nothing
    };
    for (const Case& c : cases) {
        const PixelRect v = FitView(c.w, c.h, c.aspect);
        EXPECT_EQ(v, c.view) << c.w << "x" << c.h << " at " << c.aspect << ": " << v.x << "," << v.y << " " << v.w
                             << "x" << v.h;
    }
}

class LetterboxTest : public ::testing::Test {
protected:
    // Landscape: a 90 x 160 view between two bars of 55 pixels.
    static constexpr int kW = 200, kH = 160;
    static constexpr PixelRect kView{55, 0, 90, 160};

    void SetUp() override {
        world = std::make_unique<World>();
        gfx = &world->Service<Graphics>();
        WindowOptions options{"view", kW, kH, false, true};
        options.viewAspect = kPortrait;
        ASSERT_TRUE(gfx->Open(options));
        camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
        camera->orthographicSize = 8;
        camera->backgroundColor = Color::Hex(0x204060);
    }
    void TearDown() override { world.reset(); }

    std::unique_ptr<World> world;
    Graphics* gfx = nullptr;
    Camera* camera = nullptr;
};

TEST_F(LetterboxTest, TheWorldFillsTheViewAndTheBarsStayBlack) {
    ASSERT_EQ(gfx->view(), kView);
    Sprite sprite;
    sprite.pixelWidth = sprite.pixelHeight = 8;
    sprite.pixelsPerUnit = 8;
    sprite.texture = gfx->CreateSolidTexture(8, 8, Color::White(), "white");
    // A unit square one unit in from the view's top-left corner (10 pixels a unit).
    GameObject* g = GameObject::Create("square");
    g->transform().localPosition = camera->ScreenToWorldPoint({15, 15, 0});
    g->AddComponent<SpriteRenderer>()->sprite = &sprite;
    gfx->DrawFrame();

    EXPECT_EQ(gfx->ReadPixel(15, 15), (Pixel{255, 255, 255, 255})) << "the square, placed in view pixels";
    EXPECT_EQ(gfx->ReadPixel(45, 80), (Pixel{0x20, 0x40, 0x60, 255})) << "the view's background";
    EXPECT_EQ(gfx->ReadPixel(-10, 80), (Pixel{0, 0, 0, 255})) << "the left bar";
    EXPECT_EQ(gfx->ReadPixel(kView.w + 10, 80), (Pixel{0, 0, 0, 255})) << "the right bar";
    EXPECT_FLOAT_EQ(camera->PixelsPerUnit(gfx->view().h), 10);

    const TextureRef capture = gfx->CaptureScreen(1);
    ASSERT_TRUE(capture);
    EXPECT_EQ(capture->width(), kView.w);
    EXPECT_EQ(capture->height(), kView.h);
}

TEST_F(LetterboxTest, ACanvasCoversTheViewAndAPressInTheWindowReachesItsButton) {
    EXPECT_EQ(UIScreen::Size(), Vec2(kView.w, kView.h));
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>()->referenceResolution = {90, 160};
    GameObject* corner = CreateUIObject("Corner", canvas);
    auto* rt = RectTransform::Of(corner);
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
    rt->sizeDelta = {20, 20};
    corner->AddComponent<Image>();
    auto* button = corner->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    const UIRect onScreen = rt->screenRect();
    EXPECT_EQ(onScreen, (UIRect{0, 0, 20, 20})) << "the view's top-left corner, in view pixels";

    // The window's point (65, 10) is (10, 10) in the view; (45, 10) lies in the left bar.
    for (const auto& [windowPoint, expected] : {std::pair{Vec2{45, 10}, 0}, std::pair{Vec2{65, 10}, 1}}) {
        const Vec2 p = gfx->ViewPointFromWindow(windowPoint);
        Input::PointerMove(p);
        Input::PointerDown(p);
        Input::PointerUp(p);
        world->Step(1.0 / 60);
        EXPECT_EQ(clicks, expected) << "after a press at window point " << windowPoint.x << "," << windowPoint.y;
    }
}

TEST_F(LetterboxTest, AWindowGivenAnotherSizeMovesTheViewAndTheCanvases) {
    gfx->ResizeWindow(90, 300);  // now taller than the picture: bars above and below
    world->Step(1.0 / 60);
    EXPECT_EQ(gfx->view(), (PixelRect{0, 70, 90, 160}));
    EXPECT_EQ(UIScreen::Size(), Vec2(90, 160));
    EXPECT_EQ(gfx->ViewPointFromWindow({45, 150}), Vec2(45, 80)) << "the window's middle is the view's";
}

}  // namespace
}  // namespace zuv::test
