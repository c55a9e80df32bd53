/*
 * Stores a round's state and leaves suit, legality and winner decisions to the functions in
 * `rules`. `Play` checks neither turn nor legality, so callers ask `IsLegal` beforehand. No method
 * here changes `turn` or `trump`, and only `Clear` empties the trick, resetting the trick counts
 * with it.
 */
#include "Scripts/Core/TableRound.h"

#include <algorithm>

namespace zuv {

void TableRound::Clear() {
    for (std::vector<int>& hand : hands) hand.clear();
    trick.clear();
    team1Tricks = 0;
    team2Tricks = 0;
}

void TableRound::Deal(int seat, int card) {
    if (rules::IsSeat(seat)) hands[static_cast<size_t>(seat)].push_back(card);
}

bool TableRound::Holds(int seat, int card) const {
    if (!rules::IsSeat(seat)) return false;
    const std::vector<int>& hand = hands[static_cast<size_t>(seat)];
    return std::find(hand.begin(), hand.end(), card) != hand.end();
}

std::optional<Suit> TableRound::LedSuit() const {
    if (trick.empty()) return std::nullopt;
    return rules::SuitOf(trick.front().cardIndex);
}

bool TableRound::IsLegal(int seat, int card) const {
    if (!rules::IsSeat(seat)) return false;
    return rules::IsLegal(hands[static_cast<size_t>(seat)], LedSuit(), card);
}

void TableRound::Play(int seat, int card) {
    for (std::vector<int>& hand : hands) std::erase(hand, card);
    trick.push_back({seat, card});
}

int TableRound::TrickWinner() const {
    if (trick.empty()) return 0;
    // `WinningPlay` gives a position in the trick, not a seat, and its 0 for no plays would index
    // an empty vector without the test above.
    return trick[rules::WinningPlay(trick, trump)].seat;
}

void TableRound::CountTrick(int winnerSeat) {
    if (rules::IsTeam1Seat(winnerSeat))
        ++team1Tricks;
    else
        ++team2Tricks;
}

}  // namespace zuv
