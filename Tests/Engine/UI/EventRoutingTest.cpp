// Which object a press reaches: sorting order and sibling order, canvas groups that let
// presses through or make widgets inert, blocking overlays, clicks that need the press and
// the release on one target, and drags with their deltas.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/UI/Button.h"
#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/RectMask2D.h"
#include "Tests/Engine/UI/UIFixture.h"

using namespace zuv;
using namespace zuv::test;

namespace {

/// Writes every pointer event it receives as "<object>.<event>".
class Recorder : public Behaviour,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    // Points to the fixture's list and must be set before the first event, because Add writes
    // through it. AddRecorder does this.
    std::vector<std::string>* log = nullptr;
    // Filled by the begin and drag events only, so the first entry belongs to the begin event and
    // the second to the first drag.
    std::vector<Vec2> deltas;
    void OnPointerDown(PointerEventData&) override { Add("down"); }
    void OnPointerUp(PointerEventData&) override { Add("up"); }
    void OnPointerClick(PointerEventData&) override { Add("click"); }
    void OnBeginDrag(PointerEventData& e) override {
        Add("begin");
        deltas.push_back(e.delta);
    }
    void OnDrag(PointerEventData& e) override {
        Add("drag");
        deltas.push_back(e.delta);
    }
    void OnEndDrag(PointerEventData&) override { Add("end"); }

private:
    void Add(const char* what) { log->push_back(name() + "." + what); }
};

/// Records only clicks, like a button would.
class ClickOnly : public Behaviour, public IPointerClickHandler {
public:
    std::vector<std::string>* log = nullptr;
    void OnPointerClick(PointerEventData&) override { log->push_back(name() + ".click"); }
};

// Buttons and recorders all write to the one log, so a test can compare the order of events across
// objects as well as who received them.
class EventRouting : public UIFixture {
public:
    // The middle of a 1080 x 1920 screen, in pixels.
    const Vec2 centre{540, 960};

    Button* MakeButton(const std::string& name, GameObject* parent, Box b = {}) {
        GameObject* g = MakeImageBox(name, parent, b);
        auto* button = g->AddComponent<Button>();
        // The name is captured by value because the listener outlives this call, and with it the
        // reference parameter.
        button->onClick.AddListener([this, name] { log.push_back(name + ".click"); });
        return button;
    }
    Recorder* AddRecorder(GameObject* g) {
        auto* r = g->AddComponent<Recorder>();
        r->log = &log;
        return r;
    }
    GameObject* FullScreenImage(const std::string& name, GameObject* parent) {
        // Anchors from 0 to 1 with no size added make the image cover its parent exactly.
        return MakeImageBox(name, parent, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    }

    std::vector<std::string> log;
};

}  // namespace

TEST_F(EventRouting, TheTopmostTargetTakesThePress) {
    struct Case {
        const char* name;
        // The builders capture nothing and get the fixture as an argument, so each one runs only
        // when its case comes up.
        std::function<void(EventRouting&)> build;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"later sibling over earlier",
         [](EventRouting& t) {
             // Both buttons lie under the tap. Siblings made later are on top, so B takes it and A
             // hears nothing.
             t.MakeButton("A", t.canvas);
             t.MakeButton("B", t.canvas);
         },
         {"B.click"}},
        {"a canvas of higher order over one made later",
         [](EventRouting& t) {
             // The canvases are made in the order 5, then -3, so creation order and sorting order
             // disagree and only the latter can explain the result.
             GameObject* top = t.MakeCanvas("Top", 5);
             t.MakeButton("OnTop", top);
             GameObject* low = t.MakeCanvas("Low", -3);
             t.MakeButton("Below", low);
             t.MakeButton("Base", t.canvas);
         },
         {"OnTop.click"}},
        {"a label without handlers passes the press to its button",
         [](EventRouting& t) {
             // The label is the top hit but handles no click, so the search moves up to its
             // parent, the button.
             Button* b = t.MakeButton("Parent", t.canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {300, 300}});
             t.MakeImageBox("Label", b->gameObject());
         },
         {"Parent.click"}},
        {"a target that takes no presses is skipped",
         [](EventRouting& t) {
             t.MakeButton("Under", t.canvas);
             // Without this flag the decoration would be hit first. It is a sibling of the button
             // and not its child, so the press could not be passed on to it.
             t.MakeImageBox("Decoration", t.canvas)->GetComponent<Image>()->raycastTarget = false;
         },
         {"Under.click"}},
        {"an inactive cover is skipped",
         [](EventRouting& t) {
             t.MakeButton("Under", t.canvas);
             t.FullScreenImage("Cover", t.canvas)->SetActive(false);
         },
         {"Under.click"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        // The comparison below is exact, so clicks from the case before must be gone.
        log.clear();
        c.build(*this);
        Tap(centre);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(EventRouting, CanvasGroupsLetPressesThroughOrMakeWidgetsInert) {
    MakeButton("Back", canvas);
    // The panel is made after Back and covers it, and Front is the panel's child, so at first
    // Front is on top of all three.
    GameObject* panel = FullScreenImage("Panel", canvas);
    auto* group = panel->AddComponent<CanvasGroup>();
    Button* front = MakeButton("Front", panel);

    Tap(centre);
    EXPECT_EQ(log, std::vector<std::string>{"Front.click"});

    // Not blocking: the panel and its button are invisible to presses.
    log.clear();
    // The flag counts for everything below the group, so Front is skipped together with the panel
    // and the press falls through to Back.
    group->blocksRaycasts = false;
    Tap(centre);
    EXPECT_EQ(log, std::vector<std::string>{"Back.click"});
    EXPECT_EQ(EventSystem::current().Raycast(centre).gameObject()->name, "Back");

    // Blocking but not interactable: the front button is inert and the press stops at it.
    log.clear();
    group->blocksRaycasts = true;
    // Front is still hit but refuses the click. The press must not fall through to Back, which is
    // how this differs from a group that does not block.
    group->interactable = false;
    Tap(centre);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(front->IsInteractable());
    // Front's own flag is still true here; the group alone makes it show the disabled colour.
    EXPECT_EQ(front->GetComponent<Image>()->EffectiveColor(), front->colors.disabledColor);

    // A group further down that ignores its parents is interactable again.
    auto* inner = front->gameObject()->AddComponent<CanvasGroup>();
    // The inner group cuts Front off from the panel's setting, and its own interactable is left at
    // its default, so the click works again while the outer group is still off.
    inner->ignoreParentGroups = true;
    Tap(centre);
    EXPECT_EQ(log, std::vector<std::string>{"Front.click"});

    // The button's own flag.
    log.clear();
    // The button's flag and its groups must all agree: the inner group allows the click, but this
    // alone stops it.
    front->interactable = false;
    Tap(centre);
    EXPECT_TRUE(log.empty());
}

TEST_F(EventRouting, AnOverlayCanvasWithABlockingGroupStopsPressesEvenWhenFadedOut) {
    MakeButton("Play", canvas);
    GameObject* overlayCanvas = MakeCanvas("Overlay", 100);
    GameObject* overlay = FullScreenImage("Cover", overlayCanvas);
    auto* group = overlay->AddComponent<CanvasGroup>();
    // Fully transparent is not the same as absent. Whether the cover stops a press depends on
    // blocksRaycasts, not on alpha.
    group->alpha = 0;
    group->blocksRaycasts = true;

    Tap(centre);
    EXPECT_TRUE(log.empty());
    // The pointer counts as over an object even though nothing handled the press, so code that
    // asks this can tell a covered spot from an empty one.
    EXPECT_TRUE(EventSystem::current().IsPointerOverGameObject());
    EXPECT_FLOAT_EQ(overlay->GetComponent<Image>()->EffectiveColor().a, 0);

    group->blocksRaycasts = false;
    Tap(centre);
    EXPECT_EQ(log, std::vector<std::string>{"Play.click"});
}

TEST_F(EventRouting, AClickNeedsThePressAndTheReleaseOnTheSameTarget) {
    const Vec2 left{340, 960}, right{740, 960};
    for (const char* n : {"Left", "Right"}) {
        // The boxes are 300 wide and centred 200 to either side of 540, so they cover x from 190
        // to 490 and from 590 to 890. The points left and right are their centres.
        auto* c = MakeImageBox(n, canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {n[0] == 'L' ? -200.f : 200.f, 0}, {300, 300}})
                      ->AddComponent<ClickOnly>();
        c->log = &log;
    }
    Press(left);
    MoveTo(right);
    // Left got the press and Right the release, so neither has both and no click is sent.
    Release(right);
    EXPECT_TRUE(log.empty());

    // The boxes cover y from 810 to 1110, so this press has no target, and a release over Left
    // cannot make up for it.
    Press({540, 100});  // on nothing
    Release(left);
    EXPECT_TRUE(log.empty());

    Press(left);
    // The pointer ends at (400, 990), still inside Left. Movement alone does not cancel a click
    // when no object there handles drags.
    MoveTo(left + Vec2{60, 30});
    Release(left + Vec2{60, 30});
    EXPECT_EQ(log, std::vector<std::string>{"Left.click"});
}

TEST_F(EventRouting, DragsBeginPastTheThresholdAndCancelThePressOfAButtonInside) {
    // The ratio is 1080 / 450 = 2.4, so pixel distances and the deltas checked below differ by
    // that factor.
    UIScreen::SetSize({450, 800});  // 2.4 canvas units a pixel
    GameObject* area = FullScreenImage("Area", canvas);
    Recorder* scroller = AddRecorder(area);
    // Row takes the press, while the drag goes to Area, the nearest parent that handles drags.
    // That is why no Area.down appears in the log.
    MakeButton("Row", area);
    const Vec2 start{225, 400};

    Press(start);
    MoveTo(start + Vec2{0, -5});  // under the threshold: no drag yet
    EXPECT_TRUE(log.empty());
    // Fifteen pixels from the start is past the threshold. This one move sends both begin and
    // drag, each with the 10 pixels since the last move, not the 15 since the press.
    MoveTo(start + Vec2{0, -15});
    MoveTo(start + Vec2{0, -15});  // no movement, no drag event
    MoveTo(start + Vec2{4, -25});
    Release(start + Vec2{4, -25});

    // The release is still over Row, yet there is no Row.click: once another object starts
    // dragging, the pressed button loses its click.
    EXPECT_EQ(log, (std::vector<std::string>{"Area.begin", "Area.drag", "Area.drag", "Area.end"}));
    // Deltas are in canvas units with y up: moving 10 pixels up the screen is +24.
    ASSERT_EQ(scroller->deltas.size(), 3u);
    EXPECT_NEAR(scroller->deltas[0].y, 24, 1e-3f);
    EXPECT_NEAR(scroller->deltas[1].y, 24, 1e-3f);
    // The last move goes 4 pixels to the right, and 4 x 2.4 = 9.6.
    EXPECT_NEAR(scroller->deltas[2].x, 9.6f, 1e-3f);
    EXPECT_NEAR(scroller->deltas[2].y, 24, 1e-3f);
}

TEST_F(EventRouting, PressAndReleaseReachTheDragHandlerWhenItIsAlsoTheClickTarget) {
    // The box covers y from 560 to 1360, so the release 50 pixels below the centre is still on it.
    Recorder* r = AddRecorder(MakeImageBox("Panel", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {800, 800}}));
    Press(centre);
    MoveTo(centre + Vec2{0, 50});
    Release(centre + Vec2{0, 50});
    // One object is both the press target and the drag target, so the drag does not cancel the
    // press. Up and click come before the end of the drag.
    EXPECT_EQ(log, (std::vector<std::string>{"Panel.down", "Panel.begin", "Panel.drag", "Panel.up", "Panel.click", "Panel.end"}));
    // The pointer moves down the screen while y points up in canvas units, hence the minus sign.
    EXPECT_NEAR(r->deltas[0].y, -50, 1e-3f);
}

TEST_F(EventRouting, PressesOutsideAMaskDoNotReachWhatItClips) {
    // In screen pixels the viewport covers y from 760 to 1160. The row hangs from the centre and
    // runs from 960 to 1760, so everything below 1160 is clipped.
    GameObject* viewport = MakeBox("Viewport", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {400, 400}});
    viewport->AddComponent<RectMask2D>();
    // A tall row: its lower half hangs out of the viewport.
    MakeButton("Row", viewport, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 1}, {0, 0}, {400, 800}});
    // This button is a child of the canvas and not of the viewport, so the mask does not apply to
    // it. It covers y from 1260 to 1460.
    MakeButton("Under", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -400}, {400, 200}});
    Tap(centre + Vec2{0, 100});
    // This lands at y = 1360, inside the row's own rect but outside the mask, so Under gets the
    // click.
    Tap(centre + Vec2{0, 400});  // below the viewport, over the row's clipped part
    EXPECT_EQ(log, (std::vector<std::string>{"Row.click", "Under.click"}));
}

TEST_F(EventRouting, AWidgetDestroyedDuringItsPressIsForgotten) {
    Button* b = MakeButton("Gone", canvas);
    Press(centre);
    Destroy(b->gameObject());
    // A frame passes before the release, so it arrives when the pressed widget is already gone and
    // must not be sent to it.
    Step();
    Release(centre);
    EXPECT_TRUE(log.empty());
    // A fresh tap finds nothing at that spot, and nothing kept from the interrupted press may turn
    // it into a click.
    Tap(centre);
    EXPECT_TRUE(log.empty());
}
