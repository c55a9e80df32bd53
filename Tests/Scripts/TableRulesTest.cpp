// The table's rules: the token rule and the long-lived tally, the trick winner, the
// follow-suit test, the bots' plays over whole rounds and the record of the last trick.
#include "Tests/Scripts/TableFixture.h"

#include <map>
#include <random>

#include "Engine/Core/Log.h"
#include "Engine/Core/Scene.h"
#include "Scripts/Core/ScoreManager.h"

using namespace zuv;
using namespace zuv::testing;

namespace {

// Needs a live World, since the object is created in the current one. SetupGame gives both teams
// the same count and also sets the count that ResetGame returns to.
ScoreManager* MakeTally(int tokens) {
    auto* tally = GameObject::Create("Score")->AddComponent<ScoreManager>();
    tally->SetupGame(tokens);
    return tally;
}

}  // namespace

// The result is positive when team 1 (seats 0 and 2) takes more tricks and negative when team 2
// does, and the losing team gives up that many tokens while the winner's count stays put. A sweep
// costs 3 whoever chose trump. Otherwise losing costs 1 if the winners chose trump and 2 if the
// losers did: 5-3 chosen by seat 2 gives 1 and leaves team 2 at 9, while the same score chosen by
// seat 3 gives 2 and leaves it at 8. A 4-4 round moves nothing.
TEST(TokenRule, MovesTokensByTricksAndWhoChoseTrump) {
    struct Case {
        int t1, t2, selector;
        int result, team1, team2;  // after starting from 10 each
    };
    const Case cases[] = {
        {4, 4, 0, 0, 10, 10}, {4, 4, 1, 0, 10, 10}, {4, 4, 2, 0, 10, 10}, {4, 4, 3, 0, 10, 10},
        {8, 0, 0, 3, 10, 7},  {8, 0, 1, 3, 10, 7},  {0, 8, 2, -3, 7, 10}, {0, 8, 3, -3, 7, 10},
        {5, 3, 2, 1, 10, 9},  {5, 3, 3, 2, 10, 8},  {7, 1, 0, 1, 10, 9},  {6, 2, 1, 2, 10, 8},
        {3, 5, 0, -2, 8, 10}, {3, 5, 1, -1, 9, 10}, {1, 7, 3, -1, 9, 10}, {2, 6, 2, -2, 8, 10},
    };
    for (const Case& c : cases) {
        // Each case needs its own world, because a second ScoreManager created beside a living one
        // removes itself.
        World w;
        ScoreManager* tally = MakeTally(10);
        const std::string what = std::to_string(c.t1) + "-" + std::to_string(c.t2) + " chosen by seat " +
                                 std::to_string(c.selector);
        EXPECT_EQ(tally->ResolveRound(c.t1, c.t2, c.selector), c.result) << what;
        EXPECT_EQ(tally->team1Tokens, c.team1) << what;
        EXPECT_EQ(tally->team2Tokens, c.team2) << what;
    }
}

TEST(TokenRule, CountsStopAtZeroAndResetReturnsToTheMatchStart) {
    World w;
    ScoreManager* tally = MakeTally(10);
    tally->team2Tokens = 2;
    // The sweep costs 3 and team 2 holds 2, so the count is held at 0. The returned value is still
    // the full 3, not the number of tokens that were actually there to take.
    EXPECT_EQ(tally->ResolveRound(8, 0, 1), 3);
    EXPECT_EQ(tally->team2Tokens, 0) << "not -1";

    tally->SetupGame(1);
    tally->ResolveRound(3, 5, 0);
    EXPECT_EQ(tally->team1Tokens, 0) << "a lost round by 2 ends the match";
    EXPECT_EQ(tally->team2Tokens, 1);

    // Team 1 chose trump and lost 2-6, so it drops from 3 to 1 before the reset. Both teams return
    // to 3, the count of the latest SetupGame, and not to the default of 10.
    tally->SetupGame(3);
    tally->ResolveRound(2, 6, 0);
    tally->ResetGame();
    EXPECT_EQ(tally->team1Tokens, 3);
    EXPECT_EQ(tally->team2Tokens, 3);
}

TEST(TokenTally, OutlivesSceneLoadsAndALaterCopyRemovesItself) {
    World w;
    SceneRegistry::Register("TallyScene", [] { GameObject::Create("Score")->AddComponent<ScoreManager>(); });
    w.LoadSceneNow("TallyScene");
    ScoreManager* first = ScoreManager::Instance.Get();
    ASSERT_TRUE(first);
    // A tally fresh from the scene has its default starting count but no tokens handed out: the
    // teams stay at 0 until SetupGame is called.
    EXPECT_EQ(first->startingTokenCount, 10);
    EXPECT_EQ(first->team1Tokens, 0);
    first->SetupGame(5);
    // Seat 1 is on team 2, which loses 2-6 after choosing trump and so pays 2: 5 becomes 3. That
    // value is checked after the reload to show that the surviving tally kept its state.
    first->ResolveRound(6, 2, 1);
    SceneManager::LoadScene("TallyScene");
    // Two frames give the requested load, and the removal of the copy the scene brings along, time
    // to finish before the tallies are counted.
    w.Step(kDt);
    w.Step(kDt);
    EXPECT_EQ(ScoreManager::Instance.Get(), first);
    EXPECT_EQ(w.FindObjectsOfType<ScoreManager>().size(), 1u);
    EXPECT_EQ(first->team2Tokens, 3);
}

// WinningPlay returns a position in the list of plays, not a seat. The first play sets the led
// suit. In the second case clubs are led and spades are trump: the ace of clubs tops the led suit,
// but the eight and jack of spades outrank it and the jack, at position 3, wins.
TEST(TrickWinner, HighestTrumpElseHighestOfTheLedSuit) {
    struct Play {
        Suit suit;
        Rank rank;
    };
    struct Case {
        const char* what;
        Play plays[4];
        Suit trump;
        size_t winner;
    };
    using S = Suit;
    using R = Rank;
    const Case cases[] = {
        {"an off-suit ace never wins", {{S::Clubs, R::Nine}, {S::Hearts, R::Ace}, {S::Clubs, R::King}, {S::Diamonds, R::Ace}},
         S::Spades, 2},
        {"the higher of two trumps beats a higher led card",
         {{S::Clubs, R::Ten}, {S::Spades, R::Eight}, {S::Clubs, R::Ace}, {S::Spades, R::Jack}}, S::Spades, 3},
        {"one low trump takes the trick", {{S::Diamonds, R::Ace}, {S::Diamonds, R::King}, {S::Hearts, R::Seven}, {S::Diamonds, R::Queen}},
         S::Hearts, 2},
        {"a led trump suit is all trump", {{S::Hearts, R::Nine}, {S::Hearts, R::Ace}, {S::Clubs, R::Ace}, {S::Hearts, R::Ten}},
         S::Hearts, 1},
        {"nobody follows or trumps: the low lead wins",
         {{S::Spades, R::Seven}, {S::Hearts, R::Ace}, {S::Diamonds, R::Ace}, {S::Hearts, R::King}}, S::Clubs, 0},
        {"the leader keeps it when nothing beats it",
         {{S::Spades, R::Ace}, {S::Spades, R::King}, {S::Hearts, R::Ace}, {S::Diamonds, R::Ace}}, S::Clubs, 0},
    };
    for (const Case& c : cases) {
        std::vector<rules::Play> plays;
        // The size is read before the push, so the seats run 0 to 3 and match the positions. This
        // test therefore cannot tell a seat from a position if the two are ever confused.
        for (const Play& p : c.plays) plays.push_back({static_cast<int>(plays.size()), CardIndex(p.suit, p.rank)});
        EXPECT_EQ(rules::WinningPlay(plays, c.trump), c.winner) << c.what;
    }
}

TEST(Seats, TeamsAndTurnOrder) {
    EXPECT_TRUE(GameManager::IsTeam1Seat(0));
    EXPECT_FALSE(GameManager::IsTeam1Seat(1));
    EXPECT_TRUE(GameManager::IsTeam1Seat(2));
    EXPECT_FALSE(GameManager::IsTeam1Seat(3));
    int seat = 0;
    std::vector<int> order;
    // Five entries, one more than there are seats, so the list also shows the wrap from seat 1
    // back to 0. Play passes downwards: 0, 3, 2, 1.
    for (int i = 0; i < 5; ++i, seat = GameManager::NextSeat(seat)) order.push_back(seat);
    EXPECT_EQ(order, (std::vector<int>{0, 3, 2, 1, 0}));
}

TEST_F(TableTest, FollowSuitRefusesOtherSuitsOnlyWhileTheHandHoldsTheLedSuit) {
    BuildTable();
    // No deal has been run, so the test sets the turn itself.
    table->currentPlayerIndex = 0;
    CardObject* club = MakeCard(Suit::Clubs, Rank::Nine, 0);
    CardObject* spade = MakeCard(Suit::Spades, Rank::Ace, 0);
    EXPECT_TRUE(table->IsValidMove(club)) << "the first card of a trick is always legal";

    // The ten is already on the table, so it is made unplayable and does not count as a card in a
    // hand. As the first card of the trick it makes hearts the led suit.
    table->AddToTrick(MakeCard(Suit::Hearts, Rank::Ten, 3, false));
    CardObject* heart = MakeCard(Suit::Hearts, Rank::Eight, 0);
    MakeCard(Suit::Hearts, Rank::Ace, 1);  // another seat's heart does not bind seat 0
    {
        // A capture of its own for these three calls: the two refusals must log one line apiece
        // and the legal heart none.
        LogCapture log;
        EXPECT_TRUE(table->IsValidMove(heart));
        EXPECT_FALSE(table->IsValidMove(club));
        EXPECT_FALSE(table->IsValidMove(spade)) << "trump is no exception";
        EXPECT_EQ(log.Count("Invalid Move! Must follow suit."), 2);
    }
    // The eight was seat 0's last playable heart, and seat 1 still holds the ace, so the club
    // becomes legal only if the check looks at the playable cards of the seat whose turn it is.
    heart->isPlayable = false;  // no longer in the hand
    EXPECT_TRUE(table->IsValidMove(club)) << "without the led suit any card goes";
}

// Whole rounds on fresh tables, each from its own seed, the bots choosing trump: the human
// plays a random legal card, and every card put on the table is checked against what its
// seat held at that moment.
TEST_F(TableTest, BotsPlayOnlyTheirOwnCardsAndFollowSuitWhenTheyCan) {
    constexpr int DEALS = 30;
    SceneRegistry::Register("BotRound", [this] { BuildTable(); });
    int boundToFollow = 0, freeToDiscard = 0;
    for (int deal = 0; deal < DEALS; ++deal) {
        SCOPED_TRACE("deal " + std::to_string(deal));
        // Rotates the trump chooser through seats 1, 2 and 3 (deal 0 gives 1, deal 2 gives 3, deal
        // 3 gives 1 again). Seat 0 is the human and is never picked, so no round waits for a
        // choice the test does not make.
        PlayerPrefs::SetInt(GameManager::PREF_TRUMP_SELECTOR, 1 + deal % 3);
        Random::Seed(1000 + static_cast<uint64_t>(deal));
        // The human's picks come from a separate generator, so they draw nothing from the game's
        // own random sequence.
        std::mt19937 human(static_cast<uint32_t>(deal));
        w.LoadSceneNow("BotRound");
        std::map<int, std::vector<CardRef>> held;  // each seat's cards not yet played
        // How many cards of the current trick have already been checked; it lets the loop below
        // handle just the new ones in each frame.
        size_t seenInTrick = 0;
        int plays = 0;
        // At 0.02 s a frame this allows 120 simulated seconds. A round that gets stuck ends the
        // loop and is reported by the check on 32 plays instead of hanging the test.
        for (int frame = 0; frame < 6000 && plays < 32; ++frame) {
            // The hands are copied once, when all 8 cards per seat are dealt. Later in the round
            // the lists run empty but the map keeps its four keys, so held.empty() stays false and
            // the copy is not taken again.
            if (held.empty() && deck->cardsDealtPerPlayer == 8)
                for (int seat = 0; seat < 4; ++seat)
                    for (CardObject* c : Hand(seat)) held[seat].push_back(c->myData);
            // The human plays only when every card on the table has been checked and the trick
            // still has room. Without the limit of 4 it could add a card to a full trick that is
            // waiting to be collected.
            if (!held.empty() && table->currentPlayerIndex == 0 && table->currentTrick.size() == seenInTrick &&
                seenInTrick < 4) {
                std::vector<CardObject*> legal;
                for (CardObject* c : Hand(0))
                    if (c->isPlayable && table->IsValidMove(c)) legal.push_back(c);
                if (!legal.empty()) table->OnCardPlayed(legal[human() % legal.size()]);
            }
            // A shrinking trick is the sign that a new one begins. For example, after four checked
            // cards the list empties, its size falls below 4, and counting starts again at 0.
            if (table->currentTrick.size() < seenInTrick) seenInTrick = 0;  // the trick was collected
            // Loops rather than taking one card, since the human's play and a bot's may both be
            // new when this point is reached.
            for (; seenInTrick < table->currentTrick.size(); ++seenInTrick, ++plays) {
                const CardObject* card = table->currentTrick[seenInTrick].Get();
                ASSERT_NE(card, nullptr);
                ASSERT_FALSE(held.empty()) << "a card was played before the deal ended";
                const int seat = card->ownerIndex;
                std::vector<CardRef>& hand = held[seat];
                const auto it = std::find(hand.begin(), hand.end(), card->myData);
                ASSERT_NE(it, hand.end()) << "seat " << seat << " played a card it did not hold";
                if (seenInTrick > 0) {
                    const Suit led = table->currentTrick.front()->myData->suit;
                    // The hand still contains the card being played, which is why it is erased
                    // only after this test. Erased earlier, a seat's last card of the led suit
                    // would make the seat look as if it had none.
                    const bool holdsLed =
                        std::any_of(hand.begin(), hand.end(), [&](const CardRef& c) { return c->suit == led; });
                    if (holdsLed) {
                        EXPECT_EQ(card->myData->suit, led) << "seat " << seat << " holding " << SuitName(led)
                                                           << " played " << SuitName(card->myData->suit);
                    }
                    // Counts the bots' plays alone, since the human's cards were already filtered
                    // through IsValidMove and say nothing about the bots.
                    if (seat != 0) ++(holdsLed ? boundToFollow : freeToDiscard);
                }
                hand.erase(it);
            }
            if (::testing::Test::HasFatalFailure()) return;
            if (plays < 32) w.Step(kDt);
        }
        EXPECT_EQ(plays, 32) << "the round was not played out";
    }
    SceneRegistry::Unregister("BotRound");
    // These two totals guard the test itself. If the bots hardly ever held, or hardly ever lacked,
    // the led suit, the checks above would pass without having tested much.
    EXPECT_GT(boundToFollow, 100) << "bots seldom had to follow suit; the deals test too little";
    EXPECT_GT(freeToDiscard, 20) << "bots seldom lacked the led suit; the deals test too little";
}

TEST_F(TableTest, LastTrickRecordsEachSeatsCardAndLeavesOthersEmpty) {
    BuildTable();
    CardObject* a = MakeCard(Suit::Clubs, Rank::Seven, 0);
    CardObject* b = MakeCard(Suit::Clubs, Rank::Ace, 3);
    CardObject* c = MakeCard(Suit::Hearts, Rank::Ten, 1);
    CardObject* stray = MakeCard(Suit::Spades, Rank::Ten, 7);
    EXPECT_FALSE(table->lastTrickRecord);
    // The cards come in play order but are stored by owner: the third one, from seat 1, lands in
    // slot 1. Seat 7 has no slot, so its card is left out, and seat 2, which played nothing, stays
    // null.
    table->RecordLastTrick({a, b, c, stray}, 3);
    ASSERT_TRUE(table->lastTrickRecord);
    const TrickRecord& r = *table->lastTrickRecord;
    EXPECT_EQ(r.winnerIndex, 3);
    EXPECT_EQ(r.playedCards[0], a->myData);
    EXPECT_EQ(r.playedCards[1], c->myData);
    EXPECT_EQ(r.playedCards[2], nullptr);
    EXPECT_EQ(r.playedCards[3], b->myData);

    // Seat 0 has no card in this second trick, so its slot must be empty again rather than keep
    // the seven. The record is read through the table afresh because r refers to the earlier one.
    table->RecordLastTrick({b}, 3);
    EXPECT_EQ(table->lastTrickRecord->playedCards[0], nullptr) << "each trick replaces the record";
}
