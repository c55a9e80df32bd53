// The terms panel inside the settings copy, driven by injected drags through the event
// system: it opens from the terms button at the top of the text with close locked, its
// bounds come from the laid-out text, and flings glide on until the end unlocks close.
#include "Engine/Core/Input.h"
#include "Scripts/UI/TermsPanelController.h"
#include "Tests/Scenes/SettingsFixture.h"

namespace zuv::test {
namespace {

constexpr const char* kTerms = "Canvas/SettingsPanel/TermsPanel";

class SettingsTermsTest : public SettingsSceneTest {
protected:
    TermsPanelController* OpenTerms() {
        Open();
        w.Click(Path("TermsButton"));
        return w.Get<TermsPanelController>(kTerms);
    }
    /// Drags upwards over the text from its middle, `steps` frames of `pixels` each, and lets go.
    void Fling(int steps, float pixels) {
        Vec2 at = *UI::ScreenCenter(std::string(kTerms) + "/Board/Viewport");
        Input::PointerMove(at);
        Input::PointerDown(at);
        w.Step();
        for (int i = 0; i < steps; ++i) {
            at.y -= pixels;
            Input::PointerMove(at);
            w.Step();
        }
        Input::PointerUp(at);
        w.Step();
    }
    float Y(TermsPanelController* t) { return t->contentRect->anchoredPosition.y; }
};

TEST_F(SettingsTermsTest, FlingsGlideToTheEndAndOnlyTheEndUnlocksClose) {
    TermsPanelController* terms = OpenTerms();
    ASSERT_NE(terms, nullptr);
    EXPECT_TRUE(w.Active(kTerms));
    EXPECT_FALSE(terms->closeButton->interactable);
    EXPECT_FLOAT_EQ(Y(terms), 0);
    w.RunFor(0.2);
    ASSERT_GT(terms->maxY, 500) << "the terms text should be longer than its viewport";
    EXPECT_TRUE(w.log.Contains("Terms Scroll: Content "));
    EXPECT_TRUE(w.log.Contains(" vs Viewport 1060"));
    EXPECT_TRUE(w.Active(std::string(kTerms) + "/Board/ScrollArrow"));

    // A short fling glides 15 last steps on and stops well above the end.
    Fling(4, 10);
    const float released = Y(terms);
    EXPECT_GT(released, 0);
    w.RunFor(0.6);
    EXPECT_NEAR(Y(terms), released + 15 * terms->dragVelocityY, 0.5);
    EXPECT_FALSE(terms->closeButton->interactable);
    w.Click(std::string(kTerms) + "/Board/CloseButton");
    EXPECT_TRUE(w.Active(kTerms));  // locked

    int flings = 0;
    while (Y(terms) < terms->maxY - 20 && flings < 30) {
        EXPECT_FALSE(terms->closeButton->interactable) << "after " << flings << " flings at " << Y(terms);
        Fling(6, 40);
        w.RunFor(0.6);
        ++flings;
    }
    EXPECT_FLOAT_EQ(Y(terms), terms->maxY);  // the last glide stopped exactly at the end
    EXPECT_TRUE(terms->closeButton->interactable);
    w.RunFor(0.3);
    EXPECT_FALSE(w.Active(std::string(kTerms) + "/Board/ScrollArrow"));

    w.Click(std::string(kTerms) + "/Board/CloseButton");
    EXPECT_FALSE(w.Active(kTerms));
    EXPECT_TRUE(w.Active(kSettings));

    // Reopened: at the top again, and locked again.
    w.Click(Path("TermsButton"));
    EXPECT_FLOAT_EQ(Y(terms), 0);
    w.RunFor(0.2);
    EXPECT_FALSE(terms->closeButton->interactable);
    EXPECT_TRUE(w.Active(std::string(kTerms) + "/Board/ScrollArrow"));
}

}  // namespace
}  // namespace zuv::test
