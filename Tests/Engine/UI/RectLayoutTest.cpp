// Rect placement from anchors and pivots at two screen sizes, canvas scaling, layout groups,
// content size fitting and the clip rect of masked graphics.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Engine/UI/ContentSizeFitter.h"
#include "Engine/UI/LayoutElement.h"
#include "Engine/UI/LayoutGroup.h"
#include "Engine/UI/RectMask2D.h"
#include "Engine/UI/Text.h"
#include "Tests/Engine/UI/UIFixture.h"

using namespace zuv;
using namespace zuv::test;

namespace {

struct PlacementCase {
    const char* name;
    std::optional<Box> parent;  // absent: the box sits straight on the canvas
    Box box;
    UIRect screenAtReference;  // pixels at 1080 x 1920, origin top left
};

const PlacementCase kPlacements[] = {
    {"centred", std::nullopt, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}}, {440, 910, 200, 100}},
    {"top left corner", std::nullopt, {{0, 1}, {0, 1}, {0, 1}, {20, -30}, {300, 120}}, {20, 30, 300, 120}},
    {"stretched with margins", std::nullopt, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -200}}, {50, 100, 980, 1720}},
    {"bottom bar", std::nullopt, {{0, 0}, {1, 0}, {0.5f, 0}, {0, 40}, {0, 160}}, {0, 1720, 1080, 160}},
    {"pivot off centre", std::nullopt, {{0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0}, {0, 0}, {100, 50}}, {440, 910, 100, 50}},
    {"nested in a moved parent",
     Box{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 0}, {400, 400}},
     {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 50}},
     {780, 770, 50, 50}},
};

}  // namespace

class RectPlacement : public UIFixture {};

TEST_F(RectPlacement, AnchorsPivotAndPositionGiveTheScreenRectAtBothSizes) {
    for (const PlacementCase& c : kPlacements) {
        SCOPED_TRACE(c.name);
        GameObject* parent = canvas;
        if (c.parent) parent = MakeBox("Parent", canvas, *c.parent);
        RectTransform* rt = RT(MakeBox("Box", parent, c.box));

        UIScreen::SetSize({1080, 1920});
        ExpectRectNear(rt->screenRect(), c.screenAtReference);
        // The default window is the reference scaled by 450 / 1080 on both axes.
        UIScreen::SetSize({450, 800});
        const float k = 450.0f / 1080.0f;
        const UIRect& r = c.screenAtReference;
        ExpectRectNear(rt->screenRect(), {r.x * k, r.y * k, r.width * k, r.height * k});
    }
}

TEST_F(RectPlacement, LocalScaleAndOffsetApplyAboutThePivot) {
    RectTransform* rt = RT(MakeBox("Box", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}}));
    rt->transform().localScale = {0.5f, 2, 1};
    rt->transform().localPosition = {10, -20, 0};
    // Centre (540, 960) moved by (10, -20) in canvas units (y up), then 100 x 200 around it.
    ExpectRectNear(rt->canvasRect(), {500, 840, 100, 200});
    ExpectRectNear(rt->screenRect(), {500, 1920 - 1040, 100, 200});
}

TEST(CanvasScaling, ScaleFactorBlendsWidthAndHeightMatching) {
    struct Case {
        Vec2 screen;
        ScreenMatchMode mode;
        float match;
        float expected;
    };
    const Case cases[] = {
        {{1080, 1920}, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1.0f},
        {{450, 800}, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 450.0f / 1080.0f},
        {{800, 800}, ScreenMatchMode::MatchWidthOrHeight, 0.0f, 800.0f / 1080.0f},
        {{800, 800}, ScreenMatchMode::MatchWidthOrHeight, 1.0f, 800.0f / 1920.0f},
        // Half-way in log space: the geometric mean of the two.
        {{800, 800}, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 0.5555556f},
        {{800, 800}, ScreenMatchMode::Expand, 0.5f, 800.0f / 1920.0f},
        {{800, 800}, ScreenMatchMode::Shrink, 0.5f, 800.0f / 1080.0f},
    };
    CanvasScaler scaler;
    for (const Case& c : cases) {
        scaler.screenMatchMode = c.mode;
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.ScaleFactorFor(c.screen), c.expected, 1e-4f) << c.screen.x << "x" << c.screen.y;
    }
}

TEST_F(RectPlacement, CanvasSizeFollowsTheWindowShape) {
    UIScreen::SetSize({800, 800});
    Canvas* c = canvas->GetComponent<Canvas>();
    EXPECT_NEAR(c->size().x, 1440, 0.1f);
    EXPECT_NEAR(c->size().y, 1440, 0.1f);
    // A full-screen child covers the whole window.
    RectTransform* full = RT(MakeBox("Full", canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}));
    ExpectRectNear(full->screenRect(), {0, 0, 800, 800});
}

// ---- Layout groups and fitting ----

class Layout : public UIFixture {
protected:
    /// A 400 x 500 container whose top-left corner is the canvas's.
    GameObject* MakeContainer() { return MakeBox("Container", canvas, {{0, 1}, {0, 1}, {0, 1}, {0, 0}, {400, 500}}); }

    /// A child's rect relative to the container's top-left corner, y down.
    static UIRect FromTopLeft(GameObject* container, GameObject* child) {
        const UIRect p = RT(container)->canvasRect();
        const UIRect c = RT(child)->canvasRect();
        return {c.x - p.x, p.yMax() - c.yMax(), c.width, c.height};
    }
};

TEST_F(Layout, VerticalGroupStacksActiveChildrenWithPaddingAndSpacing) {
    GameObject* box = MakeContainer();
    auto* group = box->AddComponent<VerticalLayoutGroup>();
    group->padding = {10, 20, 30, 40};
    group->spacing = 5;
    group->childForceExpandWidth = group->childForceExpandHeight = false;
    GameObject* a = MakeBox("A", box, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {100, 50}});
    GameObject* hidden = MakeBox("Hidden", box, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {100, 70}});
    hidden->SetActive(false);
    GameObject* ignored = MakeBox("Ignored", box);
    ignored->AddComponent<LayoutElement>()->ignoreLayout = true;
    GameObject* b = MakeBox("B", box, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {}, {200, 60}});
    RT(box)->ForceRebuildLayout();

    ExpectRectNear(FromTopLeft(box, a), {10, 30, 100, 50});
    ExpectRectNear(FromTopLeft(box, b), {10, 85, 200, 60});
    EXPECT_NEAR(LayoutUtility::GetPreferredSize(RT(box), 1), 30 + 50 + 5 + 60 + 40, 1e-3f);
    EXPECT_NEAR(LayoutUtility::GetPreferredSize(RT(box), 0), 10 + 200 + 20, 1e-3f);

    // Centred alignment places the block in the middle of the padded area.
    group->childAlignment = TextAnchor::MiddleCenter;
    RT(box)->ForceRebuildLayout();
    const float blockTop = 30 + (500 - 70 - 115) * 0.5f;
    ExpectRectNear(FromTopLeft(box, a), {10 + (370 - 100) * 0.5f, blockTop, 100, 50});
}

TEST_F(Layout, HorizontalGroupSharesWidthByFlexibilityWhenItControlsSizes) {
    GameObject* box = MakeContainer();
    auto* group = box->AddComponent<HorizontalLayoutGroup>();
    group->spacing = 10;
    group->childControlWidth = group->childControlHeight = true;
    std::vector<GameObject*> kids;
    for (int i = 0; i < 3; ++i) kids.push_back(MakeBox("K" + std::to_string(i), box));
    RT(box)->ForceRebuildLayout();
    const float third = (400 - 20) / 3.0f;
    for (int i = 0; i < 3; ++i) ExpectRectNear(FromTopLeft(box, kids[i]), {i * (third + 10), 0, third, 500});

    // A preferred width is granted first; the rest is shared out.
    kids[0]->AddComponent<LayoutElement>()->preferredWidth = 100;
    RT(box)->ForceRebuildLayout();
    const float share = (400 - 120) / 3.0f;
    EXPECT_NEAR(RT(kids[0])->rect().width, 100 + share, 1e-3f);
    EXPECT_NEAR(RT(kids[1])->rect().width, share, 1e-3f);
    EXPECT_NEAR(FromTopLeft(box, kids[2]).x, 100 + share + 10 + share + 10, 1e-3f);
}

TEST_F(Layout, ContentSizeFitterGrowsAContainerToItsRows) {
    GameObject* box = MakeContainer();
    auto* group = box->AddComponent<VerticalLayoutGroup>();
    group->padding = {0, 0, 10, 10};
    group->spacing = 4;
    group->childForceExpandHeight = false;
    box->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 5; ++i) MakeBox("Row" + std::to_string(i), box, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {400, 120}});
    RT(box)->ForceRebuildLayout();
    EXPECT_NEAR(RT(box)->rect().height, 10 + 5 * 120 + 4 * 4 + 10, 1e-3f);
    // Anchored at the top, the container grows downwards.
    EXPECT_NEAR(RT(box)->canvasRect().yMax(), 1920, 1e-3f);

    // The frame's own layout pass keeps it up to date as rows come and go.
    GameObject::Create("Row5", box)->AddComponent<RectTransform>()->sizeDelta = {400, 120};
    Step();
    EXPECT_NEAR(RT(box)->rect().height, 10 + 6 * 120 + 5 * 4 + 10, 1e-3f);
}

TEST_F(Layout, FittedTextWrapsToItsWidthBeforeItsHeightIsTaken) {
    // Ten units a character and twenty a line, wrapping whole characters.
    Text::SetMeasurer([](const Text& t, float maxWidth) {
        const float n = static_cast<float>(t.text.size());
        if (maxWidth <= 0 || n * 10 <= maxWidth) return Vec2{n * 10, 20};
        const float perLine = std::max(1.0f, std::floor(maxWidth / 10));
        return Vec2{perLine * 10, std::ceil(n / perLine) * 20};
    });
    GameObject* box = MakeContainer();
    auto* group = box->AddComponent<VerticalLayoutGroup>();
    group->childControlWidth = group->childControlHeight = true;
    group->childForceExpandHeight = false;
    box->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    GameObject* label = MakeBox("Label", box);
    label->AddComponent<Text>()->text = std::string(100, 'x');  // 1000 units unwrapped: 3 lines of 40
    RT(box)->ForceRebuildLayout();
    EXPECT_NEAR(RT(label)->rect().width, 400, 1e-3f);
    EXPECT_NEAR(RT(label)->rect().height, 60, 1e-3f);
    EXPECT_NEAR(RT(box)->rect().height, 60, 1e-3f);
    Text::SetMeasurer(nullptr);
}

TEST_F(Layout, MaskedChildrenClipToTheIntersectionOfTheirMasks) {
    GameObject* viewport = MakeBox("Viewport", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {400, 400}});
    viewport->AddComponent<RectMask2D>();
    GameObject* content = MakeBox("Content", viewport, {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1000}});
    auto* row = MakeImageBox("Row", content, {{0, 1}, {1, 1}, {0.5f, 1}, {0, -300}, {0, 200}})->GetComponent<Image>();
    auto* outside = MakeImageBox("Outside", canvas)->GetComponent<Image>();

    const UIRect view = RT(viewport)->canvasRect();
    ASSERT_TRUE(row->ClipRect().has_value());
    ExpectRectNear(*row->ClipRect(), view);
    EXPECT_FALSE(outside->ClipRect().has_value());

    // A second mask inside the first narrows the clip to the overlap.
    GameObject* inner = MakeBox("Inner", viewport, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 0}, {400, 100}});
    inner->AddComponent<RectMask2D>();
    auto* deep = MakeImageBox("Deep", inner)->GetComponent<Image>();
    ExpectRectNear(*deep->ClipRect(), {view.x + 300 - 200 + 200, view.y + 150, 100, 100});

    // The row's part below the viewport is not hittable; its part inside is.
    // The row spans 660..860 in y and the viewport starts at 760.
    EXPECT_TRUE(row->HitTest({540, 800}));
    EXPECT_FALSE(row->HitTest({540, 700}));
}
