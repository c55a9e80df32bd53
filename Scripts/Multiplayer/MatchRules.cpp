/*
 * Holds the match rules that need no scene or network: seating, dealing order, token scoring and
 * the checks on players' moves. The free functions work only from their arguments. MatchReferee
 * keeps one round's hands and current trick: StartRound deals them, CheckPlay judges a move
 * without changing anything, and RecordPlay applies it, so a caller checks first and records
 * after.
 */
#include "Scripts/Multiplayer/MatchRules.h"

#include <algorithm>
#include <numeric>

namespace zuv::match {
namespace {

// Row is the viewer's seat, column the target's; the entry is how many seats the target sits after
// the viewer. From seat 1, seat 3 gives 2, and one's own seat gives 0.
constexpr int VISUAL_TABLE[SEATS][SEATS] = {{0, 1, 2, 3}, {3, 0, 1, 2}, {2, 3, 0, 1}, {1, 2, 3, 0}};

}  // namespace

int VisualIndex(int targetSeat, int mySeat) {
    if (!IsSeat(mySeat) || !IsSeat(targetSeat)) return targetSeat;
    return VISUAL_TABLE[mySeat][targetSeat];
}

// Cards go out in packets of four, and the seat order repeats after sixteen. Position 21 gives 21
// % 16 = 5, then 5 / 4 = 1, the second seat in the order; DealSlot puts it at 1 + 4 = 5 in that
// hand.
int DealSeat(int position) { return rules::DEAL_ORDER[static_cast<size_t>((position % 16) / 4)]; }

int DealSlot(int position) { return position % 4 + (position >= 16 ? 4 : 0); }

bool IsDeckPermutation(std::span<const std::int32_t> order) {
    if (order.size() != DECK_SIZE) return false;
    std::array<bool, DECK_SIZE> seen{};
    for (std::int32_t index : order) {
        // The range test comes first because the index is then used to address `seen`.
        if (!IsCardIndex(index) || seen[static_cast<size_t>(index)]) return false;
        seen[static_cast<size_t>(index)] = true;
    }
    return true;
}

// Sorting by player id makes the seating independent of the order in which a peer lists the
// players. The host takes seat 0, the partner seat 2 opposite, the others seats 1 and 3. For ids 4
// (partner), 1 (host), 3, 2 the result is positions {1, 3, 0, 2}; with no partner, seats 1 to 3
// fill in id order.
std::array<int, SEATS> AssignSeats(std::span<const SeatCandidate> candidates) {
    std::vector<int> order(candidates.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return candidates[a].playerId < candidates[b].playerId; });
    int host = -1;
    int partner = -1;
    for (int i : order) {
        if (host < 0 && candidates[i].isMaster) host = i;
        if (partner < 0 && candidates[i].isPartner) partner = i;
    }
    std::vector<int> others;
    for (int i : order)
        if (i != host) others.push_back(i);
    std::array<int, SEATS> seats{-1, -1, -1, -1};
    if (host >= 0) seats[0] = host;
    if (partner >= 0) {
        seats[2] = partner;
        std::erase(others, partner);
        if (others.size() > 0) seats[1] = others[0];
        if (others.size() > 1) seats[3] = others[1];
    } else {
        for (size_t k = 0; k < 3 && k < others.size(); ++k) seats[k + 1] = others[k];
    }
    return seats;
}

// The sign of `moved` names the loser: negative takes from team 1, positive from team 2, and the
// other side's count is unchanged. Counts stop at zero while `tokens` keeps the full amount: a
// move of -2 against 1 token reports 2 and leaves 0.
RoundOutcome ApplyTokenRule(int t1Score, int t2Score, int selector, int team1Tokens, int team2Tokens) {
    RoundOutcome out;
    const int moved = rules::TokensMoved(t1Score, t2Score, selector);
    out.tokens = moved < 0 ? -moved : moved;
    out.t1Won = t1Score > t2Score;
    out.draw = moved == 0;
    out.isKapothi = std::max(t1Score, t2Score) == rules::TRICKS_PER_ROUND && !out.draw;
    out.team1Tokens = std::max(0, team1Tokens - (moved < 0 ? out.tokens : 0));
    out.team2Tokens = std::max(0, team2Tokens - (moved > 0 ? out.tokens : 0));
    return out;
}

int TrickWinnerSeat(std::span<const Play> plays, Suit trump) {
    if (plays.empty()) return 0;
    return plays[rules::WinningPlay(plays, trump)].seat;
}

const char* VerdictText(Verdict verdict) {
    switch (verdict) {
        case Verdict::Accepted: return "accepted";
        case Verdict::WrongState: return "not in the phase that takes it";
        case Verdict::TrickFull: return "the trick already holds four cards";
        case Verdict::BadSeat: return "no such seat";
        case Verdict::BadCard: return "no such card";
        case Verdict::NotSeatedPlayer: return "the sender is not seated there";
        case Verdict::NotYourTurn: return "not that seat's turn";
        case Verdict::NotInHand: return "the card is not in that seat's hand";
        case Verdict::MustFollowSuit: return "the seat holds the led suit";
        case Verdict::AlreadyConfirmed: return "the trump was already confirmed this round";
        case Verdict::BadSuit: return "no such suit";
    }
    return "refused";
}

// An order that is not a full permutation leaves the hands empty and dealt_ false, so CheckPlay
// accepts no card.
void MatchReferee::StartRound(std::span<const std::int32_t> order) {
    round_.Clear();
    trumpConfirmed_ = false;
    dealt_ = IsDeckPermutation(order);
    if (!dealt_) return;
    for (int p = 0; p < DECK_SIZE; ++p) round_.Deal(DealSeat(p), order[static_cast<size_t>(p)]);
}

// The first failed test decides the verdict, and the seat and card ranges are checked before the
// hand is consulted. Player id 0 marks an empty seat, which nobody can play for.
Verdict MatchReferee::CheckPlay(GameState state, int cardsPlayedInTrick, int currentTurn, int senderId,
                                int seatPlayerId, int seat, int cardIndex) const {
    if (state != GameState::Playing) return Verdict::WrongState;
    if (cardsPlayedInTrick >= 4) return Verdict::TrickFull;
    if (!IsSeat(seat)) return Verdict::BadSeat;
    if (!IsCardIndex(cardIndex)) return Verdict::BadCard;
    if (seatPlayerId == 0 || senderId != seatPlayerId) return Verdict::NotSeatedPlayer;
    if (seat != currentTurn) return Verdict::NotYourTurn;
    if (!dealt_ || !round_.Holds(seat, cardIndex)) return Verdict::NotInHand;
    // The leading card is free of the suit rule; round_.trick can still hold the previous trick at
    // that moment.
    if (cardsPlayedInTrick > 0 && !round_.IsLegal(seat, cardIndex)) return Verdict::MustFollowSuit;
    return Verdict::Accepted;
}

void MatchReferee::RecordPlay(int seat, int cardIndex) {
    if (!IsCardIndex(cardIndex)) return;
    // A full trick is kept until the next card is recorded, so TrickCardsBySeat can still report
    // it after the fourth play.
    if (round_.trick.size() >= 4) round_.trick.clear();
    round_.Play(seat, cardIndex);
}

Verdict MatchReferee::CheckTrump(GameState state, int senderId, int selectorPlayerId, int suit) const {
    if (state != GameState::TrumpSelection) return Verdict::WrongState;
    if (trumpConfirmed_) return Verdict::AlreadyConfirmed;
    if (suit < 0 || suit > 3) return Verdict::BadSuit;
    if (selectorPlayerId == 0 || senderId != selectorPlayerId) return Verdict::NotSeatedPlayer;
    return Verdict::Accepted;
}

// True for the first call only; StartRound does not reset it.
bool MatchReferee::TakeStart() {
    if (started_) return false;
    started_ = true;
    return true;
}

// Sorts a copy, leaving the referee's own hand order as it was.
std::vector<int> MatchReferee::Hand(int seat) const {
    if (!IsSeat(seat)) return {};
    std::vector<int> hand = round_.hands[static_cast<size_t>(seat)];
    std::sort(hand.begin(), hand.end());
    return hand;
}

std::array<int, SEATS> MatchReferee::TrickCardsBySeat() const {
    std::array<int, SEATS> cards{-1, -1, -1, -1};
    for (const Play& p : round_.trick)
        if (IsSeat(p.seat)) cards[static_cast<size_t>(p.seat)] = p.cardIndex;
    return cards;
}

// Expects one entry per seat, as TrickCardsBySeat returns, with -1 for a seat that has not played.
bool IsValidTrickCards(std::span<const std::int32_t> cardIDs) {
    return cardIDs.size() == SEATS &&
           std::all_of(cardIDs.begin(), cardIDs.end(), [](std::int32_t c) { return c == -1 || IsCardIndex(c); });
}

}  // namespace zuv::match
