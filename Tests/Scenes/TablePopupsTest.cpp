// The last-trick popup by seat, the round result popup and the match result panel.
#include "Engine/Gfx/Sprite.h"
#include "Scenes/Prefabs/TableWidgets.h"
#include "Scripts/UI/GameResultPanel.h"
#include "Scripts/UI/RoundResultPopup.h"
#include "Tests/Scenes/TableSceneFixture.h"

namespace zuv::test {
namespace {

// Checks the three popups that appear over the table: the last trick, the round result and the
// match result. No cards are played: the tests put a trick record, a trump suit or token counts
// straight into the managers and then open the popup through the UIManager, the popup itself or a
// button. The last-trick title is checked by its localization key, the other two popups by the
// text they show. Tests that loop over cases reload the scene in each pass and look their objects
// up again.
constexpr const char* kLast = "Canvas/LastRoundPopup";
constexpr const char* kRound = "Canvas/RoundResultPopup";
constexpr const char* kResult = "Canvas/GameResultPanel";

// Slots are numbered by seat, so seat 2 gives Canvas/LastRoundPopup/Board/Slot2.
std::string LastSlot(int seat) { return std::string(kLast) + "/Board/Slot" + std::to_string(seat); }

class TablePopupsTest : public TableSceneTest {
protected:
    /// A finished trick of the four named faces, won by `winner`; a null face leaves that seat empty.
    void RecordTrick(int winner, std::array<const char*, 4> faces) {
        TrickRecord record;
        record.winnerIndex = winner;
        // Each card is a Seven of Clubs whatever its face; only the picture differs, which is
        // enough because the tests compare sprite names.
        for (int seat = 0; seat < 4; ++seat)
            if (faces[seat]) record.playedCards[seat] = std::make_shared<CardData>(Suit::Clubs, Rank::Seven, table::Art(std::string("default_card/") + faces[seat]));
        // Replaces the whole record, so nothing of an earlier trick remains. It needs a live
        // GameManager, so call it after Open().
        GameManager::Instance->lastTrickRecord = record;
    }
    void OpenLastTrick() {
        // Enabled by hand, because these tests record a trick directly instead of playing one.
        ui()->SetLastRoundButtonInteractable(true);
        w.Click("Canvas/TopBar/LastTrickButton");
    }
};

TEST_F(TablePopupsTest, TheLastTrickShowsEachSeatsCardInItsOwnSlotAndWhoWon) {
    struct Case {
        int winner;
        const char* title;
    };
    const std::array<const char*, 4> faces{"Hearts_Ace", "Hearts_Seven", "Spades_Nine", "Hearts_King"};
    // Seats 0 and 2 play together against seats 1 and 3, so a trick won by the human's partner in
    // seat 2 also counts as won.
    for (const Case& c : {Case{0, "lr_won"}, Case{2, "lr_won"}, Case{1, "lr_lost"}, Case{3, "lr_lost"}}) {
        Open();
        // Set after Open() on the loaded scene's DeckManager; the trump picture checked at the end
        // of the pass follows it.
        DeckManager::Instance->currentTrumpSuit = Suit::Spades;
        RecordTrick(c.winner, faces);
        OpenLastTrick();
        ASSERT_TRUE(w.Active(kLast));
        EXPECT_EQ(Key(std::string(kLast) + "/Board/Title"), c.title) << c.winner;
        for (int seat = 0; seat < 4; ++seat) {
            auto* slot = w.Get<Image>(LastSlot(seat));
            EXPECT_TRUE(slot->enabled());
            // Has to stop the test on failure, because the next line dereferences the sprite.
            ASSERT_NE(slot->sprite, nullptr);
            EXPECT_EQ(slot->sprite->name, faces[seat]);
        }
        EXPECT_EQ(w.Get<Image>(std::string(kLast) + "/Board/TrumpImage")->sprite->name, "suit_Spades");
    }
}

TEST_F(TablePopupsTest, WithoutATrickTheLastTrickSaysSoAndShowsNoCards) {
    Open();
    OpenLastTrick();
    EXPECT_EQ(Key(std::string(kLast) + "/Board/Title"), "lr_none");
    // An empty slot keeps its object and only has its Image disabled, so the lookup still finds
    // it.
    for (int seat = 0; seat < 4; ++seat) EXPECT_FALSE(w.Get<Image>(LastSlot(seat))->enabled());
}

TEST_F(TablePopupsTest, TheLastTrickIsReadWhenShownNotWhileOpen) {
    Open();
    // Seat 1 has no card here, and the win by seat 3 gives the title lr_lost.
    RecordTrick(3, {"Hearts_Ace", nullptr, "Spades_Nine", "Hearts_King"});
    OpenLastTrick();
    EXPECT_FALSE(w.Get<Image>(LastSlot(1))->enabled());
    // Seat 0 wins this one, so the title would turn to lr_won if the open popup followed the
    // record.
    RecordTrick(0, {"Clubs_Ten", "Clubs_Jack", "Clubs_Queen", "Clubs_King"});
    w.Step();
    EXPECT_EQ(Key(std::string(kLast) + "/Board/Title"), "lr_lost");
    ui()->OnLastTrickClicked();  // the button's action toggles it closed
    EXPECT_FALSE(w.Active(kLast));
    OpenLastTrick();
    EXPECT_EQ(Key(std::string(kLast) + "/Board/Title"), "lr_won");
    // Slot 1 was empty at the first showing, so the Jack proves that the cards are read again too,
    // not just the title.
    EXPECT_EQ(w.Get<Image>(LastSlot(1))->sprite->name, "Clubs_Jack");
    w.RunFor(0.5);
    w.Click(std::string(kLast) + "/Board/CloseButton");
    EXPECT_FALSE(w.Active(kLast));
}

TEST_F(TablePopupsTest, OkayHidesTheRoundResultBeforeItsCallbackRuns) {
    Open();
    // Starts as false, so it ends up true only if the callback ran and found the popup already
    // inactive.
    bool hiddenWhenCalled = false;
    int calls = 0;
    ui()->ShowRoundResult("KapothiWon", "KapothiWonMsg", [&] {
        ++calls;
        hiddenWhenCalled = !w.Active(kRound);
    });
    ASSERT_TRUE(w.Active(kRound));
    w.RunFor(0.5);
    // The title and message were passed as keys and appear translated: KapothiWon is shown as
    // "Kapothi !".
    EXPECT_EQ(w.Text(std::string(kRound) + "/Board/Title"), "Kapothi !");
    EXPECT_EQ(w.Text(std::string(kRound) + "/Board/Message"), "Hooray! We won all 8 tricks. Give us 3 cards from them !");
    w.Click(std::string(kRound) + "/Board/OkayButton");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(hiddenWhenCalled);
}

TEST_F(TablePopupsTest, ARoundResultWithoutACallbackOnlyHidesItself) {
    Open();
    w.Get<RoundResultPopup>(kRound)->Setup("round_Draw", "roundDraw_msg", nullptr);
    w.RunFor(0.5);
    EXPECT_EQ(w.Text(std::string(kRound) + "/Board/Title"), "This round is a Draw!");
    w.Click(std::string(kRound) + "/Board/OkayButton");
    EXPECT_FALSE(w.Active(kRound));
    // Leaves time for a delayed scene change to show itself; the table must still be the active
    // scene afterwards.
    w.RunFor(3.0);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "GameScene");
}

TEST_F(TablePopupsTest, TheMatchResultPopsInWithItsTextsAndPicture) {
    struct Case {
        bool won;
        const char *title, *subtitle, *picture;
    };
    for (const Case& c : {Case{true, "You Won!", "Victory is ours", "medal_gold"},
                          Case{false, "You Lost!", "We're defeated", "medal_bronze"}}) {
        Open();
        ui()->ShowGameResult(c.won, false);
        ASSERT_TRUE(w.Active(kResult));
        // No frame has run since the call, so the panel is still at its starting scale of 0. It
        // must be past half size after 0.25 s and at exactly 1 after 0.5 s.
        EXPECT_FLOAT_EQ(Scale(kResult), 0.0f);
        w.RunFor(0.25);
        EXPECT_GT(Scale(kResult), 0.5f);
        w.RunFor(0.25);
        EXPECT_FLOAT_EQ(Scale(kResult), 1.0f);
        EXPECT_EQ(w.Text(std::string(kResult) + "/Board/Title"), c.title);
        EXPECT_EQ(w.Text(std::string(kResult) + "/Board/Subtitle"), c.subtitle);
        EXPECT_EQ(w.Text(std::string(kResult) + "/Board/PlayAgainButton/Label"), "Play Again");
        EXPECT_EQ(w.Text(std::string(kResult) + "/Board/HomeButton/Label"), "Home");
        EXPECT_EQ(w.Get<Image>(std::string(kResult) + "/Board/ResultImage")->sprite->name, c.picture);
    }
}

TEST_F(TablePopupsTest, TheMatchResultButtonsResetTheTallyAndLeave) {
    struct Case {
        const char* button;
        int team1, team2;
        const char* scene;
        int after;  // team 1's tokens once the button has acted
    };
    // Home resets the tally to ten. Play Again does so only when a side has run out: 3 against 0
    // ends at the main menu with ten, while 3 against 2 reloads the table and keeps the 3.
    for (const Case& c : {Case{"HomeButton", 0, 4, "MainMenu", 10}, Case{"PlayAgainButton", 3, 0, "MainMenu", 10},
                          Case{"PlayAgainButton", 3, 2, "GameScene", 3}}) {
        // The tally outlives the scene, so each pass first undoes the counts left by the one
        // before.
        tally->SetupGame(10);
        Open();
        tally->team1Tokens = c.team1;
        tally->team2Tokens = c.team2;
        // The human's side counts as the winner when team 2 has no tokens left, which is true only
        // for the second case.
        ui()->ShowGameResult(c.team2 == 0, false);
        w.RunFor(0.6);
        Ref<GameManager> before = GameManager::Instance;
        w.Click(std::string(kResult) + "/Board/" + c.button);
        // Checked before another frame runs, so the tally must be settled by the tap itself and
        // not by the scene change.
        EXPECT_EQ(tally->team1Tokens, c.after) << c.button;
        // In the last case GameScene is already active, so the name alone would match at once;
        // waiting for the old GameManager to be gone makes sure the scene was really reloaded.
        ASSERT_TRUE(w.RunUntil([&] { return SceneManager::ActiveSceneName() == c.scene && !before; }, 10)) << c.button;
        w.RunFor(2.0);  // the loading overlay, when there is one, fades out and lets touches pass
    }
}

}  // namespace
}  // namespace zuv::test
