/*
 * Pure functions over card indices that keep no state, so the same input gives the same answer
 * wherever a round is kept.
 */
#include "Scripts/Core/TableRules.h"

#include <algorithm>

namespace zuv::rules {

size_t WinningPlay(std::span<const Play> plays, Suit trump) {
    if (plays.empty()) return 0;
    const Suit led = SuitOf(plays[0].cardIndex);
    size_t best = 0;
    for (size_t i = 1; i < plays.size(); ++i) {
        const int card = plays[i].cardIndex;
        const int winner = plays[best].cardIndex;
        const bool cardTrump = SuitOf(card) == trump;
        const bool winnerTrump = SuitOf(winner) == trump;
        const bool higher = RankOf(card) > RankOf(winner);
        // With suit 0 led and suit 1 trump, cards 7, 8, 15, 20 move `best` from 0 to 1 to 2; card
        // 20 is neither trump nor led suit and cannot win.
        if (cardTrump && !winnerTrump)
            best = i;
        else if (cardTrump && winnerTrump && higher)
            best = i;
        else if (!cardTrump && SuitOf(card) == led && !winnerTrump && higher)
            best = i;
    }
    return best;
}

bool IsLegal(std::span<const int> hand, std::optional<Suit> led, int card) {
    if (!led || SuitOf(card) == *led) return true;
    // Only suits are compared; whether `card` is in `hand` is not checked.
    return std::none_of(hand.begin(), hand.end(), [&](int held) { return SuitOf(held) == *led; });
}

std::vector<int> LegalCards(std::span<const int> hand, std::optional<Suit> led) {
    std::vector<int> legal;
    for (int card : hand)
        if (IsLegal(hand, led, card)) legal.push_back(card);
    return legal;
}

int TokensMoved(int t1Tricks, int t2Tricks, int trumpSelector) {
    if (t1Tricks == t2Tricks) return 0;
    const bool team1Won = t1Tricks > t2Tricks;
    const int winnerTricks = team1Won ? t1Tricks : t2Tricks;
    const bool loserChoseTrump = IsTeam1Seat(trumpSelector) != team1Won;
    // A clean sweep outranks the trump choice: 8-0 gives 3 for any selector, 5-3 gives 2 with
    // selector 1 and 1 with selector 2, and 3-5 with selector 0 gives -2.
    const int lost = winnerTricks == TRICKS_PER_ROUND ? 3 : loserChoseTrump ? 2 : 1;
    return team1Won ? lost : -lost;
}

}  // namespace zuv::rules
