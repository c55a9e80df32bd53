// Fades, colours and anchored moves of UI components through the tween manager, and their
// end with the component they change.
#include <gtest/gtest.h>

#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/UITweens.h"
#include "Tests/Engine/UI/UIFixture.h"

using namespace zuv;
using namespace zuv::test;

class UITweens : public UIFixture {};

// Four linear tweens of 0.5 s, or 30 frames, run together on one object. Linear easing makes the
// halfway values simple averages, such as x = 0 between -40 and 40.
TEST_F(UITweens, FadesColoursAndMovesReachTheirTargets) {
    GameObject* g = MakeImageBox("Knob", canvas);
    auto* group = g->AddComponent<CanvasGroup>();
    group->alpha = 0;
    Image* image = g->GetComponent<Image>();
    RectTransform* rt = RT(g);
    rt->anchoredPosition = {-40, 5};

    DOFade(*group, 1, 0.5f).SetEase(Ease::Linear);
    DOColor(*image, Color{0, 1, 0, 1}, 0.5f).SetEase(Ease::Linear);
    DOAnchorPosX(*rt, 40, 0.5f).SetEase(Ease::Linear);
    // This fade shares the image's alpha with the colour tween above, whose target alpha is 1. The
    // final alpha of 0.5 shows that the fade, started later, prevails.
    Tween fade = DOFade(*image, 0.5f, 0.5f).SetEase(Ease::Linear);
    Step(15);  // 0.25 s
    EXPECT_NEAR(group->alpha, 0.5f, 1e-3f);
    EXPECT_NEAR(image->color.r, 0.5f, 1e-3f);
    EXPECT_NEAR(rt->anchoredPosition.x, 0, 1e-3f);
    EXPECT_FLOAT_EQ(rt->anchoredPosition.y, 5);
    // Frame 31 in all, one past the nominal end, so rounding in the summed steps cannot leave a
    // tween unfinished.
    Step(16);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_EQ(image->color, (Color{0, 1, 0, 0.5f}));
    EXPECT_FLOAT_EQ(rt->anchoredPosition.x, 40);
    EXPECT_FALSE(fade.IsActive());
}

TEST_F(UITweens, ATweenDiesWithTheComponentItChanges) {
    GameObject* g = MakeBox("Panel", canvas);
    auto* group = g->AddComponent<CanvasGroup>();
    bool completed = false;
    Tween t = DOFade(*group, 0, 1.0f).OnComplete([&] { completed = true; });
    DOAnchorPosY(*RT(g), 100, 1.0f);
    Step(10);
    Destroy(g);
    // Two seconds is well past the one-second duration, so a tween that outlived its component
    // would have completed by now.
    Step(120);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(completed);

    // Killing by target stops a running fade where it is, without completing it.
    GameObject* h = MakeBox("Other", canvas);
    auto* other = h->AddComponent<CanvasGroup>();
    DOFade(*other, 0, 1.0f).SetEase(Ease::Linear);
    Step(30);
    EXPECT_EQ(DOTween::Kill(other), 1);
    const float stopped = other->alpha;
    // The fade had 30 frames left; running 60 shows that it stays stopped.
    Step(60);
    EXPECT_FLOAT_EQ(other->alpha, stopped);
    // 30 of 60 frames bring alpha from 1 to 0.5, and the tolerance allows for about one frame.
    EXPECT_NEAR(stopped, 0.5f, 0.02f);
}
