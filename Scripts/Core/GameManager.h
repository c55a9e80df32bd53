#pragma once
// The bot table's manager: who chooses trump and leads, the follow-suit test, the trick
// winner, the record of the last trick, and the selection and play of cards.
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "Engine/Core/Component.h"
#include "Scripts/Core/Card.h"

namespace zuv {

class CardObject;

/// The last finished trick: the winning seat and the card each seat played (empty when none).
struct TrickRecord {
    int winnerIndex = 0;
    std::array<CardRef, 4> playedCards{};
};

class GameManager : public Behaviour {
public:
    static inline Ref<GameManager> Instance;

    bool isPracticeMode = false;
    int currentPlayerIndex = 0;
    int trumpSelectorIndex = 0;
    std::vector<Ref<CardObject>> currentTrick;
    int team1Tricks = 0;
    int team2Tricks = 0;
    std::optional<TrickRecord> lastTrickRecord;
    Ref<CardObject> currentlySelectedCard;

    static constexpr const char* PREF_TRUMP_SELECTOR = "TrumpSelectorIndex";

    // Seats and teams: team 1 is seats 0 and 2; play and dealing go 0, 3, 2, 1.
    static constexpr bool IsTeam1Seat(int seat) { return (seat & ~2) == 0; }
    static constexpr int NextSeat(int seat) { return (seat + 3) % 4; }

    /// The position in `plays` (in the order played) of the card that wins the trick.
    static size_t WinningPlay(std::span<const CardData* const> plays, Suit trump);

    void Awake() override;
    void Start() override;
    void OnApplicationQuit() override;

    /// The trump phase, after the deck manager's first batch.
    void OnFirstDealCompleted();
    void InitializeRound();
    void PickRandomTrumpAI();
    /// Play, after the second batch: the trump selector leads.
    void StartGame();
    void StartTurn();
    void NextTurn();
    void EnablePlayerHand(bool enable);

    /// The follow-suit test for the seat whose turn it is.
    bool IsValidMove(CardObject* cardToCheck);
    void OnCardSelected(CardObject* card);
    void OnCardPlayed(CardObject* card);
    void RecordLastTrick(const std::vector<Ref<CardObject>>& trickCards, int winnerIndex);
};

}  // namespace zuv
