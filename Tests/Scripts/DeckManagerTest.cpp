// The deck: building it from the skin's faces, the shuffle, the two batches of the deal
// with their seat order, targets and timing, the trump confirmation and the hand's fan.
#include "Tests/Scripts/TableFixture.h"

#include <set>

#include "Engine/Core/Log.h"
#include "Engine/Core/Tween.h"

using namespace zuv;
using namespace zuv::testing;

namespace {

// Tests on the plain table fixture call GenerateZuvDeck or GetSpriteByName directly and look at
// the deck they leave, while tests on Deal let the table run and watch the cards arrive over time.
// DealFirstBatch steps one frame, copies the shuffled deck and runs until sixteen cards are out.
// DealSecondBatch then confirms a trump, which resumes the deal. The order matters: a confirmation
// that comes while a batch is still running is ignored. Dealt cards leave zuvDeck, so the copy is
// what later checks compare the hands with.
class Deal : public TableTest {
protected:
    /// Runs the table until the first batch is complete; returns the shuffled deck it dealt from.
    std::vector<CardRef> DealFirstBatch() {
        // One frame is enough to have the deck built and shuffled but no card dealt yet, so the
        // copy below still holds all 32 cards.
        w.Step(kDt);
        std::vector<CardRef> shuffled = deck->zuvDeck;
        // The batch takes 1.0 s of delay plus 16 cards at 0.1 s each, 2.6 s in all; a shorter run
        // would leave isDealing set and the next confirmation ignored.
        RunFor(2.7);
        return shuffled;
    }
    void DealSecondBatch(Suit trump = Suit::Hearts) {
        deck->ConfirmTrumpAndResume(trump);
        // This batch has no opening delay: its first card comes out in the frame of the
        // confirmation, so it needs less time than the first.
        RunFor(2.2);
    }
};

// Returns a borrowed pointer to the first match, or null if the card is absent. A second copy of a
// card would go unnoticed here, so callers also check the deck's size.
const CardData* Find(const std::vector<CardRef>& deck, Suit s, Rank r) {
    for (const CardRef& c : deck)
        if (c->suit == s && c->rank == r) return c.get();
    return nullptr;
}

}  // namespace

TEST_F(TableTest, DeckBuildsFromFacesNamedPlainOrWithTheZeroEnding) {
    for (const char* suffix : {"", "_0"}) {
        MakeFaces(suffix);
        BuildTable(false);
        // Capturing starts after the table is built, so the empty log below speaks for
        // GenerateZuvDeck alone.
        LogCapture log;
        deck->GenerateZuvDeck();
        EXPECT_EQ(deck->zuvDeck.size(), 32u) << suffix;
        const CardData* queen = Find(deck->zuvDeck, Suit::Hearts, Rank::Queen);
        ASSERT_TRUE(queen && queen->cardImage) << suffix;
        // The image's full name shows which spelling was matched: the "_0" pass must end on
        // "Hearts_Queen_0", not on a plain face.
        EXPECT_EQ(queen->cardImage->name, std::string("Hearts_Queen") + suffix);
        EXPECT_TRUE(log.Lines().empty()) << suffix;
    }
}

TEST_F(TableTest, MissingFaceLeavesItsCardOutWithAWarning) {
    BuildTable(false);
    auto& sprites = deck->allCardSprites;
    // Takes out one face of 32. The count in the expected warning is the length of this array
    // after the removal, 31.
    sprites.erase(std::remove_if(sprites.begin(), sprites.end(), [](const Sprite* s) { return s->name == "Hearts_Queen"; }),
                  sprites.end());
    LogCapture log;
    deck->GenerateZuvDeck();
    EXPECT_EQ(deck->zuvDeck.size(), 31u);
    EXPECT_FALSE(Find(deck->zuvDeck, Suit::Hearts, Rank::Queen));
    // An assertion that stops the test, because the next two checks index the first line.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(log.Lines()[0].text, "Could not find sprite for: Hearts_Queen. Checked 31 sprites.");
}

TEST_F(TableTest, SpriteLookupTriesBothNamesOnEachSpriteInArrayOrder) {
    BuildTable(false);
    Sprite numbered = NamedSprite("Clubs_Seven_0"), plain = NamedSprite("Clubs_Seven"), other = NamedSprite("Clubs_Seven_1");
    // The order separates two ways of searching. Going sprite by sprite and trying both names on
    // each finds the numbered one at position 1; searching the whole array for the plain name
    // first would return the last entry. The "_1" ending at the front must match neither name.
    deck->allCardSprites = {&other, &numbered, &plain};
    EXPECT_EQ(deck->GetSpriteByName("Clubs_Seven"), &numbered);
    // A null entry is stepped over without a crash but still counts towards the "Checked 2
    // sprites" total.
    deck->allCardSprites = {&other, nullptr};
    LogCapture log;
    EXPECT_EQ(deck->GetSpriteByName("Clubs_Seven"), nullptr);
    EXPECT_TRUE(log.ContainsExact("Could not find sprite for: Clubs_Seven. Checked 2 sprites."));
}

TEST_F(TableTest, ShuffleKeepsEveryCardOnceAndChangesTheOrder) {
    BuildTable(false);
    deck->GenerateZuvDeck();
    std::set<int> indices;
    int inPlace = 0;
    for (size_t i = 0; i < deck->zuvDeck.size(); ++i) {
        const int index = CardIndex(deck->zuvDeck[i]->suit, deck->zuvDeck[i]->rank);
        indices.insert(index);
        // Counts cards standing at the position of their own index; a deck left in index order
        // would score 32.
        inPlace += index == static_cast<int>(i);
    }
    EXPECT_EQ(indices.size(), 32u);
    // A random order leaves one card in place on average, and eight or more only about once in
    // 100,000 shuffles, so the bound tells a shuffle from an untouched deck without failing by
    // chance.
    EXPECT_LT(inPlace, 8);
}

TEST_F(Deal, BatchesGoToSeatsZeroThreeTwoOneFromTheTopOfTheDeck) {
    BuildTable();
    LogCapture log;
    const std::vector<CardRef> shuffled = DealFirstBatch();
    ASSERT_EQ(shuffled.size(), 32u);
    EXPECT_TRUE(log.ContainsExact("First deal done. Cards per player: 4"));
    const int seatOrder[] = {0, 3, 2, 1};
    for (int n = 0; n < 4; ++n) {
        const auto hand = Hand(seatOrder[n]);
        ASSERT_EQ(hand.size(), 4u);
        // Each seat takes four neighbouring cards before the next seat gets any: seat 3 is second
        // in the order (n = 1), so it holds positions 4 to 7 of the shuffled deck.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(hand[i]->myData, shuffled[4 * n + i]) << "seat " << seatOrder[n];
    }
    EXPECT_EQ(deck->zuvDeck.size(), 16u);

    DealSecondBatch(Suit::Hearts);
    EXPECT_TRUE(log.ContainsExact("Trump Finalized: Hearts"));
    EXPECT_TRUE(log.ContainsExact("Full hand dealt. Total cards per player: 8"));
    EXPECT_EQ(deck->currentTrumpSuit, Suit::Hearts);
    EXPECT_EQ(deck->cardsDealtPerPlayer, 8);
    for (int n = 0; n < 4; ++n) {
        const int seat = seatOrder[n];
        const auto hand = Hand(seat);
        ASSERT_EQ(hand.size(), 8u);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(hand[i]->originalSortingOrder, i);
            EXPECT_EQ(hand[i]->isFaceUp, seat == 0) << "only the human's cards are face up";
            EXPECT_EQ(hand[i]->isPlayable, seat == 0) << "seat 0 chose trump and leads";
        }
        // The second batch goes on from position 16 in the same seat order and is appended to the
        // hand: seat 2 (n = 2) gets positions 24 to 27 as its cards 4 to 7.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(hand[4 + i]->myData, shuffled[16 + 4 * n + i]) << "seat " << seat;
        // The table holds the same hand as data, in dealt order, each index naming its card.
        std::vector<int> dealt;
        for (const CardObject* card : hand) dealt.push_back(CardIndex(card->myData->suit, card->myData->rank));
        EXPECT_EQ(table->round.hands[seat], dealt) << "seat " << seat;
        for (int index : dealt) EXPECT_EQ(table->CardOnTable(index)->myData->suit, rules::SuitOf(index));
    }
    EXPECT_EQ(table->round.trump, Suit::Hearts);
}

TEST_F(Deal, CardsLandInAFanForTheHumanAndInRowsForTheBots) {
    BuildTable();
    DealFirstBatch();
    DealSecondBatch();
    struct Row {
        int seat;
        float dx, dy;  // per step of k
        float angle, size;
    };
    const Row rows[] = {{1, 0, 0.15f, -90, 0.3f}, {2, 0.15f, 0, 180, 0.3f}, {3, 0, -0.15f, 90, 0.3f}};
    for (const Row& row : rows) {
        const auto hand = Hand(row.seat);
        for (int j = 0; j < 8; ++j) {
            // Centres eight cards on the seat: k runs from -3.5 to 3.5, so seat 1's cards lie
            // between -0.525 and 0.525 on y, and seat 3's run the opposite way.
            const float k = static_cast<float>(j) - 3.5f;
            const Vec3 at = hand[j]->transform().position() - SEATS[row.seat];
            EXPECT_NEAR(at.x, k * row.dx, 1e-4) << "seat " << row.seat << " card " << j;
            EXPECT_NEAR(at.y, k * row.dy, 1e-4) << "seat " << row.seat << " card " << j;
            // Angles go through AngleDelta rather than a plain subtraction, because -90 and 270
            // degrees are the same direction.
            EXPECT_LT(AngleDelta(hand[j]->transform().localEulerAngles.z, row.angle), 1e-3);
            EXPECT_NEAR(hand[j]->transform().localScale.x, row.size, 1e-5);
        }
    }
    const auto fan = Hand(0);
    for (int j = 0; j < 8; ++j) {
        const float k = static_cast<float>(j) - 3.5f;
        const Vec3 at = fan[j]->transform().position() - SEATS[0];
        EXPECT_NEAR(at.x, 0.8f * k, 1e-4);
        EXPECT_NEAR(at.y, -0.05f * k * k, 1e-4);
        EXPECT_LT(AngleDelta(fan[j]->transform().localEulerAngles.z, -5 * k), 1e-3);
        EXPECT_NEAR(fan[j]->transform().localScale.y, 0.6f, 1e-5);
    }
    // The ends of the fan as plain numbers, apart from the formulas above: at k = 3.5, x is 0.8 *
    // 3.5 = 2.8, y is -0.05 * 12.25 = -0.6125 and the tilt is 5 * 3.5 = 17.5 degrees.
    EXPECT_NEAR(fan.front()->transform().position().x - SEATS[0].x, -2.8f, 1e-4);
    EXPECT_NEAR(fan.back()->transform().position().x - SEATS[0].x, 2.8f, 1e-4);
    EXPECT_NEAR(fan.back()->transform().position().y - SEATS[0].y, -0.6125f, 1e-4);
    EXPECT_LT(AngleDelta(fan.front()->transform().localEulerAngles.z, 17.5f), 1e-3);
}

TEST_F(Deal, FirstBatchStartsOneSecondAfterTheTableAndDealsACardEveryTenthOfASecond) {
    BuildTable();
    LogCapture log;
    w.Step(kDt);
    const double started = w.clock.time;
    std::vector<double> dealtAt;
    double doneAt = -1;
    // The frame limit turns a deal that never ends into a failed check instead of a hang.
    for (int frame = 0; frame < 200 && doneAt < 0; ++frame) {
        w.Step(kDt);
        // Adds the current time once for each card that is new since the last frame, so two cards
        // in one frame would show up as equal times.
        for (size_t n = w.FindObjectsOfType<CardObject>().size(); dealtAt.size() < n;) dealtAt.push_back(w.clock.time);
        // The deal counts as done only once a card has been seen; otherwise a flag not yet raised
        // before the first card would end the loop at once.
        if (!deck->isDealing && !dealtAt.empty()) doneAt = w.clock.time;
    }
    ASSERT_EQ(dealtAt.size(), 16u);
    for (size_t n = 0; n < dealtAt.size(); ++n) EXPECT_NEAR(dealtAt[n] - started, 1.0 + 0.1 * n, 1e-6) << "card " << n;
    // The last card comes at 1.0 + 15 * 0.1 = 2.5 s, and the batch closes one more interval after
    // it, at 2.6 s.
    EXPECT_NEAR(doneAt - started, 1.0 + 1.6, 1e-6);
    EXPECT_TRUE(log.ContainsExact("First deal done. Cards per player: 4"));
}

TEST_F(Deal, RequestsDuringABatchAreIgnored) {
    BuildTable();
    w.Step(kDt);
    // Lands between the first card at 1.0 s and the end of the batch at 2.6 s.
    RunFor(1.5);
    ASSERT_TRUE(deck->isDealing);
    LogCapture log;
    deck->StartFirstDeal();
    deck->ConfirmTrumpAndResume(Suit::Spades);
    // Runs well past the end of the batch, so a request that had merely been queued would show up
    // as extra cards or a changed trump.
    RunFor(2.0);
    EXPECT_EQ(w.FindObjectsOfType<CardObject>().size(), 16u);
    EXPECT_EQ(deck->cardsDealtPerPlayer, 4);
    EXPECT_EQ(deck->currentTrumpSuit, Suit::Clubs);
    EXPECT_FALSE(log.Contains("Trump Finalized"));
}

TEST_F(Deal, HumanSelectorGetsThePanelWhichClosesOnConfirmation) {
    BuildTable();
    auto* panel = GameObject::Create("TrumpPanel");
    // Hidden before the deal, so finding it active afterwards proves that the deal opened it.
    panel->SetActive(false);
    deck->trumpSelectionPanel = panel;
    LogCapture log;
    DealFirstBatch();
    EXPECT_TRUE(log.ContainsExact("First Deal Complete. Starting Trump Selection Phase."));
    EXPECT_TRUE(log.ContainsExact("Round Init. Trump Selector is Player 0"));
    EXPECT_TRUE(panel->activeSelf());
    deck->OnTrumpSelected(Suit::Diamonds);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(deck->currentTrumpSuit, Suit::Diamonds);
}

TEST_F(Deal, BotSelectorConfirmsOneRealSecondLaterEvenWithTheGameClockStopped) {
    PlayerPrefs::SetInt("TrumpSelectorIndex", 2);
    BuildTable();
    LogCapture log;
    for (int frame = 0; frame < 200 && !log.Contains("AI (Player 2) chose Trump: "); ++frame) w.Step(kDt);
    ASSERT_TRUE(log.ContainsExact("Round Init. Trump Selector is Player 2"));
    ASSERT_TRUE(log.Contains("AI (Player 2) chose Trump: "));
    // Stops game time only. The bot's wait runs on real time, so it must still end: not yet after
    // 0.98 s, but with the next frame.
    Time::SetTimeScale(0);
    RunFor(0.98);
    EXPECT_FALSE(log.Contains("Trump Finalized"));
    w.Step(kDt);
    EXPECT_TRUE(log.Contains("Trump Finalized"));
    // Sixteen cards plus the first of the second batch, which needs no wait; the next one does,
    // and stays back while the time scale is 0.
    EXPECT_EQ(w.FindObjectsOfType<CardObject>().size(), 17u) << "the second batch waits for the game clock";
    Time::SetTimeScale(1);
    RunFor(2.2);
    EXPECT_EQ(deck->cardsDealtPerPlayer, 8);
    EXPECT_EQ(table->currentPlayerIndex, 2) << "the selector leads";
    EXPECT_FALSE(Hand(0).front()->isPlayable);
}

TEST_F(Deal, StoredSelectorThatIsNoSeatFallsBackToTheHuman) {
    PlayerPrefs::SetInt("TrumpSelectorIndex", 7);
    BuildTable();
    LogCapture log;
    w.Step(kDt);
    EXPECT_EQ(table->trumpSelectorIndex, 0);
    EXPECT_TRUE(log.Contains("TrumpSelectorIndex 7 is not a seat"));
}

TEST_F(Deal, SelectingACardRaisesItAndOpensAGapAroundIt) {
    BuildTable();
    DealFirstBatch();
    DealSecondBatch();
    const auto hand = Hand(0);
    ASSERT_EQ(hand.size(), 8u);
    deck->UpdateHandVisuals(nullptr);
    RunFor(0.3);
    for (int j = 0; j < 8; ++j) {
        EXPECT_NEAR(hand[j]->transform().position().x - SEATS[0].x, -2.8f + 0.8f * j, 1e-4);
        EXPECT_EQ(hand[j]->SortingOrder(), j);
    }

    hand[3]->OnClicked();  // the fourth card: selected through the table manager
    RunFor(0.3);
    for (int j = 0; j < 8; ++j) {
        const float b = static_cast<float>(j) - 3.5f;
        // Cards left of the selected one shift by -0.5 and those right of it by 0.5: card 2 goes
        // from -1.2 to -1.7 and card 4 from 0.4 to 0.9, while card 3 keeps its x of -0.4.
        const float gap = j < 3 ? -0.5f : j > 3 ? 0.5f : 0.0f;
        const Vec3 at = hand[j]->transform().position() - SEATS[0];
        EXPECT_NEAR(at.x, 0.8f * b + gap, 1e-4) << "card " << j;
        EXPECT_NEAR(at.y, -0.05f * b * b + (j == 3 ? 0.5f : 0.0f), 1e-4) << "card " << j;
        // The selected card is drawn above the whole hand, while originalSortingOrder keeps its
        // place in the fan.
        EXPECT_EQ(hand[j]->SortingOrder(), j == 3 ? 100 : j);
        EXPECT_EQ(hand[j]->originalSortingOrder, j);
    }

    // Card 3 is still raised, so laying the hand out again would have to start tweens; a count of
    // zero shows that the call left the hand alone.
    for (CardObject* c : hand) c->isPlayable = false;
    deck->UpdateHandVisuals(nullptr);
    EXPECT_EQ(DOTween::TotalPlayingTweens(), 0) << "a hand without playable cards does not move";
}
