// The authority's rules of the networked match: seating, the shared deck, card and trump
// checks, trick and round resolution, and who may end the session.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "Scripts/Multiplayer/MatchRules.h"

namespace zuv::match {
namespace {

// Checks the match rules by calling them directly, with plain numbers for players, seats and cards
// and no network. Seating, dealing positions, the token rule and the shutdown check are functions
// of their arguments alone. MatchReferee keeps the state of a round: StartRound deals the hands,
// the Check methods return a verdict, and the Record methods make a play or a trump count, which
// later verdicts then depend on. C shortens the card indices, which run in blocks of eight per
// suit from Seven to Ace.
constexpr int C(Suit s, Rank r) { return CardIndex(s, r); }

TEST(MatchSeating, FlagsAndPlayerIdsGiveTheSeats) {
    // The flags mark the master, who takes seat 0, and the partner, who takes seat 2. The others
    // fill the free seats by ascending id. In the first case id 2 is the master at position 3 and
    // id 4 the partner at position 0, and ids 1 and 3 take seats 1 and 3, giving {3, 1, 0, 2}.
    // Without a master seat 0 stays -1, and a player may be left over.
    struct Case {
        const char* name;
        std::vector<SeatCandidate> players;
        std::array<int, 4> seats;  // positions in `players`
    };
    // Players are listed out of id order so that the sort matters.
    const std::vector<Case> cases = {
        {"master B, partner D", {{4, false, true}, {1, false, false}, {3, false, false}, {2, true, false}}, {3, 1, 0, 2}},
        {"master C, no partner", {{3, true, false}, {1, false, false}, {2, false, false}, {4, false, false}}, {0, 1, 2, 3}},
        {"master A, partner B", {{1, true, false}, {2, false, true}, {3, false, false}, {4, false, false}}, {0, 2, 1, 3}},
        {"no master, partner C", {{1, false, false}, {2, false, false}, {3, false, true}, {4, false, false}}, {-1, 0, 2, 1}},
        {"two masters: lower id is seat 0", {{6, true, false}, {5, true, false}, {7, false, false}, {8, false, false}}, {1, 0, 2, 3}},
        {"five players: the last gets no seat", {{1, true, false}, {2, false, false}, {3, false, false}, {4, false, false}, {5, false, false}}, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) EXPECT_EQ(AssignSeats(c.players), c.seats) << c.name;
}

TEST(MatchDeck, PermutationCheckAndDealPositions) {
    std::array<std::int32_t, 32> order{};
    std::iota(order.begin(), order.end(), 0);
    EXPECT_TRUE(IsDeckPermutation(order));
    auto dup = order;
    // Each altered copy breaks one rule. Here 4 appears twice and 5 is missing, though every value
    // is in range.
    dup[5] = 4;
    EXPECT_FALSE(IsDeckPermutation(dup));
    auto out = order;
    out[0] = 32;
    EXPECT_FALSE(IsDeckPermutation(out));
    auto neg = order;
    neg[31] = -1;
    EXPECT_FALSE(IsDeckPermutation(neg));
    EXPECT_FALSE(IsDeckPermutation(std::span(order).first(31)));
    std::array<std::int32_t, 32> zeros{};  // the spawn value, before any shuffle
    EXPECT_FALSE(IsDeckPermutation(zeros));

    // Cards are dealt in groups of four to seats 0, 3, 2, 1, and then once more. Position 5 is in
    // the second group, so it goes to seat 3, slot 1. Position 21 is in that seat's second group,
    // so its slot is 4 + 1 = 5.
    EXPECT_EQ(DealSeat(5), 3);
    EXPECT_EQ(DealSlot(5), 1);
    EXPECT_EQ(DealSeat(21), 3);
    EXPECT_EQ(DealSlot(21), 5);
    EXPECT_EQ(DealSeat(8), 2);
    EXPECT_EQ(DealSeat(15), 1);
    EXPECT_EQ(DealSlot(31), 7);
}

TEST(MatchDeck, EverySeatHoldsEightCardsOfTheSharedOrder) {
    std::array<std::int32_t, 32> order{};
    // 7 and 32 share no factor, so the products modulo 32 hit each card exactly once.
    for (int i = 0; i < 32; ++i) order[i] = (i * 7) % 32;  // a permutation
    MatchReferee ref;
    ref.StartRound(order);
    std::set<int> all;
    for (int seat = 0; seat < 4; ++seat) {
        const std::vector<int> hand = ref.Hand(seat);
        EXPECT_EQ(hand.size(), 8u);
        all.insert(hand.begin(), hand.end());
    }
    // Four hands of eight with 32 different cards between them mean that no card was dealt twice.
    EXPECT_EQ(all.size(), 32u);
    const auto seat3 = ref.Hand(3);
    EXPECT_NE(std::find(seat3.begin(), seat3.end(), order[5]), seat3.end());
    EXPECT_NE(std::find(seat3.begin(), seat3.end(), order[21]), seat3.end());

    // A forged order deals nothing, so no card is accepted from it.
    std::array<std::int32_t, 32> zeros{};
    // The referee already held a valid round, so the empty hand also shows that the old cards are
    // cleared.
    ref.StartRound(zeros);
    EXPECT_TRUE(ref.Hand(0).empty());
}

TEST(MatchVisualIndex, OwnSeatAtTheBottom) {
    // The place is the seat counted from the local one, modulo 4: seat 0 seen from seat 1 is -1,
    // which wraps to 3. A local seat of -1 leaves the seat number unchanged.
    EXPECT_EQ(VisualIndex(0, 1), 3);
    EXPECT_EQ(VisualIndex(2, 1), 1);
    EXPECT_EQ(VisualIndex(3, 1), 2);
    EXPECT_EQ(VisualIndex(0, 2), 2);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(VisualIndex(s, -1), s);
}

// A round dealt from the identity order with seat 0's Clubs Seven swapped for the Hearts Ten.
class MatchPlayChecks : public ::testing::Test {
protected:
    // The ids differ from the seat numbers, so code that mixes the two up fails.
    static constexpr int PLAYER[4] = {11, 12, 13, 14};  // the player id seated at each seat

    void SetUp() override {
        // Positions 0-3 and 16-19 go to seat 0, 4-7 and 20-23 to seat 3, 8-11 / 24-27 to seat 2, the rest to seat 1.
        std::array<std::int32_t, 32> order{};
        std::iota(order.begin(), order.end(), 0);
        // The Hearts Ten is card 27, and position 27 is dealt to seat 2, so that seat receives the
        // Clubs Seven in exchange.
        std::swap(order[0], order[C(Suit::Hearts, Rank::Ten)]);  // seat 0 gets Hearts Ten for Clubs Seven
        ref.StartRound(order);
        hand0 = ref.Hand(0);
    }
    // An argument left at -1 is filled with the value an honest peer would send: the seat's own
    // player, its own turn and the present size of the trick. A case then changes just what it is
    // about.
    Verdict Play(int seat, int card, int sender = -1, int cardsInTrick = -1, int turn = -1,
                 GameState state = GameState::Playing) {
        // A finished trick stays on record until the next card is recorded, so four cards count as
        // an empty table.
        const int inTrick = cardsInTrick >= 0 ? cardsInTrick : static_cast<int>(ref.Trick().size() % 4);
        // An invalid seat has no entry in PLAYER, so id 0 is passed for it. The caller must then
        // name the sender, as the forged seat case does.
        return ref.CheckPlay(state, inTrick, turn >= 0 ? turn : seat, sender >= 0 ? sender : PLAYER[seat],
                             IsSeat(seat) ? PLAYER[seat] : 0, seat, card);
    }
    MatchReferee ref;
    std::vector<int> hand0;
};

TEST_F(MatchPlayChecks, RefusesWhatAnHonestPeerNeverSends) {
    const int held = hand0.front();
    // The unchanged play is accepted first, so each refusal below comes from the argument that was
    // altered.
    ASSERT_EQ(Play(0, held), Verdict::Accepted);
    struct Case {
        const char* name;
        Verdict verdict;
        Verdict expected;
    };
    const Case cases[] = {
        {"a fifth card while four lie on the table", Play(0, held, -1, 4), Verdict::TrickFull},
        {"a forged card index", Play(0, 32), Verdict::BadCard},
        {"a negative card index", Play(0, -1), Verdict::BadCard},
        {"a forged seat", Play(4, held, PLAYER[0]), Verdict::BadSeat},
        {"a card of another seat's hand", Play(0, ref.Hand(1).front()), Verdict::NotInHand},
        {"sent by a player not seated there", Play(0, held, PLAYER[1]), Verdict::NotSeatedPlayer},
        {"not that seat's turn", Play(0, held, -1, 0, 3), Verdict::NotYourTurn},
        {"while the trump is chosen", Play(0, held, -1, 0, -1, GameState::TrumpSelection), Verdict::WrongState},
        {"after the match end", Play(0, held, -1, 0, -1, GameState::RoundOver), Verdict::WrongState},
    };
    for (const Case& c : cases) EXPECT_EQ(c.verdict, c.expected) << c.name;
}

TEST_F(MatchPlayChecks, ACardPlaysOnceAndTheLedSuitMustBeFollowed) {
    // Seat 3 holds Clubs Jack to Ace and leads one of them.
    const std::vector<int> hand3 = ref.Hand(3);
    // The hand starts with the seat's first group, positions 4 to 7, which are all Clubs. The next
    // line makes sure of it.
    const int lead = hand3.front();
    ASSERT_EQ(SuitOfIndex(lead), Suit::Clubs);
    ASSERT_EQ(Play(3, lead), Verdict::Accepted);
    ref.RecordPlay(3, lead);
    // Passed as the lead of a trick on the seat's own turn, so only the missing card can be the
    // reason for the refusal.
    EXPECT_EQ(Play(3, lead, -1, 0), Verdict::NotInHand) << "a card already played";

    // Seat 0 holds Hearts Ten, Clubs Eight to Ten and Spades: it must follow with Clubs.
    const int hearts = C(Suit::Hearts, Rank::Ten);
    ASSERT_NE(std::find(hand0.begin(), hand0.end(), hearts), hand0.end());
    // One card lies on the table and it is seat 0's turn. The led suit comes from the recorded
    // Clubs lead, and seat 0 still holds Clubs.
    EXPECT_EQ(Play(0, hearts, -1, 1, 0), Verdict::MustFollowSuit);
    EXPECT_EQ(Play(0, C(Suit::Clubs, Rank::Eight), -1, 1, 0), Verdict::Accepted);

    // Seat 1 holds no Clubs (Diamonds and Hearts Jack to Ace): any card goes.
    for (int card : ref.Hand(1)) ASSERT_NE(SuitOfIndex(card), Suit::Clubs);
    EXPECT_EQ(Play(1, ref.Hand(1).back(), -1, 1, 1), Verdict::Accepted);
}

TEST(MatchTrump, ConfirmedOnceByTheSelectorInItsPhase) {
    MatchReferee ref;
    struct Case {
        const char* name;
        GameState state;
        int sender;
        int suit;
        Verdict expected;
    };
    const Case cases[] = {
        {"another player", GameState::TrumpSelection, 9, 3, Verdict::NotSeatedPlayer},
        {"before the first batch ends", GameState::Dealing, 5, 3, Verdict::WrongState},
        {"during play", GameState::Playing, 5, 3, Verdict::WrongState},
        {"a suit 4", GameState::TrumpSelection, 5, 4, Verdict::BadSuit},
        {"a suit -1", GameState::TrumpSelection, 5, -1, Verdict::BadSuit},
        {"the selector", GameState::TrumpSelection, 5, 3, Verdict::Accepted},
    };
    for (const Case& c : cases) EXPECT_EQ(ref.CheckTrump(c.state, c.sender, 5, c.suit), c.expected) << c.name;
    // The accepted check above does not confirm anything by itself; only this call does, and from
    // then on even the selector is refused.
    ref.RecordTrump();
    EXPECT_EQ(ref.CheckTrump(GameState::TrumpSelection, 5, 5, 2), Verdict::AlreadyConfirmed);
    // This order is not a valid deck, yet starting a round with it still clears the confirmed
    // trump.
    ref.StartRound(std::array<std::int32_t, 32>{});
    EXPECT_EQ(ref.CheckTrump(GameState::TrumpSelection, 5, 5, 2), Verdict::Accepted) << "a new round takes a new trump";
    EXPECT_EQ(ref.CheckTrump(GameState::TrumpSelection, 5, 0, 2), Verdict::NotSeatedPlayer) << "an empty selector seat";
}

TEST(MatchReports, DistinctPlayersAndASingleStart) {
    MatchReferee ref;
    EXPECT_TRUE(ref.CountReport(1));
    // A repeated report from the same player is refused and leaves the count as it was.
    EXPECT_FALSE(ref.CountReport(1));
    EXPECT_TRUE(ref.CountReport(2));
    EXPECT_TRUE(ref.CountReport(3));
    EXPECT_EQ(ref.DistinctReports(), 3);
    EXPECT_TRUE(ref.CountReport(4));
    EXPECT_EQ(ref.DistinctReports(), 4);
    EXPECT_TRUE(ref.TakeStart());
    // The start can be taken once, so a second attempt cannot start the match again.
    EXPECT_FALSE(ref.TakeStart());
}

TEST(MatchTrick, WinnerAndCardsBySeat) {
    // Seat 3 leads the Ten of Hearts, trump Spades; seat 2 the Ace of Hearts, seat 1 the Seven of Spades,
    // seat 0 the King of Hearts: seat 1 wins.
    std::array<std::int32_t, 32> order{};
    std::iota(order.begin(), order.end(), 0);
    MatchReferee ref;
    ref.StartRound(order);
    const Play plays[] = {{3, C(Suit::Hearts, Rank::Ten)},
                          {2, C(Suit::Hearts, Rank::Ace)},
                          {1, C(Suit::Spades, Rank::Seven)},
                          {0, C(Suit::Hearts, Rank::King)}};
    // RecordPlay does not check the hands: in the identity order the Hearts Ten belongs to seat 2,
    // but it is recorded here for seat 3. Checking is left to CheckPlay.
    for (const Play& p : plays) ref.RecordPlay(p.seat, p.cardIndex);
    EXPECT_EQ(TrickWinnerSeat(ref.Trick(), Suit::Spades), 1);
    EXPECT_EQ(ref.TrickCardsBySeat(), (std::array<int, 4>{30, 16, 31, 27}));
    // With Clubs as trump the Spades Seven is neither trump nor the led suit, so it cannot win,
    // and the Ace of Hearts beats the King and the Ten.
    EXPECT_EQ(TrickWinnerSeat(ref.Trick(), Suit::Clubs), 2) << "without trump the led suit's highest wins";
    // An empty trick gives seat 0 and not an error value, so a caller has to know that cards were
    // played.
    EXPECT_EQ(TrickWinnerSeat({}, Suit::Clubs), 0);

    // The next trick's first card starts a new record.
    ref.RecordPlay(1, C(Suit::Clubs, Rank::Seven));
    EXPECT_EQ(ref.Trick().size(), 1u);
    // Seats that have not played yet show -1, which cannot be confused with card 0, the Clubs
    // Seven.
    EXPECT_EQ(ref.TrickCardsBySeat(), (std::array<int, 4>{-1, 0, -1, -1}));

    // A valid list has exactly four entries, each from -1 to 31.
    EXPECT_TRUE(IsValidTrickCards(std::vector<std::int32_t>{30, 16, -1, 27}));
    EXPECT_FALSE(IsValidTrickCards(std::vector<std::int32_t>{30, 16, 31}));
    EXPECT_FALSE(IsValidTrickCards(std::vector<std::int32_t>{30, 16, 31, 32}));
    EXPECT_FALSE(IsValidTrickCards(std::vector<std::int32_t>{30, -2, 31, 1}));
}

TEST(MatchRound, TokenRuleWithTheOnlineSelector) {
    struct Case {
        const char* name;
        int t1, t2, selector, tokens1, tokens2;
        int lost, left1, left2;
        bool t1Won, draw, kapothi, over;
    };
    const Case cases[] = {
        {"5-3, seat 1 chose", 5, 3, 1, 10, 10, 2, 10, 8, true, false, false, false},
        {"5-3, seat 2 chose", 5, 3, 2, 10, 10, 1, 10, 9, true, false, false, false},
        {"0-8, kapothi whoever chose", 0, 8, 1, 10, 10, 3, 7, 10, false, false, true, false},
        {"4-4 draw", 4, 4, 0, 10, 10, 0, 10, 10, false, true, false, false},
        {"team 2 at 1 loses by 2", 5, 3, 3, 10, 1, 2, 10, 0, true, false, false, true},
        {"team 1 at 2 loses a kapothi", 0, 8, 0, 2, 10, 3, 0, 10, false, false, true, true},
    };
    for (const Case& c : cases) {
        // The losing side pays 1 token if the opponents chose trump, 2 if it chose itself, and 3
        // for a Kapothi whoever chose; a draw costs nothing. At 5-3 with seat 1 choosing, team 2
        // pays 2 and drops from 10 to 8. Tokens stop at 0, so 1 - 2 leaves 0, and a side at 0 ends
        // the match.
        const RoundOutcome o = ApplyTokenRule(c.t1, c.t2, c.selector, c.tokens1, c.tokens2);
        EXPECT_EQ(o.tokens, c.lost) << c.name;
        EXPECT_EQ(o.team1Tokens, c.left1) << c.name;
        EXPECT_EQ(o.team2Tokens, c.left2) << c.name;
        EXPECT_EQ(o.t1Won, c.t1Won) << c.name;
        EXPECT_EQ(o.draw, c.draw) << c.name;
        EXPECT_EQ(o.isKapothi, c.kapothi) << c.name;
        EXPECT_EQ(o.MatchOver(), c.over) << c.name;
    }
    int selector = 0;
    std::vector<int> selectors;
    // The choice passes down the seat numbers and wraps from 0 to 3, so the fifth round is back at
    // seat 0.
    for (int round = 0; round < 5; ++round, selector = NextSelector(selector)) selectors.push_back(selector);
    EXPECT_EQ(selectors, (std::vector<int>{0, 3, 2, 1, 0}));
}

TEST(MatchTeardown, OnlyTheMasterOrThisPeerMayForceAShutdown) {
    EXPECT_TRUE(AcceptsShutdownFrom(1, 1, 3));
    EXPECT_TRUE(AcceptsShutdownFrom(3, 1, 3));
    EXPECT_FALSE(AcceptsShutdownFrom(2, 1, 3));
    // Both the sender and the master are 0 here, so a plain comparison of the two would accept it.
    // An id of 0 has to be refused first.
    EXPECT_FALSE(AcceptsShutdownFrom(0, 0, 3)) << "no sender";
}

}  // namespace
}  // namespace zuv::match
