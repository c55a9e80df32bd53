#pragma once
// The networked match's rules as plain values: seating from the lobby players' flags, the
// shared deck's deal positions, the visual position of a seat, the token rule with the online
// selector, and the authority's record of a round (who holds which card, what was played, the
// one trump confirmation and the distinct seat reports) that decides what a peer may do.
#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "Scripts/Core/TableRound.h"

namespace zuv {

/// The phase of the match, as the networked `CurrentState` word holds it.
enum class GameState : int { Waiting = 0, Dealing = 1, TrumpSelection = 2, Playing = 3, RoundOver = 4 };

namespace match {

using rules::DECK_SIZE;
using rules::SEATS;
inline constexpr int STARTING_TOKENS = 10;
inline constexpr int WIN_POINTS = 50;

// Seats, teams and cards as the table's rules have them; a peer without a seat (-1) counts as team 2.
using rules::IsCardIndex;
using rules::IsSeat;
using rules::NextSeat;
constexpr bool IsTeam1(int seat) { return rules::IsTeam1Seat(seat); }
/// The next round's trump selector.
constexpr int NextSelector(int selector) { return rules::NextSeat(selector); }
/// Where a seat shows on a peer: its own seat at the bottom (0); a peer without a seat shows seat numbers.
int VisualIndex(int targetSeat, int mySeat);

// The match's counters as the state authority wrote them, brought into the ranges a match can
// reach before any arithmetic: the words come from another peer (or from a master that left the
// authority to this one), so a forged INT_MAX must neither overflow nor put a card under the table.
constexpr int TricksWon(int score) {
    return score < 0 ? 0 : score > rules::TRICKS_PER_ROUND ? rules::TRICKS_PER_ROUND : score;
}
constexpr int TricksPlayed(int team1Score, int team2Score) { return TricksWon(team1Score) + TricksWon(team2Score); }
constexpr int CardsInTrick(int cardsPlayed) { return cardsPlayed < 0 ? 0 : cardsPlayed > SEATS ? SEATS : cardsPlayed; }
constexpr int SeatReports(int ready) { return ready < 0 ? 0 : ready > SEATS ? SEATS : ready; }
constexpr int TokensLeft(int tokens) { return tokens < 0 ? 0 : tokens > STARTING_TOKENS ? STARTING_TOKENS : tokens; }

/// The suit and rank of a card index of the full reference deck (8 x suit + rank - 7).
constexpr Suit SuitOfIndex(int index) { return rules::SuitOf(index); }
constexpr Rank RankOfIndex(int index) { return rules::RankOf(index); }

// Deal positions 0-31 of the shared order: each batch of 16 gives four cards to seats 0, 3, 2, 1.
int DealSeat(int position);
int DealSlot(int position);

/// True when `order` holds each card index 0-31 exactly once.
bool IsDeckPermutation(std::span<const std::int32_t> order);

/// One lobby player as the seating sees it.
struct SeatCandidate {
    int playerId = 0;
    bool isMaster = false;
    bool isPartner = false;
};
/// For each seat, the position in `candidates` of the player seated there, -1 for none: the first
/// master (by ascending id) at 0, the first partner at 2, the others by ascending id.
std::array<int, SEATS> AssignSeats(std::span<const SeatCandidate> candidates);

/// A round's result by the token rule: the losing team loses 1, 2 when it chose trump, 3 for all eight.
struct RoundOutcome {
    int tokens = 0;
    bool t1Won = false;
    bool draw = false;
    bool isKapothi = false;
    int team1Tokens = 0;
    int team2Tokens = 0;
    bool MatchOver() const { return team1Tokens == 0 || team2Tokens == 0; }
};
RoundOutcome ApplyTokenRule(int t1Score, int t2Score, int selector, int team1Tokens, int team2Tokens);

/// The seat of the winning card among `plays` (seat, card index), in the order played.
using rules::Play;
int TrickWinnerSeat(std::span<const Play> plays, Suit trump);

/// Why the authority refused what a peer sent; Accepted when it did not.
enum class Verdict {
    Accepted,
    WrongState,
    TrickFull,
    BadSeat,
    BadCard,
    NotSeatedPlayer,
    NotYourTurn,
    NotInHand,
    MustFollowSuit,
    AlreadyConfirmed,
    BadSuit,
};
const char* VerdictText(Verdict verdict);

/// The authority's record of the round in play.
class MatchReferee {
public:
    /// A new round from the shared order (a permutation): every seat holds its eight cards.
    void StartRound(std::span<const std::int32_t> order);

    /// A card from `senderId` for `seat`; `seatPlayerId` is the player seated there (0 for none).
    Verdict CheckPlay(GameState state, int cardsPlayedInTrick, int currentTurn, int senderId, int seatPlayerId,
                      int seat, int cardIndex) const;
    /// Records an accepted card; the first of a trick starts a new trick record.
    void RecordPlay(int seat, int cardIndex);
    /// The trump of the round from `senderId`; `selectorPlayerId` is the player at the selector's seat.
    Verdict CheckTrump(GameState state, int senderId, int selectorPlayerId, int suit) const;
    void RecordTrump() { trumpConfirmed_ = true; }

    /// Counts a seat report from `playerId`; false when that player already reported.
    bool CountReport(int playerId) { return reported_.insert(playerId).second; }
    int DistinctReports() const { return static_cast<int>(reported_.size()); }
    /// True once, for the start of the match.
    bool TakeStart();

    const std::vector<Play>& Trick() const { return round_.trick; }
    void ClearTrick() { round_.trick.clear(); }
    /// The cards of `seat` dealt this round and not yet played.
    std::vector<int> Hand(int seat) const;
    /// The finished trick by seat: the card index each seat played, -1 where none.
    std::array<int, SEATS> TrickCardsBySeat() const;

private:
    TableRound round_;
    bool dealt_ = false;
    bool trumpConfirmed_ = false;
    std::set<int> reported_;
    bool started_ = false;
};

/// What `RPC_TrickFinished` may carry: four entries, each -1 or a card index.
bool IsValidTrickCards(std::span<const std::int32_t> cardIDs);

/// Whether a forced shutdown may act: sent by the session's master client or by this peer.
constexpr bool AcceptsShutdownFrom(int senderId, int masterId, int localId) {
    return senderId != 0 && (senderId == masterId || senderId == localId);
}

}  // namespace match
}  // namespace zuv
