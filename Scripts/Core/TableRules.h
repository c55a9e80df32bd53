#pragma once
// The game's rules as plain values, the same at the bot table and in the networked match:
// seats and teams, the deal order, the trick winner, following suit and the token rule.
// Cards are card indices of the full reference deck (8 x suit + rank - 7).
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "Scripts/Core/Card.h"

namespace zuv::rules {

inline constexpr int SEATS = 4;
inline constexpr int DECK_SIZE = 32;
inline constexpr int TRICKS_PER_ROUND = 8;

// Seats and teams: team 1 is seats 0 and 2; play and dealing go 0, 3, 2, 1.
constexpr bool IsSeat(int seat) { return seat >= 0 && seat < SEATS; }
constexpr bool IsTeam1Seat(int seat) { return seat == 0 || seat == 2; }
constexpr int NextSeat(int seat) { return (seat + 3) % SEATS; }
/// The seats in the order every batch deals them.
inline constexpr std::array<int, SEATS> DEAL_ORDER{0, 3, 2, 1};

constexpr bool IsCardIndex(int index) { return index >= 0 && index < DECK_SIZE; }
constexpr Suit SuitOf(int index) { return static_cast<Suit>(index / 8); }
constexpr Rank RankOf(int index) { return static_cast<Rank>(index % 8 + 7); }

/// A card on the trick: the seat that played it and its card index.
struct Play {
    int seat = 0;
    int cardIndex = 0;
};

/// The position in `plays` (in the order played) of the card that wins the trick: the highest
/// trump, else the highest card of the led suit. 0 for no plays.
size_t WinningPlay(std::span<const Play> plays, Suit trump);

/// Following suit: with `led` set, a card of another suit is legal only while `hand` holds none of it.
bool IsLegal(std::span<const int> hand, std::optional<Suit> led, int card);
/// The cards of `hand` that are legal, in the hand's order.
std::vector<int> LegalCards(std::span<const int> hand, std::optional<Suit> led);

/// The token rule: the tokens the losing team loses for a round's tricks, 1, 2 when it chose
/// trump, 3 when the winners took all eight; positive when team 2 loses them, 0 for a draw.
int TokensMoved(int t1Tricks, int t2Tricks, int trumpSelector);

}  // namespace zuv::rules
