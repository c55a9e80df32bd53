// The human's trump panel and the reveal, driven by taps on the real table scene.
#include "Engine/Gfx/LottiePlayer.h"
#include "Engine/Gfx/Sprite.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Scripts/UI/TrumpAnimationController.h"
#include "Scripts/UI/TrumpSelectionUI.h"
#include "Tests/Scenes/TableSceneFixture.h"

namespace zuv::test {
namespace {

// Follows the human's trump choice from the first four cards through the panel and the reveal to
// the second deal. OpenPanel() brings the table to the point where the panel shows, and the tests
// then tap buttons found by paths under the panel's board. What the panel shows is compared with
// HumanHand(), where preview i belongs to card i in fan order. Confirming a suit sets the trump in
// the DeckManager, hides the panel and shows the reveal; the second batch starts once the reveal
// has hidden itself.
std::string Board(const std::string& child) { return std::string(kTrumpPanel) + "/Board/" + child; }
// Buttons are numbered by the enum value of their suit, so the order of Suit and the names in the
// scene must stay in step.
std::string SuitButton(Suit s) { return Board("SuitButton" + std::to_string(static_cast<int>(s))); }

class TrumpChoiceTest : public TableSceneTest {
protected:
    void OpenPanel() {
        // Stored before the scene loads, so that seat 0 chooses; with a bot's seat the panel stays
        // hidden.
        PlayerPrefs::SetInt("TrumpSelectorIndex", 0);
        Open();
        DealFirstBatch();
        ASSERT_TRUE(w.Active(kTrumpPanel));
        panel = w.Get<TrumpSelectionUI>(kTrumpPanel);
    }
    std::string ButtonPicture(Suit s) {
        const Sprite* sprite = w.Get<Image>(SuitButton(s))->sprite;
        // A missing sprite becomes an empty name, so a comparison fails with a message instead of
        // dereferencing null.
        return sprite ? sprite->name : "";
    }
    bool Highlighted(int i) { return w.Active(Board("Highlight" + std::to_string(i))); }

    TrumpSelectionUI* panel = nullptr;
};

TEST_F(TrumpChoiceTest, PlayDoesNothingBeforeASuitIsPicked) {
    OpenPanel();
    EXPECT_FALSE(w.Get<Button>(Board("PlayButton"))->interactable);
    w.Click(Board("PlayButton"));
    // Gives a delayed confirmation time to happen before the panel and the log are checked.
    w.RunFor(0.5);
    EXPECT_TRUE(w.Active(kTrumpPanel));
    EXPECT_FALSE(w.log.Contains("Trump Finalized"));
    panel->OnPlayClicked();  // even when called directly, no selection confirms nothing
    EXPECT_TRUE(w.Active(kTrumpPanel));
}

TEST_F(TrumpChoiceTest, PreviewsShowTheFirstFourCardsInFanOrder) {
    OpenPanel();
    const std::vector<CardObject*> hand = HumanHand();
    ASSERT_EQ(hand.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        auto* preview = w.Get<Image>(Board("Preview" + std::to_string(i)));
        EXPECT_TRUE(preview->enabled());
        // Compares pointers, so the preview must use the card's own sprite and not one that merely
        // looks the same.
        EXPECT_EQ(preview->sprite, hand[i]->myData->cardImage) << i;
        EXPECT_FLOAT_EQ(preview->color.a, 1.0f);
        // loadedCardSuits runs parallel to the previews: entry i is the suit of preview i.
        EXPECT_EQ(panel->loadedCardSuits[i], hand[i]->myData->suit);
        EXPECT_FALSE(Highlighted(i));
    }
}

TEST_F(TrumpChoiceTest, PickingASuitMovesTheSelectedPictureAndTheHighlights) {
    OpenPanel();
    const std::vector<CardObject*> hand = HumanHand();
    // The second pick shows that the first suit loses its selected picture and its highlights.
    for (Suit pick : {Suit::Hearts, Suit::Spades}) {
        w.Click(SuitButton(pick));
        EXPECT_EQ(panel->currentSelection, pick);
        EXPECT_TRUE(w.Get<Button>(Board("PlayButton"))->interactable);
        for (Suit s : kAllSuits)
            EXPECT_EQ(ButtonPicture(s), std::string("suit_button_") + SuitName(s) + (s == pick ? "_selected" : ""));
        // Each preview of the picked suit lights up, not just one. With Hearts, Clubs, Hearts,
        // Spades in hand, picking Hearts lights 0 and 2, and picking Spades then lights only 3.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Highlighted(i), hand[i]->myData->suit == pick) << SuitName(pick) << i;
    }
}

TEST_F(TrumpChoiceTest, PlayConfirmsThePickEvenWithNoCardOfThatSuit) {
    OpenPanel();
    // A suit absent from the four previews (or the last one, if all four suits show).
    Suit absent = Suit::Hearts;
    // The hand is not fixed, so the suit is searched for. The loop does not stop at a match, so
    // the last missing suit wins; if none is missing, the initial Hearts stays.
    for (Suit s : kAllSuits)
        if (std::find(panel->loadedCardSuits.begin(), panel->loadedCardSuits.end(), s) == panel->loadedCardSuits.end())
            absent = s;
    w.Click(SuitButton(absent));
    w.Click(Board("PlayButton"));
    // No frame runs between the tap and these checks, so the panel, the log, the trump suit and
    // the reveal must all change within the tap.
    EXPECT_FALSE(w.Active(kTrumpPanel));
    EXPECT_TRUE(w.log.ContainsExact(std::string("Trump Finalized: ") + SuitName(absent)));
    EXPECT_EQ(DeckManager::Instance->currentTrumpSuit, absent);
    EXPECT_TRUE(w.Active(kReveal));
}

TEST_F(TrumpChoiceTest, EachShowingStartsWithoutASelection) {
    OpenPanel();
    w.Click(SuitButton(Suit::Diamonds));
    // Hiding and showing the same object starts a new showing without reloading the scene, so
    // panel stays valid and only its selection is reset.
    w.Find(kTrumpPanel)->SetActive(false);
    w.Find(kTrumpPanel)->SetActive(true);
    EXPECT_FALSE(panel->currentSelection.has_value());
    EXPECT_FALSE(w.Get<Button>(Board("PlayButton"))->interactable);
    EXPECT_EQ(ButtonPicture(Suit::Diamonds), "suit_button_Diamonds");
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Highlighted(i));
}

/// Frames from the confirmation until the reveal has hidden itself and the second batch began.
TEST_F(TrumpChoiceTest, TheRevealPlaysOneFramePlusTwoAndAHalfSecondsBeforeTheSecondDeal) {
    struct Case {
        const char* label;
        bool withAsset;
    };
    for (const Case& c : {Case{"with its animation", true}, Case{"without an animation", false}}) {
        OpenPanel();
        auto* reveal = w.Get<TrumpAnimationController>(kReveal);
        // Cleared before Play is tapped, because the animation is already loaded when the reveal
        // appears.
        if (!c.withAsset) reveal->suitLottieFiles.clear();
        w.Click(SuitButton(Suit::Clubs));
        w.Click(Board("PlayButton"));  // confirmed in this frame
        ASSERT_TRUE(w.Active(kReveal)) << c.label;
        const size_t cardsBefore = w.world.FindObjectsOfType<CardObject>().size();
        auto* player = w.Get<LottiePlayer>(std::string(kReveal) + "/Animation");
        EXPECT_EQ(player->isLoaded(), c.withAsset) << c.label;
        // The animation is loaded in the frame of the confirmation but starts in the next one,
        // which is the extra frame counted below.
        EXPECT_FALSE(player->isPlaying());

        w.Step();
        EXPECT_EQ(player->isPlaying(), c.withAsset) << c.label;
        // Starts at 1 to count the step just made; the limit of 1000 ends the loop if the reveal
        // never hides.
        int frames = 1;
        while (w.Active(kReveal) && frames < 1000) {
            w.Step();
            ++frames;
        }
        // Both cases expect 151 frames, so the reveal's length must not depend on having an
        // animation.
        EXPECT_EQ(frames, 1 + 150) << c.label;  // 2.5 s at 60 frames a second
        EXPECT_FALSE(player->isPlaying());
        // Exactly one more card means that the second deal begins in the same frame in which the
        // reveal hides.
        EXPECT_EQ(w.world.FindObjectsOfType<CardObject>().size(), cardsBefore + 1) << c.label;
    }
}

TEST_F(TrumpChoiceTest, ABotsChoiceIsRevealedToo) {
    PlayerPrefs::SetInt("TrumpSelectorIndex", 2);
    Open();
    DealFirstBatch();
    EXPECT_FALSE(w.Active(kTrumpPanel));
    ASSERT_TRUE(w.RunUntil([&] { return w.Active(kReveal); }, 2.0));
    // The limit of 3 s leaves some room above the reveal's 2.5 s.
    EXPECT_TRUE(w.RunUntil([&] { return !w.Active(kReveal); }, 3.0));
    // The count goes from 4 to 8 cards per player once the second batch is complete.
    EXPECT_TRUE(w.RunUntil([] { return DeckManager::Instance->cardsDealtPerPlayer == 8; }, 3.0));
}

}  // namespace
}  // namespace zuv::test
