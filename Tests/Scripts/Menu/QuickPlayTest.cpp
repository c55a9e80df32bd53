// Quick play's count between its bounds, the reset at every opening, the count's punch, the
// closing tween, and Play storing the wager and setting up the tally before the table loads.
#include <gtest/gtest.h>

#include "Engine/Core/SceneManager.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Text.h"
#include "Scenes/Prefabs/QuickPlayPanel.h"
#include "Scripts/Core/ScoreManager.h"
#include "Scripts/UI/QuickPlayController.h"
#include "Tests/Scripts/Menu/MenuFixture.h"

namespace zuv::test {
namespace {

constexpr const char* kPanel = "Canvas/QuickPlayPanel";

// The constructor opens the panel and waits out its tween, so each test starts with the panel at
// full scale and a count of 2. Press goes through real clicks on the board, while some tests call
// the panel's handlers directly to get past a button that is off.
class QuickPlayTest : public MenuFixture {
protected:
    QuickPlayTest() {
        panel = BuildQuickPlayPanel(canvas);
        Open();
    }
    void Open() {
        panel->OpenPanel();
        // Half a second outlasts the opening tween; clicks and scale checks made earlier would
        // meet a panel still growing.
        StepFrames(Frames(0.5));
    }
    // A failed assertion here leaves this helper, not the calling test. It asks that the click
    // finds its target, not that the button reacts: a press on a button that is off still passes.
    void Press(const char* button, int times = 1) {
        for (int i = 0; i < times; ++i) ASSERT_TRUE(w.Click(std::string(kPanel) + "/Board/" + button));
    }
    std::string Count() { return w.Text(std::string(kPanel) + "/Board/Count"); }
    bool MinusOn() { return panel->minusBtn->interactable; }
    bool PlusOn() { return panel->plusBtn->interactable; }

    QuickPlayController* panel = nullptr;
};

TEST_F(QuickPlayTest, OpensAtTwoWithBothCountButtonsOn) {
    EXPECT_TRUE(w.Active(kPanel));
    EXPECT_FLOAT_EQ(panel->transform().localScale.x, 1);
    EXPECT_EQ(Count(), "2");
    EXPECT_TRUE(MinusOn());
    EXPECT_TRUE(PlusOn());
}

TEST_F(QuickPlayTest, TheCountStopsAtItsBounds) {
    struct Case {
        const char* button;
        int presses;
        const char* count;
        bool minusOn, plusOn;
    };
    // Each case counts from 2. One minus gives 1 and further ones change nothing; eight pluses
    // give 10 and twelve still give 10; three give 5, where both buttons stay on.
    for (const Case& c : {Case{"MinusButton", 1, "1", false, true}, Case{"MinusButton", 3, "1", false, true},
                          Case{"PlusButton", 8, "10", true, false}, Case{"PlusButton", 12, "10", true, false},
                          Case{"PlusButton", 3, "5", true, true}}) {
        SCOPED_TRACE(std::string(c.button) + " x" + std::to_string(c.presses));
        // Opening the panel again, although it is already open, sets the count back to 2, so no
        // case inherits the previous one's count.
        Open();
        // A button that is off takes no click, so the presses beyond the bound go to the handler.
        for (int i = 0; i < c.presses; ++i) {
            if (std::string(c.button) == "MinusButton")
                panel->OnMinusClicked();
            else
                panel->OnPlusClicked();
        }
        EXPECT_EQ(Count(), c.count);
        EXPECT_EQ(MinusOn(), c.minusOn);
        EXPECT_EQ(PlusOn(), c.plusOn);
    }
}

TEST_F(QuickPlayTest, ThroughTheButtonsAnOffButtonTakesNoPress) {
    Press("MinusButton");
    EXPECT_EQ(Count(), "1");
    Press("MinusButton", 2);
    EXPECT_EQ(Count(), "1");
    // Nine presses lead from 1 to exactly 10, so the single press after them meets the upper
    // bound.
    Press("PlusButton", 9);
    EXPECT_EQ(Count(), "10");
    Press("PlusButton");
    EXPECT_EQ(Count(), "10");
}

TEST_F(QuickPlayTest, ClosingScalesOutThenHidesAndReopeningStartsAtTwo) {
    Press("PlusButton", 5);
    EXPECT_EQ(Count(), "7");
    Press("CloseButton");
    // Still active right after the click, because the panel is hidden at the end of the closing
    // tween, not at its start.
    EXPECT_TRUE(w.Active(kPanel));
    StepFrames(Frames(0.3));
    EXPECT_FALSE(w.Active(kPanel));
    Open();
    EXPECT_EQ(Count(), "2");
    EXPECT_FLOAT_EQ(panel->transform().localScale.x, 1);
}

TEST_F(QuickPlayTest, ReopeningWhileClosingKeepsThePanelOpen) {
    Press("CloseButton");
    // Stops partway through the closing tween. If reopening left that tween's end in place, it
    // would hide the panel during the waits that follow.
    StepFrames(Frames(0.1));
    Open();
    StepFrames(Frames(0.5));
    EXPECT_TRUE(w.Active(kPanel));
    EXPECT_FLOAT_EQ(panel->transform().localScale.x, 1);
}

// Presses come three frames apart, 0.05 s, well before a punch has settled. Punches added on top
// of each other would push the scale past 1.2. Six presses take the count from 2 to 8, below the
// bound of 10, so each one changes the number.
TEST_F(QuickPlayTest, RapidPressesRestartTheCountsPunchFromScaleOne) {
    Transform& count = panel->tokenCountText->transform();
    float largest = 0;
    for (int i = 0; i < 6; ++i) {
        panel->OnPlusClicked();
        for (int f = 0; f < 3; ++f) {
            w.Step();
            largest = std::max(largest, count.localScale.x);
        }
    }
    EXPECT_LE(largest, 1.2f + 1e-4f) << "never beyond one punch";
    StepFrames(Frames(0.3));
    EXPECT_FLOAT_EQ(count.localScale.x, 1);
}

TEST_F(QuickPlayTest, PlayStoresTheWagerSetsUpTheTallyAndLoadsTheTable) {
    auto* tally = GameObject::Create("ScoreManager")->AddComponent<ScoreManager>();
    bool loaded = false;
    SceneRegistry::Register("QuickPlayTestTable", [&loaded] {
        loaded = true;
        GameObject::Create("Table");
    });
    panel->gameSceneName = "QuickPlayTestTable";
    // Five presses from 2 give the 7 that the stored wager and both teams' tokens must show.
    Press("PlusButton", 5);
    Press("PlayButton");
    // The wager and tally are read before the explicit step, so they have to be set within the
    // click itself and not by the loaded table.
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentWager"), 7);
    EXPECT_EQ(tally->team1Tokens, 7);
    EXPECT_EQ(tally->team2Tokens, 7);
    EXPECT_EQ(tally->startingTokenCount, 7);
    w.Step();
    EXPECT_TRUE(loaded) << "without a scene loader the table loads at once";
}

TEST_F(QuickPlayTest, PlayWithoutATallyStillStoresTheWagerAndLoads) {
    // A precondition: a tally left from an earlier test would make this the same case as the one
    // above.
    ASSERT_EQ(ScoreManager::Instance.Get(), nullptr);
    SceneRegistry::Register("QuickPlayTestTable2", [] { GameObject::Create("Table"); });
    panel->gameSceneName = "QuickPlayTestTable2";
    Press("PlayButton");
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentWager"), 2);
    w.Step();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "QuickPlayTestTable2");
}

}  // namespace
}  // namespace zuv::test
