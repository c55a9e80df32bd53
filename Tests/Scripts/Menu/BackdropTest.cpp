// The popup backdrop on a headless window: captured once per opening after the frame is drawn
// with the popup invisible, reduced by the factor, tinted, and handed back to the pool.
#include <gtest/gtest.h>

#include "Engine/Gfx/Graphics.h"
#include "Engine/Gfx/Texture.h"
#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RawImage.h"
#include "Scripts/UI/UIBlurController.h"
#include "Tests/Scripts/Menu/MenuFixture.h"

namespace zuv::test {
namespace {

// Only the screen size is set; the other options keep their defaults. The size goes in through the
// constructor chain, so the world already has it when the base fixture makes the canvas.
TestWorldOptions Screen(int width, int height) {
    TestWorldOptions o;
    o.screen = {static_cast<float>(width), static_cast<float>(height)};
    return o;
}

// Builds the popup switched off and fully wired, so that a test starts the capture itself:
// SetActive(true) hides the popup at once, and the next Step delivers the texture. The size is
// passed twice, to the world's screen and to the graphics target, and the two have to agree for
// the expected capture sizes to hold.
class BackdropFixture : public MenuFixture {
protected:
    BackdropFixture(int width, int height) : MenuFixture(Screen(width, height)) {
        gfx = &w.world.Service<Graphics>();
        // The result is stored because googletest's ASSERT macros cannot be used in a constructor;
        // tests check `opened` in their bodies.
        opened = gfx->Open({"backdrop", width, height, false, true});
        // Ground is pure green and the popup's face pure red, so a single pixel tells which of
        // them was captured.
        auto* ground = table::FullBox("Ground", canvas)->AddComponent<Image>();
        ground->color = Color{0, 1, 0, 1};
        popup = table::FullBox("Popup", canvas);
        // Switched off before the blur component is added, so its first enabling comes after
        // blurTarget and panelCanvasGroup are set.
        popup->SetActive(false);
        table::FullBox("Face", popup)->AddComponent<Image>()->color = Color{1, 0, 0, 1};
        group = popup->AddComponent<CanvasGroup>();
        view = table::FullBox("Backdrop", popup)->AddComponent<RawImage>();
        // Backdrop is created after Face, so without this move it would come later among the
        // popup's children.
        view->gameObject()->SetAsFirstSibling();
        blur = popup->AddComponent<UIBlurController>();
        blur->blurTarget = view;
        blur->panelCanvasGroup = group;
        w.Step();
    }
    Graphics* gfx = nullptr;
    bool opened = false;
    GameObject* popup = nullptr;
    CanvasGroup* group = nullptr;
    RawImage* view = nullptr;
    UIBlurController* blur = nullptr;
};

class BackdropTest : public BackdropFixture {
protected:
    BackdropTest() : BackdropFixture(540, 960) {}
};

TEST_F(BackdropTest, CapturesTheScreenWithoutThePopupAfterTheFrameIsDrawn) {
    ASSERT_TRUE(opened);
    popup->SetActive(true);
    EXPECT_FLOAT_EQ(group->alpha, 0) << "invisible for the frame that is captured";
    EXPECT_EQ(view->texture, nullptr);
    w.Step();
    ASSERT_NE(view->texture, nullptr);
    // Integer division rounds down: 540 / 8 gives 67, not 67.5, while 960 / 8 is exactly 120.
    EXPECT_EQ(view->texture->width(), 540 / 8);
    EXPECT_EQ(view->texture->height(), 960 / 8);
    EXPECT_EQ(view->color, UIBlurController::BACKDROP_TINT);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    const std::vector<Pixel> pixels = gfx->ReadTexture(*view->texture);
    ASSERT_FALSE(pixels.empty());
    // Ground and face both fill the canvas, so any pixel would give the same answer as this one.
    const Pixel centre = pixels[pixels.size() / 2];
    EXPECT_EQ(centre.r, 0) << "the popup's red face is not in the capture";
    EXPECT_EQ(centre.g, 255);
}

TEST_F(BackdropTest, DisabledInTheFrameItWasEnabledCapturesNothing) {
    const size_t pooled = gfx->pooledTargets();
    popup->SetActive(true);
    popup->SetActive(false);
    // Two steps, one more than a capture needs, so that one left pending would show itself.
    w.Step();
    w.Step();
    EXPECT_EQ(view->texture, nullptr);
    EXPECT_EQ(gfx->pooledTargets(), pooled) << "no target was taken or made";
}

TEST_F(BackdropTest, HidingReturnsTheTargetAndReopeningCapturesAnew) {
    popup->SetActive(true);
    w.Step();
    ASSERT_NE(view->texture, nullptr);
    // Kept for comparing addresses, never read through, since hiding the popup clears the view's
    // texture.
    const Texture* first = view->texture.get();
    // Counted while the target is in use: hiding adds one to the pool, and reopening brings it
    // back to this number.
    const size_t pooled = gfx->pooledTargets();
    popup->SetActive(false);
    EXPECT_EQ(view->texture, nullptr);
    EXPECT_EQ(gfx->pooledTargets(), pooled + 1);
    popup->SetActive(true);
    w.Step();
    ASSERT_NE(view->texture, nullptr);
    EXPECT_EQ(view->texture.get(), first) << "the pooled target is taken again";
    EXPECT_EQ(gfx->pooledTargets(), pooled);
}

TEST_F(BackdropTest, AFactorBelowOneIsTakenAsOne) {
    // Zero cannot be divided by, so it counts as 1: the capture keeps the full 540 x 960 and the
    // log names the value.
    blur->downscaleFactor = 0;
    popup->SetActive(true);
    w.Step();
    ASSERT_NE(view->texture, nullptr);
    EXPECT_EQ(view->texture->width(), 540);
    EXPECT_EQ(view->texture->height(), 960);
    EXPECT_TRUE(w.log.Contains("downscaleFactor 0 is below 1"));
}

class TallScreenBackdropTest : public BackdropFixture {
protected:
    TallScreenBackdropTest() : BackdropFixture(1080, 2400) {}
};

TEST_F(TallScreenBackdropTest, DefaultFactorGivesAnEighthOfTheScreen) {
    ASSERT_TRUE(opened);
    popup->SetActive(true);
    w.Step();
    ASSERT_NE(view->texture, nullptr);
    EXPECT_EQ(view->texture->width(), 135);
    EXPECT_EQ(view->texture->height(), 300);
}

// No graphics target is opened here. The popup is still made invisible for a capture that cannot
// come, so the alpha has to return to 1 or the popup would stay unseen.
TEST(BackdropWithoutWindow, ShowsThePopupWithNothingBehindIt) {
    TestWorld w;
    GameObject* popup = GameObject::Create("Popup");
    popup->SetActive(false);
    auto* group = popup->AddComponent<CanvasGroup>();
    auto* view = GameObject::Create("Backdrop", popup)->AddComponent<RawImage>();
    auto* blur = popup->AddComponent<UIBlurController>();
    blur->blurTarget = view;
    blur->panelCanvasGroup = group;
    popup->SetActive(true);
    w.Step();
    EXPECT_EQ(view->texture, nullptr);
    EXPECT_FLOAT_EQ(group->alpha, 1);
}

}  // namespace
}  // namespace zuv::test
