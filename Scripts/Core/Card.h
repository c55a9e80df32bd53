#pragma once
// The card as data: its suit, its rank and its face picture, shared by reference between
// the deck, the card on the table and the record of the last trick.
#include <memory>
#include <string>

namespace zuv {

class Sprite;

enum class Suit : int { Clubs = 0, Diamonds = 1, Spades = 2, Hearts = 3 };

/// A higher value beats a lower one within a suit.
enum class Rank : int { Seven = 7, Eight = 8, Nine = 9, Ten = 10, Jack = 11, Queen = 12, King = 13, Ace = 14 };

constexpr Suit kAllSuits[] = {Suit::Clubs, Suit::Diamonds, Suit::Spades, Suit::Hearts};
constexpr Rank kAllRanks[] = {Rank::Seven, Rank::Eight, Rank::Nine, Rank::Ten,
                              Rank::Jack,  Rank::Queen, Rank::King, Rank::Ace};

/// The enumerations' member names, as logs, object names and face sprite names use them.
const char* SuitName(Suit suit);
const char* RankName(Rank rank);

struct CardData {
    CardData(Suit s, Rank r, const Sprite* img) : suit(s), rank(r), cardImage(img) {}

    Suit suit;
    Rank rank;
    const Sprite* cardImage;

    /// Two records show the same card when suit and rank are equal.
    bool SameCard(const CardData& other) const { return suit == other.suit && rank == other.rank; }
};

using CardRef = std::shared_ptr<CardData>;

/// A card's position in a deck built from all 32 faces: 8 x suit + (rank - 7).
constexpr int CardIndex(Suit suit, Rank rank) { return 8 * static_cast<int>(suit) + (static_cast<int>(rank) - 7); }

/// The face sprite's name of a card: "Clubs_Seven" (the skin may add "_0").
std::string FaceSpriteName(Suit suit, Rank rank);

}  // namespace zuv
