// Pictures the software renderer draws at one scaled size frame after frame come from a copy
// made at that size: the screen must look the same with and without it, tints and mirroring
// included, and a picture whose pixels change must never be drawn from a stale copy.
#include <cstdint>
#include <vector>

#include "Tests/Engine/Gfx/GfxFixture.h"

namespace zuv::test {
namespace {

class ScaledCopyTest : public GfxFixture {
protected:
    /// Every pixel of the screen after a full redraw.
    std::vector<Pixel> Screen() {
        gfx->DrawFrame();
        std::vector<Pixel> out;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) out.push_back(gfx->ReadPixel(x, y));
        return out;
    }
};

/// A 4 x 4 picture whose left half is red and right half blue, so mirroring shows.
TextureRef HalfAndHalf(Graphics& gfx) {
    TextureRef t = gfx.CreateStreamingTexture(4, 4, "halves");
    std::vector<uint32_t> px(16);
    for (int i = 0; i < 16; ++i) px[i] = (i % 4) < 2 ? 0xFFFF0000u : 0xFF0000FFu;
    gfx.UpdateTexture(*t, px.data(), 16);
    return t;
}

TEST_F(ScaledCopyTest, SteadyScaledDrawsLookTheSameFromTheCopy) {
    auto white = WhiteSprite(3);
    struct Case {
        const char* what;
        Color color;
        bool flipX;
        Vec3 position;
        float turn = 0;
    };
    const Case cases[] = {
        {"plain", Color::White(), false, {0, 0, 0}},
        {"tinted and translucent", {1, 0.5f, 0, 0.5f}, false, {0.35f, -0.2f, 0}},
        {"mirrored", Color::White(), true, {-1, 1, 0}},
        {"partly off the screen", Color::White(), false, {-4.2f, 7.5f, 0}},
        {"turned", Color::White(), false, {0.13f, 0.41f, 0}, 17},
        {"turned, tinted, at a sub-pixel offset", {0.2f, 1, 0.6f, 0.7f}, false, {-1.37f, 2.06f, 0}, -63},
        {"turned and partly off the screen", Color::White(), false, {4.1f, -7.3f, 0}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpriteRenderer* r = Place(white.get(), c.position, c.color, 0);
        r->flipX = c.flipX;
        r->transform().localEulerAngles = {0, 0, c.turn};
        const std::vector<Pixel> direct = Screen();
        EXPECT_EQ(gfx->scaledCopies(), 0u) << "a first draw stretches directly";
        Screen();
        EXPECT_EQ(gfx->scaledCopies(), 1u) << "the second frame running makes the copy";
        EXPECT_EQ(Screen(), direct);
        r->gameObject()->SetActive(false);
        for (int i = 0; i < 130; ++i) gfx->DrawFrame();
        EXPECT_EQ(gfx->scaledCopies(), 0u) << "an unused copy is dropped";
    }
}

TEST_F(ScaledCopyTest, MirroredStreamingPicturesAreNeverCopiedAndShowTheirNewPixels) {
    Sprite halves;
    halves.pixelWidth = halves.pixelHeight = 4;
    halves.pixelsPerUnit = 1;  // four units: 40 pixels on the screen
    halves.texture = HalfAndHalf(*gfx);
    Place(&halves, {0, 0, 0}, Color::White(), 0)->flipX = true;
    for (int i = 0; i < 3; ++i) Screen();
    EXPECT_EQ(gfx->scaledCopies(), 0u);
    const Vec3 left{-1, 0, 0};
    EXPECT_EQ(At(left).b, 255) << "mirrored: blue on the left";
    std::vector<uint32_t> green(16, 0xFF00FF00u);
    gfx->UpdateTexture(*halves.texture, green.data(), 16);
    Screen();
    EXPECT_EQ(At(left).g, 255);
    EXPECT_EQ(At(left).b, 0);
}

TEST_F(ScaledCopyTest, RefillingAFixedPictureDropsItsCopies) {
    auto white = WhiteSprite(3);
    Place(white.get(), {0, 0, 0}, Color::White(), 0);
    Screen();
    Screen();
    ASSERT_EQ(gfx->scaledCopies(), 1u);
    std::vector<uint32_t> red(64, 0xFFFF0000u);
    ASSERT_TRUE(gfx->UpdateTexture(*white->texture, red.data(), 32));
    EXPECT_EQ(gfx->scaledCopies(), 0u);
    Screen();
    const Pixel centre = At({0, 0, 0});
    EXPECT_EQ(centre.r, 255);
    EXPECT_EQ(centre.g, 0);
}

/// Draws one nine-slice picture as a screen layer.
class NineSliceLayer : public ScreenLayer {
public:
    NineSliceLayer(const Texture& texture, RectF dst) : texture_(texture), dst_(dst) {}
    void DrawLayer(Renderer2D& renderer) override {
        renderer.DrawNineSlice(texture_, dst_, {3, 3, 3, 3}, Color::White(), 1.37f);
    }

private:
    const Texture& texture_;
    RectF dst_;
};

TEST_F(ScaledCopyTest, ANineSliceAtAFractionalPlaceAndScaleHasNoSeams) {
    TextureRef white = gfx->CreateSolidTexture(8, 8, Color::White(), "white");
    // Edges a few pixels wide, at places and sizes of every tenth of a pixel.
    for (int tenth = 1; tenth < 10; ++tenth) {
        const float f = static_cast<float>(tenth) / 10;
        NineSliceLayer layer(*white, {10 + f, 20 + f, 60 + 0.7f * f, 90 + 0.3f * f});
        gfx->AddLayer(&layer);
        for (int frame = 0; frame < 3; ++frame) {
            gfx->DrawFrame();
            int seams = 0;
            for (int y = 22; y < 109; ++y)
                for (int x = 12; x < 69; ++x) seams += gfx->ReadPixel(x, y) != Pixel{255, 255, 255, 255};
            EXPECT_EQ(seams, 0) << "at +" << f << ", frame " << frame
                                << (gfx->scaledCopies() ? ", drawn from copies" : ", drawn directly");
        }
        gfx->RemoveLayer(&layer);
    }
}

}  // namespace
}  // namespace zuv::test
