// The card on the table: its names and faces, its index, and the two-tap rule that selects,
// then plays or shakes, through whichever table manager is alive.
#include "Tests/Scripts/TableFixture.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/Tween.h"

using namespace zuv;
using namespace zuv::testing;

namespace {

// Taps cards through OnClicked and reads the outcome from the card, the table's trick and turn,
// and the number of running tweens. SetUp builds a table with no deal and gives seat 0 the turn;
// LeadHearts then adds a trick to follow, and tests move time on by fixed steps to sample the
// animations. Two tests stand apart from this fixture and check a card's setup and its index.
class CardTap : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        BuildTable();
        w.Step(kDt);
        deck->StopAllCoroutines();  // no deal: the tests lay out their own hands
        table->currentPlayerIndex = 0;
    }

    /// Seat 1 has led the King of Hearts; seat 0 holds a Heart and a Club.
    void LeadHearts() {
        CardObject* lead = MakeCard(Suit::Hearts, Rank::King, 1, false);
        table->AddToTrick(lead);
        // With Hearts led and a Heart in hand, seat 0 must follow suit, so this card is legal and
        // the Club is refused.
        heart = MakeCard(Suit::Hearts, Rank::Seven, 0);
        club = MakeCard(Suit::Clubs, Rank::Ace, 0);
    }

    // Both stay null until LeadHearts runs, so a test that taps them has to call it first.
    CardObject* heart = nullptr;
    CardObject* club = nullptr;
};

}  // namespace

TEST_F(TableTest, SetupNamesTheCardRankFirstAndShowsTheBack) {
    CardObject* card = MakeCard(Suit::Hearts, Rank::Queen, 0);
    // The sprite is handed over and compared by address, so it must outlive the checks below.
    Sprite face = NamedSprite("Hearts_Queen");
    card->Setup(std::make_shared<CardData>(Suit::Hearts, Rank::Queen, &face), &back);
    EXPECT_EQ(card->gameObject()->name, "Queen_Hearts");
    EXPECT_FALSE(card->isFaceUp);
    EXPECT_EQ(card->spriteRenderer->sprite, &back);
    card->ShowFace(true);
    EXPECT_EQ(card->spriteRenderer->sprite, &face);
}

TEST(CardIndex, IsSuitTimesEightPlusRankFromSeven) {
    struct Case {
        Suit suit;
        Rank rank;
        int index;
    };
    // Clubs, Diamonds, Spades and Hearts count as 0 to 3, and Seven to Ace as 0 to 7. The Ten of
    // Diamonds is 1 * 8 + 3 = 11 and the Ace of Hearts 3 * 8 + 7 = 31, the highest index.
    const Case cases[] = {{Suit::Clubs, Rank::Seven, 0},   {Suit::Clubs, Rank::Ace, 7},
                          {Suit::Diamonds, Rank::Seven, 8}, {Suit::Diamonds, Rank::Ten, 11},
                          {Suit::Spades, Rank::Seven, 16},  {Suit::Hearts, Rank::Ace, 31}};
    for (const Case& c : cases)
        EXPECT_EQ(CardIndex(c.suit, c.rank), c.index) << SuitName(c.suit) << " " << RankName(c.rank);
}

TEST_F(CardTap, FirstTapOnlySelectsEvenTheOnlyLegalCardAndTheSecondPlaysIt) {
    LeadHearts();
    LogCapture log;
    heart->OnClicked();
    EXPECT_TRUE(heart->isSelected);
    EXPECT_TRUE(heart->isPlayable);
    EXPECT_EQ(table->currentTrick.size(), 1u);
    EXPECT_EQ(table->currentlySelectedCard, heart);

    heart->OnClicked();
    EXPECT_FALSE(heart->isSelected);
    EXPECT_FALSE(heart->isPlayable);
    ASSERT_EQ(table->currentTrick.size(), 2u);
    EXPECT_EQ(table->currentTrick[1], heart);
    EXPECT_EQ(heart->SortingOrder(), 11) << "second card of the trick";
    EXPECT_TRUE(log.ContainsExact("Card Played: Hearts Seven"));
    // The turn runs down the seat numbers and wraps below zero: seat 1 led, seat 0 answered, seat
    // 3 is next.
    EXPECT_EQ(table->currentPlayerIndex, 3) << "play goes on to seat 3";
}

TEST_F(CardTap, RefusedSecondTapShakesHalfASecondAndKeepsTheCardSelected) {
    LeadHearts();
    club->OnClicked();
    RunFor(0.3);  // the hand re-lay after the selection has finished
    const Vec3 rest = club->transform().position();
    // A tween left over from the selection would spoil the count that later shows the shake has
    // ended.
    ASSERT_EQ(DOTween::TotalPlayingTweens(), 0);

    LogCapture log;
    club->OnClicked();
    EXPECT_TRUE(log.ContainsExact("Invalid Move! Must follow suit."));
    EXPECT_TRUE(club->isSelected);
    EXPECT_TRUE(club->isPlayable);
    EXPECT_EQ(table->currentTrick.size(), 1u);

    // Keeps the largest sideways distance over all the steps, so the check does not depend on
    // which step the shake peaks in. The loop stops at 0.48 s, just short of the end, and the 0.04
    // s after it passes 0.5 s.
    float furthest = 0;
    for (int i = 0; i < 24; ++i) {  // 0.48 s
        w.Step(kDt);
        furthest = std::max(furthest, std::fabs(club->transform().position().x - rest.x));
        EXPECT_FLOAT_EQ(club->transform().position().y, rest.y) << "the shake is horizontal";
    }
    EXPECT_GT(furthest, 0.05f);
    RunFor(0.04);
    EXPECT_EQ(DOTween::TotalPlayingTweens(), 0) << "the shake lasts 0.5 s";
    EXPECT_NEAR(club->transform().position().x, rest.x, 1e-5);

    // The refused Club has not used up the turn: one tap moves the selection to the Heart and the
    // next plays it.
    heart->OnClicked();
    EXPECT_FALSE(club->isSelected) << "selecting another card clears the first";
    heart->OnClicked();
    EXPECT_EQ(table->currentTrick.size(), 2u);
}

TEST_F(CardTap, WithNoTableManagerASecondTapNeitherPlaysNorShakes) {
    CardObject* card = MakeCard(Suit::Spades, Rank::Nine, 0);
    Destroy(table->gameObject());
    // The step lets the destruction finish, and the assertion proves that no manager is left
    // before the first tap.
    w.Step(kDt);
    ASSERT_FALSE(GameManager::Instance);
    card->OnClicked();
    EXPECT_TRUE(card->isSelected);
    const Vec3 rest = card->transform().position();
    card->OnClicked();
    EXPECT_TRUE(card->isSelected);
    EXPECT_TRUE(card->isPlayable);
    EXPECT_EQ(DOTween::TotalPlayingTweens(), 0);
    RunFor(0.2);
    EXPECT_EQ(card->transform().position(), rest);
}

TEST_F(CardTap, TapsOnACardThatIsNotPlayableChangeNothing) {
    // Starting unselected catches a tap that wrongly selects, and starting selected catches one
    // that wrongly clears. The flag is set directly on the card, so the table's
    // currentlySelectedCard stays empty in both rounds.
    for (bool selected : {false, true}) {
        CardObject* card = MakeCard(Suit::Diamonds, Rank::Jack, 0, false);
        card->isSelected = selected;
        card->OnClicked();
        card->OnClicked();
        EXPECT_EQ(card->isSelected, selected);
        EXPECT_FALSE(card->isPlayable);
        EXPECT_FALSE(table->currentlySelectedCard);
        EXPECT_TRUE(table->currentTrick.empty());
        EXPECT_EQ(DOTween::TotalPlayingTweens(), 0);
    }
}

TEST_F(CardTap, APlayedCardTurnsOverOnItsWayToTheSeatsSlotAndLiesOnTopOfTheTrick) {
    LeadHearts();
    // The turn is moved by hand to the bot's seat, so playing its card must pass it from 3 to 2.
    table->currentPlayerIndex = 3;
    CardObject* bot = MakeCard(Suit::Spades, Rank::Ace, 3, false);
    ASSERT_FALSE(bot->isFaceUp);
    table->OnCardPlayed(bot);
    EXPECT_EQ(bot->SortingOrder(), 11);
    EXPECT_EQ(table->currentPlayerIndex, 2);
    // The two samples, at 0.18 s and 0.22 s, bracket the moment the face appears; by 0.42 s the
    // card must have arrived.
    RunFor(0.18);
    EXPECT_FALSE(bot->isFaceUp) << "face down until it is edge-on";
    RunFor(0.04);
    EXPECT_TRUE(bot->isFaceUp);
    RunFor(0.2);
    const Vec3 slot = SEATS[3] * 0.25f;
    EXPECT_NEAR(bot->transform().position().x, slot.x, 1e-4);
    EXPECT_NEAR(bot->transform().position().y, slot.y, 1e-4);
    EXPECT_NEAR(bot->transform().localScale.x, 0.5f, 1e-5);
    // Compared as an angle difference, since a finished turn may read as almost 360 degrees
    // instead of 0.
    EXPECT_LT(AngleDelta(bot->transform().localEulerAngles.y, 0), 1e-3) << "upright again";
}
