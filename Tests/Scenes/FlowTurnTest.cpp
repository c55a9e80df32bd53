// The human's taps on "GameScene": only the human's playable cards take them, the card
// drawn on top wins where two overlap, the loading overlay stops them; a repeated trump
// confirmation after the deal cannot restart play; the hand closes up after the human's play;
// and the round popup's keys.
#include "Engine/Core/Log.h"
#include "Engine/Core/Physics2D.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Scripts/Core/SceneLoader.h"
#include "Tests/Scenes/FlowFixture.h"

namespace zuv::test {
namespace {

class FlowTurn : public FlowTest {
protected:
    /// Loads the table with the human as trump selector and plays up to the human's first lead.
    void DealToTheHumansLead() {
        // The ASSERT_ macros need a function returning void, so the table is handed to the tests
        // through a member instead of a result.
        PrepareBotMatch(10);
        w.Load("GameScene");
        // The predicate acts as well as asks: it returns false each frame until the panel shows,
        // then taps a suit and the play button, running its own frames meanwhile.
        ASSERT_TRUE(RunUntil([this] { return ChooseTrumpIfAsked(); }, 10));
        ASSERT_TRUE(RunUntil([] { return HumanHand().size() == 8; }, 10));
        RunFor(0.5);
        table = GameManager::Instance.Get();
        ASSERT_EQ(table->currentPlayerIndex, 0);
    }
    // Checks before each frame, so a condition that already holds costs no frame. The limit is in
    // seconds of the unscaled clock, as in RunFor.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        const double until = Time::unscaledTime() + seconds;
        while (Time::unscaledTime() < until) {
            if (done()) return true;
            Step();
        }
        // The last frame may be the one that fulfils the condition after time has run out.
        return done();
    }
    static CardObject* Selected() {
        for (CardObject* c : World::Current().FindObjectsOfType<CardObject>())
            if (c->isSelected) return c;
        return nullptr;
    }
    // Unlike HumanHand, this includes cards that are not playable and sorts nothing, so it can
    // find the human's cards in mid-deal and the bots' cards.
    static std::vector<CardObject*> Seat(int seat) {
        std::vector<CardObject*> out;
        for (CardObject* c : World::Current().FindObjectsOfType<CardObject>())
            if (c->ownerIndex == seat) out.push_back(c);
        return out;
    }

    // Null until DealToTheHumansLead has reached the human's turn.
    GameManager* table = nullptr;
};

TEST_F(FlowTurn, TapsReachOnlyTheHumansPlayableCardsAndTheTopmostWhereTheyOverlap) {
    PrepareBotMatch(10);
    w.Load("GameScene");
    ASSERT_TRUE(RunUntil([] { return Seat(0).size() == 4; }, 5));
    RunFor(0.5);
    TapScreen(ScreenPointOf(Seat(0)[1]));
    EXPECT_EQ(Selected(), nullptr) << "no card is playable during the deal";

    ASSERT_TRUE(RunUntil([this] { return ChooseTrumpIfAsked(); }, 10));
    ASSERT_TRUE(RunUntil([] { return HumanHand().size() == 8; }, 10));
    RunFor(0.5);
    for (int seat = 1; seat <= 3; ++seat) {
        TapScreen(ScreenPointOf(Seat(seat)[3]));
        EXPECT_EQ(Selected(), nullptr) << "a bot's card at seat " << seat;
    }

    const std::vector<CardObject*> hand = HumanHand();
    // HumanHand sorts by drawing order, so cards 3 and 4 are neighbours and 4 is drawn later. The
    // overlap query proves that the midpoint really touches at least two colliders; otherwise the
    // tap would say nothing about which card wins.
    const Vec3 between = (hand[3]->transform().position() + hand[4]->transform().position()) * 0.5f;
    const auto hits = Physics2D::OverlapPointAll({between.x, between.y});
    ASSERT_GE(hits.size(), 2u) << "neighbouring cards of the fan overlap";
    const Vec2 screen = UIScreen::Size();
    const Vec3 p = Camera::main()->WorldToScreenPoint(between, static_cast<int>(screen.x), static_cast<int>(screen.y));
    TapScreen({p.x, p.y});
    EXPECT_EQ(Selected(), hand[4]) << "the later card of the fan lies on top";

    RunFor(0.3);
    // Card 4 stays selected from the tap before, so a tap leaking through the overlay would show
    // as a changed selection. The same tap after hiding must work, which shows that the overlay
    // was what stopped it.
    SceneLoader::Instance->ShowLoadingScreen();
    TapScreen(ScreenPointOf(hand[0]));
    EXPECT_EQ(Selected(), hand[4]) << "the overlay takes the tap";
    SceneLoader::Instance->HideLoadingScreen();
    RunFor(0.6);
    TapScreen(ScreenPointOf(hand[0]));
    EXPECT_EQ(Selected(), hand[0]);
    // Selected returns the first match it finds, so the old card's deselection needs its own
    // check.
    EXPECT_FALSE(hand[4]->isSelected);
}

TEST_F(FlowTurn, ARepeatedTrumpConfirmationAfterTheDealCannotRestartPlay) {
    DealToTheHumansLead();
    ASSERT_TRUE(PlayHumanCardIfAsked());
    ASSERT_EQ(table->currentTrick.size(), 1u);
    // The turn passes from seat 0 to seat 3, and no bot has added a card yet.
    ASSERT_EQ(table->currentPlayerIndex, 3);

    DeckManager::Instance->ConfirmTrumpAndResume(Suit::Diamonds);  // reveal, then a batch from an empty deck
    RunFor(3.0);
    // One line comes from the normal deal and the second from the repeated confirmation, so the
    // repeat did run to the end of its deal.
    EXPECT_EQ(w.log.Count("Full hand dealt."), 2);
    EXPECT_TRUE(w.log.Contains("Play has already started this round"));
    EXPECT_GE(table->currentTrick.size(), 3u) << "the trick on the table stays and the bots play on";
    // Only the three together mark a restart: seven playable cards after one play, the turn at
    // seat 0 and an empty table.
    EXPECT_FALSE(HumanHand().size() == 7 && table->currentPlayerIndex == 0 && table->currentTrick.empty())
        << "the turn was not handed back to the selector";
}

TEST_F(FlowTurn, TheHandClosesOverThePlayedCardsPlace) {
    DealToTheHumansLead();
    const std::vector<CardObject*> dealt = HumanHand();
    ASSERT_EQ(dealt.size(), 8u);
    dealt[3]->OnClicked();
    RunFor(0.3);
    dealt[3]->OnClicked();
    ASSERT_EQ(table->currentTrick.size(), 1u) << "the second tap plays the card";
    RunFor(0.5);

    std::vector<float> xs;
    // The list from before the play is used because HumanHand leaves out unplayable cards and
    // would be empty now.
    for (CardObject* c : dealt) {
        if (c == dealt[3]) continue;
        EXPECT_FALSE(c->isPlayable) << "the hand waits for the next seat";
        xs.push_back(c->transform().position().x);
    }
    ASSERT_EQ(xs.size(), 7u);
    // The first gap is the measure for the other five. A hole left by card 3 would show at j = 2,
    // where xs[3] - xs[2] spans dealt cards 2 and 4.
    for (size_t j = 1; j + 1 < xs.size(); ++j)
        EXPECT_NEAR(xs[j + 1] - xs[j], xs[1] - xs[0], 1e-3) << "the fan is evenly spaced from card " << j;
    const float anchor = DeckManager::PositionOf(DeckManager::Instance->seatPositions[0]).x;
    EXPECT_NEAR((xs.front() + xs.back()) / 2, anchor, 1e-3) << "the fan is centred on the seat";
}

TEST(RoundResultKeys, FollowTheTricksAndWhoChoseTrump) {
    struct Case {
        int t1, t2, selector;
        const char *title, *message;
    };
    // Tricks add up to 8. A draw ignores the selector, and 8-0 or 0-8 has its own keys. Otherwise
    // the message depends on the selector's side: 5-3 chosen by seat 2 gives "roundwon1", 6-2
    // chosen by seat 3 gives "roundwon2", while for losses seat 0 gives "roundlost2" and seat 1
    // "roundlost1".
    const Case cases[] = {
        {4, 4, 0, "round_Draw", "roundDraw_msg"},  {4, 4, 1, "round_Draw", "roundDraw_msg"},
        {8, 0, 1, "KapothiWon", "KapothiWonMsg"},  {0, 8, 0, "KapothiLost", "KapothiLostMsg"},
        {5, 3, 2, "roundwon", "roundwon1"},        {6, 2, 3, "roundwon", "roundwon2"},
        {3, 5, 0, "roundlost", "roundlost2"},      {1, 7, 1, "roundlost", "roundlost1"},
    };
    for (const Case& c : cases) {
        const auto keys = GameManager::RoundResultKeys(c.t1, c.t2, c.selector);
        EXPECT_STREQ(keys.title, c.title) << c.t1 << "-" << c.t2 << " chosen by " << c.selector;
        EXPECT_STREQ(keys.message, c.message) << c.t1 << "-" << c.t2 << " chosen by " << c.selector;
    }
}

}  // namespace
}  // namespace zuv::test
