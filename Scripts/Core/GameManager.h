#pragma once
// The bot table's manager: one round against three bots (or the one-trick practice table),
// from the trump phase through the turns, the human's taps and the bots' plays, trick
// resolution and collection, to the token rule and the next round or the match result.
#include <array>
#include <optional>
#include <vector>

#include "Engine/Core/Component.h"
#include "Scripts/Core/Card.h"
#include "Scripts/Core/TableRound.h"
#include "Scripts/Core/PrefKeys.h"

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

    /// The round in play as data: the hands as dealt, the trick, the trump, the turn and the tally.
    TableRound round;

    bool isPracticeMode = false;
    int& currentPlayerIndex = round.turn;
    int trumpSelectorIndex = 0;
    /// The trick's cards on the table, in the order played (the round's trick as objects).
    std::vector<Ref<CardObject>> currentTrick;
    int& team1Tricks = round.team1Tricks;
    int& team2Tricks = round.team2Tricks;
    std::optional<TrickRecord> lastTrickRecord;
    Ref<CardObject> currentlySelectedCard;

    static constexpr const char* PREF_TRUMP_SELECTOR = PrefKeys::TRUMP_SELECTOR_INDEX;
    static constexpr const char* PREF_CURRENT_WAGER = PrefKeys::CURRENT_WAGER;
    static constexpr int DEFAULT_WAGER = 10;

    // The flow's delays: bots and resolution on the game clock, the hand-offs in real time.
    static constexpr double BOT_TRUMP_DELAY = 1.0;
    static constexpr double BOT_PLAY_DELAY = 1.0;
    static constexpr double RESOLVE_DELAY = 1.5;
    static constexpr double RELAY_DELAY = 0.1;
    static constexpr double REGISTRATION_DELAY = 1.0;
    static constexpr double ROUND_POPUP_DELAY = 1.0;
    static constexpr double MATCH_RESULT_DELAY = 1.5;

    // Seats and teams, by the table's rules.
    static constexpr bool IsTeam1Seat(int seat) { return rules::IsTeam1Seat(seat); }
    static constexpr int NextSeat(int seat) { return rules::NextSeat(seat); }

    /// The round popup's title and message keys for a round's tricks and its trump selector.
    struct RoundKeys {
        const char* title;
        const char* message;
    };
    static RoundKeys RoundResultKeys(int t1Tricks, int t2Tricks, int selector);

    void Awake() override;
    void Start() override;
    void Update() override;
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
    /// The human's press: the topmost playable card of seat 0 under it gets the tap.
    void HandleInput();

    /// A dealt card joins its owner's hand in the round.
    void TakeIntoHand(CardObject* card);
    /// The card on the table for a card index dealt this round; none for another.
    CardObject* CardOnTable(int cardIndex) const;
    /// The card leaves its owner's hand and lies on the trick, in the round and on the table.
    void AddToTrick(CardObject* card);

    /// The follow-suit test for the seat whose turn it is.
    bool IsValidMove(CardObject* cardToCheck);
    void OnCardSelected(CardObject* card);
    void OnCardPlayed(CardObject* card);
    /// A bot's play: a random card of the led suit when it holds one, else any of its cards.
    void PlayAITurn();
    /// The trick's winner counts a trick; the cards fly to its seat, then the next lead or the round end.
    void ResolveTrick();
    void RecordLastTrick(const std::vector<Ref<CardObject>>& trickCards, int winnerIndex);
    /// The round's end: registration after practice, else the token rule and the next step.
    void EndGame();

private:
    Task AfterScaled(double seconds, void (GameManager::*step)());
    Task ShowMatchResultAfter(bool won);
    Task ShowRoundResultAfter(RoundKeys keys);
    Task OpenRegistrationAfter();
    void SubmitWager();
    int RoundLength() const { return isPracticeMode ? 1 : 8; }

    std::array<Ref<CardObject>, rules::DECK_SIZE> cardsOnTable_{};
    /// Set once play begins, so a repeated start (a second trump confirmation) cannot reset the round.
    bool playStarted_ = false;
};

}  // namespace zuv
