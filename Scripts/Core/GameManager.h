#pragma once
// The bot table's manager: one round against three bots (or the one-trick practice table),
// from the trump phase through the turns, the human's taps and the bots' plays, trick
// resolution and collection, to the token rule and the next round or the match result.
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
    static constexpr const char* PREF_CURRENT_WAGER = "CurrentWager";
    static constexpr int DEFAULT_WAGER = 10;

    // The flow's delays: bots and resolution on the game clock, the hand-offs in real time.
    static constexpr double BOT_TRUMP_DELAY = 1.0;
    static constexpr double BOT_PLAY_DELAY = 1.0;
    static constexpr double RESOLVE_DELAY = 1.5;
    static constexpr double RELAY_DELAY = 0.1;
    static constexpr double REGISTRATION_DELAY = 1.0;
    static constexpr double ROUND_POPUP_DELAY = 1.0;
    static constexpr double MATCH_RESULT_DELAY = 1.5;

    // Seats and teams: team 1 is seats 0 and 2; play and dealing go 0, 3, 2, 1.
    static constexpr bool IsTeam1Seat(int seat) { return (seat & ~2) == 0; }
    static constexpr int NextSeat(int seat) { return (seat + 3) % 4; }

    /// The position in `plays` (in the order played) of the card that wins the trick.
    static size_t WinningPlay(std::span<const CardData* const> plays, Suit trump);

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

    /// Set once play begins, so a repeated start (a second trump confirmation) cannot reset the round.
    bool playStarted_ = false;
};

}  // namespace zuv
