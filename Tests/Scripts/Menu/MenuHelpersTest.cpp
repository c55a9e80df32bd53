// The toast's timing and take-over, the back button's punch before it closes, and the focus
// moving on between input fields.
#include <gtest/gtest.h>

#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/Text.h"
#include "Scripts/UI/AutoTabInput.h"
#include "Scripts/UI/ToastManager.h"
#include "Scripts/UI/UIBackHandler.h"
#include "Tests/Scripts/Menu/MenuFixture.h"

namespace zuv::test {
namespace {

// Tests three menu helpers on the fixture's canvas, each with its own small setup that ends in one
// step so that the components have started. Time is counted in whole frames, which lets the tests
// look at the frame just before and just after an effect ends. Toasts and back-button punches run
// on scaled time, so setting the time scale to zero freezes them, and the fixture's destructor
// restores it. The focus tests need no waiting, since focus moves within the text change itself.
class ToastTest : public MenuFixture {
protected:
    ToastTest() {
        // As in a scene: the fields are in place when the toast wakes.
        {
            SceneBuild build(w.world);
            panel = table::Box("Toast", canvas, {{0.5f, 0}, {0, 300}, {900, 150}});
            group = panel->AddComponent<CanvasGroup>();
            label = table::Label("Message", panel, {{0.5f, 0.5f}, {}, {860, 130}}, "", 40);
            toast = canvas->AddComponent<ToastManager>();
            toast->toastPanel = panel;
            toast->toastText = label;
        }
        w.Step();
    }
    bool Shown() const { return panel->activeSelf(); }

    GameObject* panel = nullptr;
    CanvasGroup* group = nullptr;
    Text* label = nullptr;
    ToastManager* toast = nullptr;
};

TEST_F(ToastTest, HiddenAtCreationAndTakesThePanelsCanvasGroup) {
    EXPECT_FALSE(Shown());
    EXPECT_EQ(toast->canvasGroup.Get(), group);
    EXPECT_EQ(ToastManager::Instance.Get(), toast);
}

TEST_F(ToastTest, FadesInHoldsAndFadesOutOverTwoPointOneSeconds) {
    // Added after the toast's panel, so the panel is no longer the last child and ShowToast has to
    // move it there to be drawn on top.
    table::Box("LaterSibling", canvas, {});
    toast->ShowToast("Not enough gems!");
    EXPECT_TRUE(Shown());
    EXPECT_EQ(label->text, "Not enough gems!");
    EXPECT_EQ(panel->GetSiblingIndex(), static_cast<int>(canvas->childCount()) - 1);
    // The panel is already active but still transparent; the fade begins with the next frames.
    EXPECT_FLOAT_EQ(group->alpha, 0);

    // Half of the 0.3 s fade-in. The range is wide so that the check does not depend on the easing
    // curve.
    StepFrames(Frames(0.15));
    EXPECT_GT(group->alpha, 0.2f);
    EXPECT_LT(group->alpha, 1.0f);
    StepFrames(Frames(0.15));
    EXPECT_FLOAT_EQ(group->alpha, 1);
    StepFrames(Frames(1.4));
    EXPECT_FLOAT_EQ(group->alpha, 1) << "held";
    // The steps add up to 0.15 + 0.15 + 1.4 + 0.4 = 2.1 s; the last frame is held back to show
    // that the panel hides on it and not earlier.
    StepFrames(Frames(0.4) - 1);
    EXPECT_TRUE(Shown()) << "one frame before the end";
    EXPECT_LT(group->alpha, 0.1f);
    w.Step();
    EXPECT_FALSE(Shown());
    EXPECT_FLOAT_EQ(group->alpha, 0);
}

TEST_F(ToastTest, FrozenWhileTheTimeScaleIsZero) {
    toast->ShowToast("Press Back again to exit");
    // Stops partway through the fade-in, where any further progress would change the alpha.
    StepFrames(Frames(0.1));
    const float alpha = group->alpha;
    Time::SetTimeScale(0);
    StepFrames(Frames(5.0));
    EXPECT_TRUE(Shown());
    EXPECT_FLOAT_EQ(group->alpha, alpha);
    Time::SetTimeScale(1);
    // With the 0.1 s played before the freeze this makes 2.1 s, so the five frozen seconds counted
    // for nothing.
    StepFrames(Frames(2.0));
    EXPECT_FALSE(Shown());
}

TEST_F(ToastTest, ASecondToastTakesThePanelOverAndRestartsTheTiming) {
    toast->ShowToast("first");
    StepFrames(Frames(1.5));
    toast->ShowToast("second");
    EXPECT_EQ(label->text, "second");
    // 2.5 s after the first toast, past its end at 2.1 s, but only 1.0 s into the second.
    StepFrames(Frames(1.0));
    EXPECT_TRUE(Shown()) << "the first toast's end must not hide the second";
    // Brings the second toast to its own 2.1 s.
    StepFrames(Frames(1.1));
    EXPECT_FALSE(Shown());
}

TEST_F(ToastTest, WithoutAPanelNothingHappensAndNothingIsLogged) {
    auto* bare = GameObject::Create("Bare")->AddComponent<ToastManager>();
    EXPECT_EQ(ToastManager::Instance.Get(), bare) << "the last toast created is the scene's";
    // Cleared after the component is created, so that only lines from ShowToast and the following
    // frames count.
    w.log.Clear();
    bare->ShowToast("nobody sees this");
    StepFrames(Frames(3.0));
    EXPECT_TRUE(w.log.Lines().empty());
    // This looks at the first toast's panel: the new instance must not reach over to it.
    EXPECT_FALSE(Shown());
}

class BackButtonTest : public MenuFixture {
protected:
    BackButtonTest() {
        panel = table::Box("Panel", canvas, {{0.5f, 0.5f}, {}, {800, 800}});
        // The button sits inside the panel it closes, so closing at once would hide its punch.
        button = MakeButton("Back", {0, 0}, panel);
        handler = button->gameObject()->AddComponent<UIBackHandler>();
        handler->panelToClose = panel;
        w.Step();
    }
    GameObject* panel = nullptr;
    Button* button = nullptr;
    UIBackHandler* handler = nullptr;
};

TEST_F(BackButtonTest, ClosesThePanelWhenThePunchCompletes) {
    EXPECT_EQ(handler->myButton.Get(), button);
    ASSERT_TRUE(w.Click("Canvas/Panel/Back"));
    // One frame short of the 0.2 s punch: the panel is still open and the scale is still off 1.
    // The next step ends both.
    StepFrames(Frames(0.2) - 1);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_NE(button->transform().localScale.x, 1.0f) << "the button punches";
    w.Step();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FLOAT_EQ(button->transform().localScale.x, 1.0f);
}

TEST_F(BackButtonTest, APressAtTimeScaleZeroClosesOnlyOnceTimeRunsAgain) {
    Time::SetTimeScale(0);
    ASSERT_TRUE(w.Click("Canvas/Panel/Back"));
    StepFrames(Frames(2.0));
    EXPECT_TRUE(panel->activeSelf());
    Time::SetTimeScale(1);
    // The whole punch still has to play once time runs, plus one spare frame.
    StepFrames(Frames(0.2) + 1);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(BackButtonTest, EachPressClosesThePanelWhenItsOwnPunchEnds) {
    ASSERT_TRUE(w.Click("Canvas/Panel/Back"));
    // The second press comes about halfway through the first punch, so the two overlap and end
    // about 0.1 s apart.
    StepFrames(Frames(0.1) - 1);
    ASSERT_TRUE(w.Click("Canvas/Panel/Back"));
    StepFrames(Frames(0.1));
    EXPECT_FALSE(panel->activeSelf()) << "the first punch has ended";
    // Reopened by hand, so that the second punch's own close can be seen.
    panel->SetActive(true);
    StepFrames(Frames(0.1) + 1);
    EXPECT_FALSE(panel->activeSelf()) << "the second punch closes it again";
}

TEST_F(BackButtonTest, WithoutAPanelTheClickOnlyPunches) {
    handler->panelToClose = nullptr;
    ASSERT_TRUE(w.Click("Canvas/Panel/Back"));
    // Well past the 0.2 s punch, so a close would have happened by now.
    StepFrames(Frames(0.5));
    EXPECT_TRUE(panel->activeSelf());
}

class FocusTest : public MenuFixture {
protected:
    FocusTest() {
        for (int i = 0; i < 3; ++i) {
            // Fields 200 wide at x = -300, 0 and 300 do not overlap, so a click lands on the
            // intended one.
            Image* face = table::Panel("Field" + std::to_string(i), canvas, {{0.5f, 0.5f}, {-300.0f + 300 * i, 0}, {200, 200}},
                                       "ui/input_field");
            Text* text = table::Label("Text", face->gameObject(), {{0.5f, 0.5f}, {}, {180, 180}}, "", 60);
            fields[i] = face->gameObject()->AddComponent<InputField>();
            fields[i]->textComponent = text;
            fields[i]->characterLimit = 1;
        }
        // Only the first two fields get the helper; the last has nothing to pass the focus on to.
        for (int i = 0; i < 2; ++i) fields[i]->gameObject()->AddComponent<AutoTabInput>()->nextField = fields[i + 1];
        w.Step();
    }
    InputField* fields[3] = {};
};

TEST_F(FocusTest, TypingADigitMovesTheFocusAlongTheFields) {
    ASSERT_TRUE(w.Click("Canvas/Field0"));
    ASSERT_TRUE(fields[0]->isFocused());
    w.Type("4");
    EXPECT_EQ(fields[0]->text(), "4");
    EXPECT_TRUE(fields[1]->isFocused());
    EXPECT_FALSE(fields[0]->isFocused());
    // Typing goes to whichever field has the focus, so this digit lands in the second field
    // without another click.
    w.Type("7");
    EXPECT_TRUE(fields[2]->isFocused());
    w.Type("1");
    EXPECT_TRUE(fields[2]->isFocused()) << "the last field has no next one";
}

TEST_F(FocusTest, AnyNonEmptyChangeMovesTheFocusButClearingDoesNot) {
    struct Case {
        const char* before;
        const char* after;
        bool moves;
    };
    // Replacing "5" with "6" keeps the length the same and still moves the focus, so what counts
    // is that the new text is not empty.
    for (const Case& c : {Case{"", "5", true}, Case{"5", "6", true}, Case{"5", "", false}}) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
        // Set without notifying, since an ordinary change to "5" would already move the focus.
        // Select then takes the focus back from the field that the previous case moved it to.
        fields[0]->SetTextWithoutNotify(c.before);
        fields[0]->Select();
        ASSERT_TRUE(fields[0]->isFocused());
        fields[0]->SetText(c.after);
        EXPECT_EQ(fields[1]->isFocused(), c.moves);
        EXPECT_EQ(fields[0]->isFocused(), !c.moves);
    }
}

}  // namespace
}  // namespace zuv::test
