#pragma once
// One round at a table as plain data: the four hands, the trick on the table, the trump, whose
// turn it is and the tricks each team has taken, with the rules applied to them. The bot table
// and the networked match's authority both keep their round in one.
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "Scripts/Core/TableRules.h"

namespace zuv {

class TableRound {
public:
    /// Each seat's cards (card indices) in the order they were dealt.
    std::array<std::vector<int>, rules::SEATS> hands{};
    /// The trick on the table, in the order played.
    std::vector<rules::Play> trick;
    Suit trump = Suit::Clubs;
    int turn = 0;
    int team1Tricks = 0;
    int team2Tricks = 0;

    /// Empty hands, no trick and no tricks taken.
    void Clear();
    void Deal(int seat, int card);
    bool Holds(int seat, int card) const;
    /// The suit of the trick's first card; none before it is led.
    std::optional<Suit> LedSuit() const;
    /// Whether `seat` may play `card` now (it follows suit or cannot).
    bool IsLegal(int seat, int card) const;
    /// The card leaves the hand that held it and lies on the trick for `seat`.
    void Play(int seat, int card);
    /// The seat whose card wins the trick so far (0 for an empty trick).
    int TrickWinner() const;
    /// Counts a won trick for the team of `winnerSeat`.
    void CountTrick(int winnerSeat);
    int TricksTaken() const { return team1Tricks + team2Tricks; }
};

}  // namespace zuv
