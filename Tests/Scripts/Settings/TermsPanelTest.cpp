// The terms panel's scrolling on a fixed geometry: the bounds measured in real time, drags
// without limits, the inertia glide and its clamps, the unlock within 20 units of the end
// with one punch, and the arrow that hides near the end and returns far from it.
#include <gtest/gtest.h>

#include "Engine/Core/Time.h"
#include "Engine/Core/Tween.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Scripts/UI/TermsPanelController.h"
#include "Tests/Support/TestWorld.h"

namespace zuv::test {
namespace {

constexpr float kArrowRest = -300;

/// A panel with a viewport `viewport` units high over a text block `content` units high.
class TermsPanelTest : public ::testing::Test {
protected:
    void Build(float content, float viewport, bool withViewport = true) {
        GameObject* canvas = CreateUIObject("Canvas", nullptr);
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();
        GameObject* panel = CreateUIObject("Terms", canvas);
        panel->SetActive(false);
        terms = panel->AddComponent<TermsPanelController>();
        GameObject* view = CreateUIObject("Viewport", panel);
        RectTransform::Of(view)->sizeDelta = {800, viewport};
        GameObject* text = CreateUIObject("Content", view);
        RectTransform* crt = RectTransform::Of(text);
        crt->pivot = {0.5f, 1};
        crt->sizeDelta = {800, content};
        GameObject* arrow = CreateUIObject("Arrow", panel);
        RectTransform::Of(arrow)->anchoredPosition = {0, kArrowRest};
        GameObject* close = CreateUIObject("Close", panel);
        close->AddComponent<Image>();
        if (withViewport) terms->viewportRect = RectTransform::Of(view);
        terms->contentRect = crt;
        terms->closeButton = close->AddComponent<Button>();
        terms->scrollArrow = arrow;
        terms->scrollArrowT = RectTransform::Of(arrow);
        terms->OpenPanel();
    }

    float Y() const { return terms->contentRect->anchoredPosition.y; }
    bool Unlocked() const { return terms->closeButton->interactable; }
    bool ArrowShown() const { return terms->scrollArrow->activeSelf(); }
    float CloseScale() const { return terms->closeButton->transform().localScale.x; }

    /// Drags the text to `y` with a last step of `step`, releases, and plays the glide out;
    /// returns whether the close button's scale moved during it.
    bool Fling(float y, float step) {
        const float from = Y();
        terms->OnBeginDrag(Vec2{0, 0});
        terms->OnDrag(Vec2{0, y - step - from});
        terms->OnDrag(Vec2{0, y - from});
        EXPECT_FLOAT_EQ(Y(), y);
        EXPECT_FLOAT_EQ(terms->dragVelocityY, step);
        terms->OnEndDrag(Vec2{0, y - from});
        bool punched = false;
        for (int i = 0; i < 60; ++i) {
            w.Step();
            punched = punched || CloseScale() != 1.0f;
        }
        return punched;
    }

    TestWorld w;
    TermsPanelController* terms = nullptr;
};

TEST_F(TermsPanelTest, ATextThatFitsUnlocksInRealTimeWithoutDragging) {
    for (double scale : {1.0, 0.0}) {
        SCOPED_TRACE("time scale " + std::to_string(scale));
        Time::SetTimeScale(scale);
        w.log.Clear();
        Build(300, 400);
        EXPECT_FALSE(Unlocked());
        w.RunFor(0.05);
        EXPECT_FALSE(Unlocked());
        w.RunFor(0.06);
        EXPECT_TRUE(Unlocked());
        EXPECT_FALSE(ArrowShown());
        EXPECT_FLOAT_EQ(terms->maxY, 0);
        EXPECT_TRUE(w.log.ContainsExact("Terms Scroll: Content 300 vs Viewport 400"));
    }
    Time::SetTimeScale(1);
}

TEST_F(TermsPanelTest, GlidesGoFifteenStepsOnAndStopAtTheEnds) {
    Build(1000, 400);
    w.RunFor(0.2);
    ASSERT_FLOAT_EQ(terms->maxY, 600);
    EXPECT_TRUE(ArrowShown());
    EXPECT_FALSE(Unlocked());

    // Content at 100 with a last step of 10: to 250 over 0.5 s, OutCubic.
    terms->OnBeginDrag(Vec2{0, 0});
    terms->OnDrag(Vec2{0, 90});
    terms->OnDrag(Vec2{0, 100});
    terms->OnEndDrag(Vec2{0, 100});
    w.RunFor(0.25);
    EXPECT_NEAR(Y(), 100 + 150 * Evaluate(Ease::OutCubic, 0.5f), 0.01);
    w.RunFor(0.25);
    EXPECT_FLOAT_EQ(Y(), 250);
    EXPECT_FALSE(Unlocked());

    struct Case {
        float y, step, target;
    };
    for (const Case c : {Case{-50, 0, 0}, Case{200, -30, 0}, Case{500, 50, 600}, Case{700, 0, 600}}) {
        SCOPED_TRACE("released at " + std::to_string(c.y) + " with a step of " + std::to_string(c.step));
        Fling(c.y, c.step);
        EXPECT_FLOAT_EQ(Y(), c.target);
    }
}

TEST_F(TermsPanelTest, TheCloseButtonUnlocksWithinTwentyUnitsOfTheEndWithOnePunch) {
    struct Case {
        float y, step;
        bool unlocks;
    };
    for (const Case c : {Case{515, 4, false}, Case{520, 4, true}, Case{560, 2, true}}) {
        SCOPED_TRACE("glide to " + std::to_string(c.y + 15 * c.step));
        Build(1000, 400);
        w.RunFor(0.2);
        const bool punched = Fling(c.y, c.step);
        EXPECT_FLOAT_EQ(Y(), c.y + 15 * c.step);
        EXPECT_EQ(Unlocked(), c.unlocks);
        EXPECT_EQ(punched, c.unlocks);
        EXPECT_FLOAT_EQ(CloseScale(), 1.0f);
        if (c.unlocks) {
            EXPECT_FALSE(Fling(590, 1));  // unlocked once: no second punch
        }
        terms->ClosePanel();
    }
}

TEST_F(TermsPanelTest, HoldingAtTheEndUnlocksNothingUntilTheRelease) {
    Build(1000, 400);
    w.RunFor(0.2);
    terms->OnBeginDrag(Vec2{0, 0});
    terms->OnDrag(Vec2{0, 600});
    w.RunFor(1.0);
    EXPECT_FALSE(Unlocked());
    terms->OnEndDrag(Vec2{0, 600});
    w.RunFor(0.1);
    EXPECT_TRUE(Unlocked());
}

TEST_F(TermsPanelTest, TheArrowHidesNearTheEndAndReturnsOnlyFarFromIt) {
    Build(1000, 400);
    w.RunFor(0.2);
    Fling(600, 0);
    w.RunFor(0.3);
    EXPECT_FALSE(ArrowShown());
    Fling(540, 0);  // 60 units above the end
    EXPECT_FALSE(ArrowShown());
    Fling(450, 0);  // 150 units above
    EXPECT_TRUE(ArrowShown());
    EXPECT_FLOAT_EQ(terms->scrollArrow->transform().localScale.x, 1.0f);
}

TEST_F(TermsPanelTest, ABeginningDragStopsTheGlideWhereItIs) {
    Build(1000, 400);
    w.RunFor(0.2);
    terms->OnBeginDrag(Vec2{0, 0});
    terms->OnDrag(Vec2{0, 20});
    terms->OnEndDrag(Vec2{0, 20});
    w.RunFor(0.1);
    const float mid = Y();
    EXPECT_GT(mid, 20);
    EXPECT_LT(mid, 320);
    terms->OnBeginDrag(Vec2{0, 0});
    w.RunFor(0.5);
    EXPECT_FLOAT_EQ(Y(), mid);
    EXPECT_FLOAT_EQ(terms->dragVelocityY, 0);
}

TEST_F(TermsPanelTest, ReopeningScrollsToTheTopAndLocksAgain) {
    Build(1000, 400);
    w.RunFor(0.2);
    Fling(600, 0);
    ASSERT_TRUE(Unlocked());
    terms->ClosePanel();
    w.Step();
    terms->OpenPanel();
    EXPECT_FLOAT_EQ(Y(), 0);
    EXPECT_FALSE(Unlocked());
    // One bob at a time, from the arrow's resting place: down 10 units in 0.6 s.
    w.RunFor(0.6);
    EXPECT_FALSE(Unlocked());
    EXPECT_TRUE(ArrowShown());
    EXPECT_FLOAT_EQ(terms->scrollArrow->transform().localScale.x, 1.0f);
    EXPECT_NEAR(terms->scrollArrowT->anchoredPosition.y, kArrowRest - 10, 0.01);

    // Closed in the middle of a glide towards the end: the reopened text stays at the top.
    terms->OnBeginDrag(Vec2{0, 0});
    terms->OnDrag(Vec2{0, 40});
    terms->OnEndDrag(Vec2{0, 40});
    w.Step();
    ASSERT_GT(Y(), 40);
    terms->ClosePanel();
    w.Step();
    terms->OpenPanel();
    w.RunFor(0.6);
    EXPECT_FLOAT_EQ(Y(), 0);
    EXPECT_FALSE(Unlocked());
}

TEST_F(TermsPanelTest, WithoutAViewportTheFirstGlideReturnsToTheTopAndUnlocks) {
    Build(1000, 400, /*withViewport=*/false);
    w.RunFor(0.2);
    EXPECT_FLOAT_EQ(terms->maxY, 0);
    EXPECT_FALSE(Unlocked());
    Fling(300, 5);
    EXPECT_FLOAT_EQ(Y(), 0);
    EXPECT_TRUE(Unlocked());
}

}  // namespace
}  // namespace zuv::test
