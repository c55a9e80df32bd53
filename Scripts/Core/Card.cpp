/*
 * Turns suits and ranks into the fixed names that card objects and face sprites are built from.
 */
#include "Scripts/Core/Card.h"

namespace zuv {

const char* SuitName(Suit suit) {
    switch (suit) {
        case Suit::Clubs: return "Clubs";
        case Suit::Diamonds: return "Diamonds";
        case Suit::Spades: return "Spades";
        case Suit::Hearts: return "Hearts";
    }
    // Reached only by a value outside the enumeration, such as a bad cast from an integer.
    return "?";
}

const char* RankName(Rank rank) {
    switch (rank) {
        case Rank::Seven: return "Seven";
        case Rank::Eight: return "Eight";
        case Rank::Nine: return "Nine";
        case Rank::Ten: return "Ten";
        case Rank::Jack: return "Jack";
        case Rank::Queen: return "Queen";
        case Rank::King: return "King";
        case Rank::Ace: return "Ace";
    }
    return "?";
}

// Suit comes first here, "Hearts_Queen", the reverse of the card object's own name,
// "Queen_Hearts".
std::string FaceSpriteName(Suit suit, Rank rank) { return std::string(SuitName(suit)) + "_" + RankName(rank); }

}  // namespace zuv
