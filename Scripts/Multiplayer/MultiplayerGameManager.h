#pragma once
// The networked match: its shared state and nine messages, seating from the lobby players,
// the trump exchange, card play checked by the state authority, trick and round resolution,
// the match end, and the teardown that sends every peer back to the main menu.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Core/GameObject.h"
#include "Scripts/Core/Card.h"
#include "Scripts/Multiplayer/MatchRules.h"
#include "Session/Client/SessionRunner.h"

namespace zuv {

class CardObject;
class LobbyPlayer;

struct TrickCardInfo {
    int PlayerIndex = 0;
    CardData Data{Suit::Clubs, Rank::Seven, nullptr};
};

struct TrickHistoryData {
    int winnerIndex = 0;
    std::optional<std::vector<int>> playedCardIndices;
};

class MultiplayerGameManager : public NetworkedBehaviour, public SessionCallbacks {
public:
    static inline Ref<MultiplayerGameManager> Instance;

    // The state block, one word each, written by the state authority.
    session::Networked<GameState> CurrentState{this, "CurrentState", GameState::Waiting};
    session::Networked<int> CurrentPlayerTurn{this, "CurrentPlayerTurn", 0};
    session::Networked<int> TrumpSelectorIndex{this, "TrumpSelectorIndex", 0};
    session::Networked<Suit> CurrentTrumpSuit{this, "CurrentTrumpSuit", Suit::Clubs};
    session::Networked<Suit> CurrentLeadSuit{this, "CurrentLeadSuit", Suit::Clubs};
    session::Networked<int> CardsPlayedInTrick{this, "CardsPlayedInTrick", 0};
    session::Networked<int> Team1Score{this, "Team1Score", 0};
    session::Networked<int> Team2Score{this, "Team2Score", 0};
    session::Networked<int> Team1Tokens{this, "Team1Tokens", match::STARTING_TOKENS};
    session::Networked<int> Team2Tokens{this, "Team2Tokens", match::STARTING_TOKENS};
    session::Networked<int> PlayersReadyCount{this, "PlayersReadyCount", 0};
    session::Networked<bool> SessionKillSignal{this, "SessionKillSignal", false, [this] { OnKillSignalChanged(); }};

    // The nine messages, in their order.
    void RPC_ForceAllShutdown(std::string reason);
    void RPC_NotifySceneLoaded();
    void RPC_ConfirmTrump(Suit suit);
    void RPC_OnTrumpChosen(Suit suit);
    void RPC_PlayCard(int cardIndex, int playerIndex);
    void RPC_ShowCardPlayed(int cardIndex, int playerIndex, int nextTurnIndex);
    void RPC_TrickFinished(int winnerIndex, std::vector<std::int32_t> cardIDs);
    void RPC_RoundOver(int t1Score, int t2Score, int tokens, bool t1Won, bool draw, bool isKapothi);
    void RPC_GameOver(bool t1WonGame);

    session::RemoteCall<&MultiplayerGameManager::RPC_ForceAllShutdown> ForceAllShutdown{
        this, "RPC_ForceAllShutdown", {session::RPC_FROM_ANY_PEER, session::RpcTargets::AllPeers, true}};
    session::RemoteCall<&MultiplayerGameManager::RPC_NotifySceneLoaded> NotifySceneLoaded{
        this, "RPC_NotifySceneLoaded", {session::RPC_FROM_ANY_PEER, session::RpcTargets::StateAuthority}};
    session::RemoteCall<&MultiplayerGameManager::RPC_ConfirmTrump> ConfirmTrump{
        this, "RPC_ConfirmTrump", {session::RPC_FROM_ANY_PEER, session::RpcTargets::StateAuthority}};
    session::RemoteCall<&MultiplayerGameManager::RPC_OnTrumpChosen> OnTrumpChosen{
        this, "RPC_OnTrumpChosen", {session::RPC_FROM_STATE_AUTHORITY, session::RpcTargets::AllPeers}};
    session::RemoteCall<&MultiplayerGameManager::RPC_PlayCard> PlayCard{
        this, "RPC_PlayCard", {session::RPC_FROM_ANY_PEER, session::RpcTargets::StateAuthority}};
    session::RemoteCall<&MultiplayerGameManager::RPC_ShowCardPlayed> ShowCardPlayed{
        this, "RPC_ShowCardPlayed", {session::RPC_FROM_STATE_AUTHORITY, session::RpcTargets::AllPeers}};
    session::RemoteCall<&MultiplayerGameManager::RPC_TrickFinished> TrickFinished{
        this, "RPC_TrickFinished", {session::RPC_FROM_STATE_AUTHORITY, session::RpcTargets::AllPeers}};
    session::RemoteCall<&MultiplayerGameManager::RPC_RoundOver> RoundOver{
        this, "RPC_RoundOver", {session::RPC_FROM_STATE_AUTHORITY, session::RpcTargets::AllPeers}};
    session::RemoteCall<&MultiplayerGameManager::RPC_GameOver> GameOver{
        this, "RPC_GameOver", {session::RPC_FROM_STATE_AUTHORITY, session::RpcTargets::AllPeers}};

    // Delays of the flow, in scaled time unless said.
    static constexpr double SEAT_LOOK_INTERVAL = 0.5;
    static constexpr double SEAT_TIMEOUT = 20.0;
    static constexpr double START_DELAY = 1.0;
    static constexpr double SECOND_DEAL_DELAY = 1.5;
    static constexpr double RESOLVE_DELAY = 1.5;
    static constexpr double ROUND_END_DELAY = 2.0;
    static constexpr double NEXT_ROUND_DELAY = 4.0;
    static constexpr double RELAY_DELAY = 0.1;  // real time
    /// What the main menu's toast says when the connection to the session server was lost.
    static constexpr const char* LOST_CONNECTION_KEY = "err_lost_conn";

    TrickHistoryData LastTrickHistory;
    std::map<int, Ref<LobbyPlayer>> SeatMapping;
    std::array<Ref<GameObject>, 4> seatTransforms{};
    std::array<Ref<GameObject>, 4> playSlots{};

    void Awake() override;
    void Update() override;

    void Spawned() override;
    void Despawned() override;
    void NetworkRender() override;

    // Seating and the start.
    int GetLocalPlayerSeatIndex() const;
    /// The player id seated at `seat`, 0 when the seat is empty.
    int PlayerAtSeat(int seat) const;

    // Trump choice.
    void OnDealBatchComplete(bool isFirstBatch);
    void CheckIfItIsMyTurnToSelect();
    void PlayerSelectedTrump(int suit);

    // Card play on the local peer.
    void HandleInput(int mySeat);
    bool IsValidMove(CardObject* cardToCheck);
    void OnCardSelected(CardObject* card);
    void OnCardPlayed(CardObject* card);
    int CalculateTrickWinner() const;
    static int GetVisualIndex(int targetServerIndex, int myServerIndex) { return match::VisualIndex(targetServerIndex, myServerIndex); }

    // Round and match end, on the authority.
    void HandleRoundEnd();

    // Teardown.
    void OnKillSignalChanged();
    void ForceDisconnect(const std::string& reason);
    bool IsShuttingDown() const { return _isShuttingDown; }
    /// From now on this peer's teardown leaves the next scene to its caller (logout starts over
    /// instead of returning to the main menu), and the watcher no longer redirects.
    void LeaveNextSceneToCaller();

    void OnPlayerLeft(session::SessionClient& client, PlayerRef player) override;
    void OnShutdown(session::SessionClient& client, ShutdownReason reason) override;
    void OnDisconnectedFromServer(session::SessionClient& client, ShutdownReason reason) override;

    /// The authority's record of the round in play.
    const match::MatchReferee& Referee() const { return _referee; }

private:
    Task InitializeSeatsRoutine();
    /// One look for the lobby players: how many there are; four or more are seated and reported once.
    size_t LookForSeats();
    Task StartGameRoutine();
    Task TriggerSecondDeal();
    Task ResolveTrickRoutine();
    Task ResetRoundRoutine();
    Task RelayHandAfter();
    /// The teardown: the runner's shutdown still sends the call and kill signal raised just before.
    void ImmediateShutdownRoutine();
    void EndSessionForAll(const std::string& reason);
    SessionRunner* FindRunner() const;
    void LoadMainMenuNow() const;
    /// Tells the main menu this teardown leads to why the match ended (not when leaving for elsewhere).
    void TellWhy(const std::string& reason) const;

    bool _hasNotifiedReady = false;
    bool _wasIOriginalHost = false;
    bool _isShuttingDown = false;
    bool _returnsToMainMenu = true;
    int _lastT1 = 0;
    int _lastT2 = 0;
    int _lastT1Tokens = -1;
    int _lastT2Tokens = -1;
    std::optional<Suit> _lastTrumpSuit;  // none until the first one is shown
    /// The trump selector last lit; the first round's, seat 0, is lit when the match object is spawned.
    int _lastSelector = 0;
    Ref<CardObject> _currentlySelectedCard;
    std::vector<TrickCardInfo> _currentTrickCards;
    /// Set when this peer sent its card and cleared when a card is shown, so a second tap sends nothing.
    bool _playPending = false;
    match::MatchReferee _referee;
    Ref<SessionRunner> _runner;
};

}  // namespace zuv
