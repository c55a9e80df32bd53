/*
 * Runs a four-seat trick-taking card match across networked peers, from seating through dealing,
 * trump choice, tricks, rounds and match end to the return to the main menu. A peer's choice or
 * card goes as a request to the state authority, which checks it with the referee, updates the
 * networked state and then broadcasts a message that makes the peers show the result. Coroutines
 * on the authority supply the pauses and move the match on: a fourth card starts trick resolution,
 * a full round starts token scoring, and that leads to a new deal or the end. Rendering compares
 * the networked values with the ones last shown and refreshes the interface on a difference. The
 * teardown paths share one shutting-down flag, which keeps a second trigger from repeating the
 * work of the first.
 */
#include "Scripts/Multiplayer/MultiplayerGameManager.h"

#include <algorithm>

#include "Engine/Core/Input.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/World.h"
#include "Scripts/Core/AudioManager.h"
#include "Scripts/Core/CardObject.h"
#include "Scripts/Core/LeaderboardAPI.h"
#include "Scripts/Core/SceneLoader.h"
#include "Scripts/Core/SceneNames.h"
#include "Scripts/Multiplayer/LobbyPlayer.h"
#include "Scripts/Multiplayer/MatchEndNotice.h"
#include "Scripts/Multiplayer/MultiplayerDeckManager.h"
#include "Scripts/Multiplayer/MultiplayerGameMenuController.h"
#include "Scripts/Multiplayer/MultiplayerUIManager.h"
#include "Scripts/Multiplayer/NetworkSessionWatcher.h"
#include "Scripts/UI/LocalizationManager.h"

namespace zuv {

void MultiplayerGameManager::Awake() { Instance = this; }

// Tries the cheapest source first: the cached reference, then the runner of the spawned object,
// and last a search of the world. Runner() is asked only while spawned, and the result can still
// be null, so callers test it.
SessionRunner* MultiplayerGameManager::FindRunner() const {
    if (SessionRunner* r = _runner.Get()) return r;
    if (IsSpawned())
        if (SessionRunner* r = Runner()) return r;
    return World::Current().FindObjectOfType<SessionRunner>();
}

// Seating and the start of the match.

void MultiplayerGameManager::Spawned() {
    _runner = Runner();
    // The callbacks are registered on the cached runner, and Despawned removes them through the
    // same cached reference.
    if (SessionRunner* runner = _runner.Get()) runner->AddCallbacks(this);
    GameObject* watcherObject = GameObject::Create("SessionWatcher");
    watcherObject->AddComponent<NetworkSessionWatcher>()->Watch(gameObject());
    // The authority alone resets the shared state; the other peers read the values it writes.
    if (HasStateAuthority()) {
        CurrentState = GameState::Waiting;
        CurrentPlayerTurn = 0;
        TrumpSelectorIndex = 0;
        CardsPlayedInTrick = 0;
        Team1Score = 0;
        Team2Score = 0;
        Team1Tokens = match::STARTING_TOKENS;
        Team2Tokens = match::STARTING_TOKENS;
        SessionKillSignal = false;
    }
    if (SceneLoader* loader = SceneLoader::Instance.Get()) loader->HideLoadingScreen();
    StartCoroutine(InitializeSeatsRoutine());
    if (MultiplayerUIManager* ui = MultiplayerUIManager::Instance.Get()) {
        ui->SetupUI();
        ui->HighlightCurrentPlayer(CurrentPlayerTurn);
        ui->UpdateScores(Team1Score, Team2Score);
    }
    SessionRunner* runner = _runner.Get();
    // Remembered once at spawn, so that NetworkRender can later tell a peer that became master
    // client during the match from the one that started it.
    _wasIOriginalHost = runner && runner->IsMasterClient();
}

Task MultiplayerGameManager::InitializeSeatsRoutine() {
    double waited = 0;
    for (size_t found = LookForSeats(); found < 4; found = LookForSeats()) {
        waited += SEAT_LOOK_INTERVAL;
        if (waited >= SEAT_TIMEOUT) {
            Log::Error("Timeout: Could not find 4 players. Disconnecting...");
            ForceDisconnect("Game Cancelled: Not enough players.");
            co_return;
        }
        // Logs only when a look happens to land on a frame number divisible by 60, which keeps the
        // wait from filling the log.
        if (Time::frameCount() % 60 == 0) Log::Info("Waiting for players... Found " + std::to_string(found) + "/4");
        co_await WaitForSeconds(SEAT_LOOK_INTERVAL);
    }
}

// Returns how many spawned lobby players were seen. Below four it leaves SeatMapping untouched and
// the caller looks again; from four on it rebuilds the mapping and reports this peer as ready.
size_t MultiplayerGameManager::LookForSeats() {
    std::vector<LobbyPlayer*> found;
    if (SessionRunner* runner = FindRunner())
        for (const Ref<NetworkedBehaviour>& object : runner->Objects())
            if (auto* player = dynamic_cast<LobbyPlayer*>(object.Get()); player && player->IsSpawned())
                found.push_back(player);
    if (found.size() < 4) return found.size();
    // AssignSeats answers by seat: each entry is an index into found, and a negative one means
    // nobody got that seat. The mapping is cleared first so that no earlier occupant survives.
    const auto seats = LobbyPlayer::AssignSeats(found);
    SeatMapping.clear();
    for (int seat = 0; seat < match::SEATS; ++seat) {
        const int who = seats[static_cast<size_t>(seat)];
        GameObject* anchor = seatTransforms[static_cast<size_t>(seat)].Get();
        if (who >= 0) SeatMapping[seat] = found[static_cast<size_t>(who)];
        if (who >= 0 && anchor) {
            found[static_cast<size_t>(who)]->transform().SetPosition(anchor->transform().position());
        } else {
            Log::Error("CRITICAL: Seat " + std::to_string(seat) + " was not assigned correctly!");
        }
    }
    if (!_hasNotifiedReady) {
        NotifySceneLoaded();
        _hasNotifiedReady = true;
    }
    return found.size();
}

// The first pass finds the lobby player this peer has input authority over, the second the lowest
// seat that refers to it, since the map is walked in key order. Returns -1 before seating is done
// or when no seated player is ours, so callers must test for -1 before using the result as a seat.
int MultiplayerGameManager::GetLocalPlayerSeatIndex() const {
    const LobbyPlayer* mine = nullptr;
    for (const auto& [seat, ref] : SeatMapping)
        if (const LobbyPlayer* p = ref.Get(); p && p->IsSpawned() && p->HasInputAuthority()) {
            mine = p;
            break;
        }
    if (!mine) return -1;
    for (const auto& [seat, ref] : SeatMapping)
        if (ref.Get() == mine) return seat;
    return -1;
}

int MultiplayerGameManager::PlayerAtSeat(int seat) const {
    const auto it = SeatMapping.find(seat);
    if (it == SeatMapping.end()) return 0;
    const LobbyPlayer* p = it->second.Get();
    // A seated player that is gone or no longer spawned counts as an empty seat and gives 0.
    return p && p->IsSpawned() ? static_cast<int>(p->InputAuthority().id) : 0;
}

// Runs on the state authority once for each peer's seating report. The sender id comes from the
// call's own information, and the referee refuses a repeated one, so a single peer can't fill the
// count of four by itself.
void MultiplayerGameManager::RPC_NotifySceneLoaded() {
    const int sender = static_cast<int>(CurrentRpc().source.id);
    if (!_referee.CountReport(sender)) {
        Log::Warning("A second seat report from player " + std::to_string(sender) + " is not counted.");
        return;
    }
    PlayersReadyCount = match::SeatReports(PlayersReadyCount) + 1;
    Log::Info("Player Ready! Total: " + std::to_string(PlayersReadyCount.Get()) + "/4");
    // TakeStart comes last in the condition, so short-circuiting asks the referee for the start
    // only when four reports are in and the match is still waiting.
    if (PlayersReadyCount >= 4 && CurrentState == GameState::Waiting && _referee.TakeStart())
        StartCoroutine(StartGameRoutine());
}

Task MultiplayerGameManager::StartGameRoutine() {
    co_await WaitUntil([this] { return IsSpawned() && PlayersReadyCount > 3; });
    co_await WaitForSeconds(START_DELAY);
    Log::Info("All Players Loaded. Starting Deal...");
    // Checked again after the waits, because the object may have been despawned or the authority
    // may have moved in the meantime.
    if (!IsSpawned() || !HasStateAuthority()) co_return;
    if (SessionRunner* runner = FindRunner()) runner->SetSessionFlags(false, false);
    // The state becomes Dealing before the deal begins, so the TrumpSelection set when the first
    // batch completes can't be overwritten by this line.
    CurrentState = GameState::Dealing;
    if (MultiplayerDeckManager* deck = MultiplayerDeckManager::Instance.Get()) {
        deck->Server_StartDeal(true);
        // The referee takes the order from the deck after the deal was started, so its record
        // describes the cards of this round and not those of an earlier one.
        _referee.StartRound(deck->CurrentOrder());
    }
}

// Trump choice.

void MultiplayerGameManager::OnDealBatchComplete(bool isFirstBatch) {
    if (!IsSpawned()) return;
    if (isFirstBatch) {
        if (HasStateAuthority()) CurrentState = GameState::TrumpSelection;
        CheckIfItIsMyTurnToSelect();
        return;
    }
    if (HasStateAuthority()) {
        CurrentState = GameState::Playing;
        CurrentPlayerTurn = TrumpSelectorIndex.Get();
    }
    Log::Info("Game Started! Player " + std::to_string(CurrentPlayerTurn.Get()) + "'s Turn.");
}

void MultiplayerGameManager::CheckIfItIsMyTurnToSelect() {
    const int mine = GetLocalPlayerSeatIndex();
    // The test for -1 keeps a peer without a seat from being taken for the selector.
    if (mine != -1 && mine == TrumpSelectorIndex)
        if (MultiplayerDeckManager* deck = MultiplayerDeckManager::Instance.Get()) deck->ShowTrumpSelectionUI(true);
}

void MultiplayerGameManager::PlayerSelectedTrump(int suit) {
    // The number is checked before the cast, so only 0 to 3 are sent on as a Suit.
    if (suit < 0 || suit > 3) return;
    ConfirmTrump(static_cast<Suit>(suit));
}

// Runs on the authority. The referee gets both the actual sender and the player seated at the
// selector's place, so the choice is judged by who sent it. A refused choice changes no state.
void MultiplayerGameManager::RPC_ConfirmTrump(Suit suit) {
    const int sender = static_cast<int>(CurrentRpc().source.id);
    const match::Verdict v =
        _referee.CheckTrump(CurrentState, sender, PlayerAtSeat(TrumpSelectorIndex), static_cast<int>(suit));
    if (v != match::Verdict::Accepted) {
        Log::Warning("Trump confirmation from player " + std::to_string(sender) + " refused: " + match::VerdictText(v));
        return;
    }
    _referee.RecordTrump();
    CurrentTrumpSuit = suit;
    Log::Info(std::string("Trump Selected: ") + SuitName(suit));
    // Sent to all peers; the authority's own handling of this message is what starts the second
    // deal.
    OnTrumpChosen(suit);
}

// Every peer closes its choice panel, but only the authority deals, otherwise each peer would
// start a second deal. The suit goes unused here because NetworkRender shows it from
// CurrentTrumpSuit.
void MultiplayerGameManager::RPC_OnTrumpChosen(Suit) {
    if (MultiplayerDeckManager* deck = MultiplayerDeckManager::Instance.Get()) deck->ShowTrumpSelectionUI(false);
    if (IsSpawned() && HasStateAuthority()) StartCoroutine(TriggerSecondDeal());
}

Task MultiplayerGameManager::TriggerSecondDeal() {
    co_await WaitForSeconds(SECOND_DEAL_DELAY);
    if (MultiplayerDeckManager* deck = MultiplayerDeckManager::Instance.Get()) deck->Server_StartDeal(false);
}

// Card play: the local peer's taps and checks, the authority's acceptance and resolution.

void MultiplayerGameManager::Update() {
    if (!IsSpawned() || CurrentState != GameState::Playing) return;
    const int mine = GetLocalPlayerSeatIndex();
    if (mine != -1 && mine == CurrentPlayerTurn) HandleInput(mine);
}

void MultiplayerGameManager::HandleInput(int mySeat) {
    if (Input::touchCount() < 1) return;
    const Touch touch = Input::GetTouch(0);
    // Only the frame in which the first finger goes down counts, so holding or dragging it doesn't
    // click the card again.
    if (touch.phase != TouchPhase::Began) return;
    if (CardObject* card = CardObject::PlayableCardAt(touch.position, mySeat)) card->OnClicked();
}

void MultiplayerGameManager::OnCardSelected(CardObject* card) {
    // The previous card loses its flag only if it is a different one, so choosing the same card
    // twice leaves it selected.
    if (CardObject* previous = _currentlySelectedCard.Get(); previous && previous != card) previous->isSelected = false;
    _currentlySelectedCard = card;
    if (AudioManager* audio = AudioManager::Instance.Get()) audio->PlaySelectSound();
    if (MultiplayerDeckManager* deck = MultiplayerDeckManager::Instance.Get())
        deck->UpdateHandVisuals(GetLocalPlayerSeatIndex(), seatTransforms[0], card);
}

// The local check before a card is sent; the authority judges the play again in RPC_PlayCard. It
// needs a card with data, a seated peer, the Playing state and this peer's turn.
bool MultiplayerGameManager::IsValidMove(CardObject* cardToCheck) {
    if (!IsSpawned() || !cardToCheck || !cardToCheck->myData) return false;
    const int mine = GetLocalPlayerSeatIndex();
    if (mine == -1 || mine != CurrentPlayerTurn || CurrentState != GameState::Playing) return false;
    // The count stays at four from the last card until the trick is resolved, which blocks play
    // during that pause. _playPending covers the shorter gap between sending a card and seeing it
    // shown.
    if (CardsPlayedInTrick >= 4 || _playPending) return false;
    // The leader may play anything. This must come before the legality test, because
    // CurrentLeadSuit still holds the suit of the previous trick until the authority accepts a
    // first card.
    if (CardsPlayedInTrick <= 0) return true;
    // The whole hand is needed, since whether a card is legal depends on what else the player
    // holds as well as on the lead suit.
    std::vector<int> hand;
    if (MultiplayerDeckManager* deck = MultiplayerDeckManager::Instance.Get())
        for (const CardObject* card : deck->GetMyHand(mine))
            if (card->myData) hand.push_back(CardIndex(card->myData->suit, card->myData->rank));
    return rules::IsLegal(hand, CurrentLeadSuit.Get(), CardIndex(cardToCheck->myData->suit, cardToCheck->myData->rank));
}

void MultiplayerGameManager::OnCardPlayed(CardObject* card) {
    if (!card) return;
    if (_currentlySelectedCard == card) _currentlySelectedCard.Reset();
    if (AudioManager* audio = AudioManager::Instance.Get()) audio->PlayCardPlaySound();
    card->isPlayable = false;
    MultiplayerDeckManager* deck = MultiplayerDeckManager::Instance.Get();
    const int index = deck && card->myData ? deck->GetCardIndexByData(*card->myData) : -1;
    // Raised before the card is sent, so that a shown card clears a flag that is already up;
    // raised afterwards, it could stay set if the answer were handled during the call.
    _playPending = true;
    PlayCard(index, GetLocalPlayerSeatIndex());
    StartCoroutine(RelayHandAfter());
}

Task MultiplayerGameManager::RelayHandAfter() {
    // Waits in real time, so a changed time scale doesn't delay the relaying of the hand. The null
    // card then lays the hand out with nothing selected.
    co_await WaitForSecondsRealtime(RELAY_DELAY);
    if (MultiplayerDeckManager* deck = MultiplayerDeckManager::Instance.Get())
        deck->UpdateHandVisuals(GetLocalPlayerSeatIndex(), seatTransforms[0], nullptr);
}

// Runs on the authority. playerIndex is what the sender claims, so the referee is given the
// sender, the claimed seat and the player actually seated there. Nothing is recorded until the
// verdict is Accepted.
void MultiplayerGameManager::RPC_PlayCard(int cardIndex, int playerIndex) {
    const int sender = static_cast<int>(CurrentRpc().source.id);
    const match::Verdict v = _referee.CheckPlay(CurrentState, CardsPlayedInTrick, CurrentPlayerTurn, sender,
                                                PlayerAtSeat(playerIndex), playerIndex, cardIndex);
    if (v != match::Verdict::Accepted) {
        Log::Warning("Card " + std::to_string(cardIndex) + " for seat " + std::to_string(playerIndex) +
                     " from player " + std::to_string(sender) + " refused: " + match::VerdictText(v));
        return;
    }
    const CardData card{match::SuitOfIndex(cardIndex), match::RankOfIndex(cardIndex), nullptr};
    // The first card of a trick fixes the lead suit that the following cards are checked against,
    // and drops what is left of the previous trick.
    if (CardsPlayedInTrick == 0) {
        CurrentLeadSuit = card.suit;
        _currentTrickCards.clear();
    }
    _currentTrickCards.push_back({playerIndex, card});
    _referee.RecordPlay(playerIndex, cardIndex);
    CardsPlayedInTrick = CardsPlayedInTrick + 1;
    const int next = match::NextSeat(CurrentPlayerTurn);
    ShowCardPlayed(cardIndex, playerIndex, next);
    // After the fourth card the turn is left alone and resolution takes over. For example, a count
    // of 2 becomes 3 and the turn moves to next, while 3 becomes 4 and the turn waits for the
    // winner.
    if (CardsPlayedInTrick == 4)
        StartCoroutine(ResolveTrickRoutine());
    else
        CurrentPlayerTurn = next;
}

void MultiplayerGameManager::RPC_ShowCardPlayed(int cardIndex, int playerIndex, int nextTurnIndex) {
    // All three numbers are checked before use, because the seat ends up as an index into
    // playSlots and the card number is used to look up an object.
    if (!match::IsSeat(playerIndex) || !match::IsSeat(nextTurnIndex) || !match::IsCardIndex(cardIndex)) {
        Log::Warning("A shown card with seat " + std::to_string(playerIndex) + ", next " +
                     std::to_string(nextTurnIndex) + " and card " + std::to_string(cardIndex) + " is ignored.");
        return;
    }
    // Cleared for any card shown, not only this peer's own; the turn check in IsValidMove still
    // decides who may play.
    _playPending = false;
    Log::Info("Player " + std::to_string(playerIndex) + " played card " + std::to_string(cardIndex));
    MultiplayerDeckManager* deck = MultiplayerDeckManager::Instance.Get();
    if (CardObject* card = deck ? deck->FindCardObjectByDataIndex(cardIndex) : nullptr) {
        // Turns the server's seat into a position relative to the local player, so each peer sees
        // the table from its own side.
        const int v = GetVisualIndex(playerIndex, GetLocalPlayerSeatIndex());
        card->FlyToTrick(DeckSetup::PositionOf(playSlots[static_cast<size_t>(v)]), deck->playedCardSize);
        card->SetRendererOrder(100 + match::CardsInTrick(CardsPlayedInTrick));
        card->isPlayable = false;
    }
    // After a trick's fourth card nobody plays until the trick is resolved: the highlight stays on
    // the seat that played it and moves to the winner with the finished trick.
    if (CardsPlayedInTrick < 4)
        if (MultiplayerUIManager* ui = MultiplayerUIManager::Instance.Get()) ui->HighlightCurrentPlayer(nextTurnIndex);
}

// Reads the trick from the referee's record, not from _currentTrickCards, so the winner follows
// from the plays the referee accepted.
int MultiplayerGameManager::CalculateTrickWinner() const {
    return match::TrickWinnerSeat(_referee.Trick(), CurrentTrumpSuit);
}

// Started on the authority by the fourth card. It credits the trick, tells the peers, and then
// either opens the next trick or, after a further pause, ends the round.
Task MultiplayerGameManager::ResolveTrickRoutine() {
    co_await WaitForSeconds(RESOLVE_DELAY);
    // Each wait may end after the session did (this object is then despawned, its scene not yet gone).
    if (!IsSpawned()) co_return;
    const int winner = CalculateTrickWinner();
    Log::Info("Trick Finished! Winner: Player " + std::to_string(winner));
    const auto bySeat = _referee.TrickCardsBySeat();
    const std::vector<std::int32_t> cardIDs(bySeat.begin(), bySeat.end());
    // The score rises before TrickFinished is sent, because that handler adds up both teams'
    // tricks to decide whether the winner leads again.
    if (match::IsTeam1(winner))
        Team1Score = match::TricksWon(Team1Score) + 1;
    else
        Team2Score = match::TricksWon(Team2Score) + 1;
    TrickFinished(winner, cardIDs);
    if (MultiplayerUIManager* ui = MultiplayerUIManager::Instance.Get()) ui->UpdateScores(Team1Score, Team2Score);
    if (match::TricksPlayed(Team1Score, Team2Score) < rules::TRICKS_PER_ROUND) {
        // Resetting the count is what lets cards be played again, and the turn passes to the
        // winner. After the round's last trick this block is skipped, so the count stays at four
        // and play stays closed until ResetRoundRoutine.
        CardsPlayedInTrick = 0;
        _currentTrickCards.clear();
        _referee.ClearTrick();
        CurrentPlayerTurn = winner;
        co_return;
    }
    co_await WaitForSeconds(ROUND_END_DELAY);
    if (!IsSpawned()) co_return;
    HandleRoundEnd();
}

void MultiplayerGameManager::RPC_TrickFinished(int winnerIndex, std::vector<std::int32_t> cardIDs) {
    if (!match::IsSeat(winnerIndex) || !match::IsValidTrickCards(cardIDs)) {
        Log::Warning("A finished trick with winner " + std::to_string(winnerIndex) + " and " +
                     std::to_string(cardIDs.size()) + " card entries is ignored.");
        return;
    }
    Log::Info("Clearing table. Tricks won by P" + std::to_string(winnerIndex));
    // Also lowered here, so a finished trick never leaves this peer's next play blocked.
    _playPending = false;
    LastTrickHistory.winnerIndex = winnerIndex;
    LastTrickHistory.playedCardIndices = std::vector<int>(cardIDs.begin(), cardIDs.end());
    if (MultiplayerUIManager* ui = MultiplayerUIManager::Instance.Get()) {
        ui->SetLastRoundButtonInteractable(true);
        // The winner leads the next trick; after the round's last one the next round's selector
        // is lit when that round begins.
        if (IsSpawned() && match::TricksPlayed(Team1Score, Team2Score) < rules::TRICKS_PER_ROUND)
            ui->HighlightCurrentPlayer(winnerIndex);
    }
    if (MultiplayerDeckManager* deck = MultiplayerDeckManager::Instance.Get()) deck->AnimateTrickCollection(winnerIndex);
}

// Round and match end.

void MultiplayerGameManager::HandleRoundEnd() {
    // Only the authority may settle the round, as the new token counts are shared state.
    if (!IsSpawned() || !HasStateAuthority()) return;
    // The selector's seat is part of the input, so the token result depends on who chose trump as
    // well as on the tricks won.
    const match::RoundOutcome o =
        match::ApplyTokenRule(match::TricksWon(Team1Score), match::TricksWon(Team2Score), TrumpSelectorIndex,
                              match::TokensLeft(Team1Tokens), match::TokensLeft(Team2Tokens));
    Team1Tokens = o.team1Tokens;
    Team2Tokens = o.team2Tokens;
    RoundOver(Team1Score.Get(), Team2Score.Get(), o.tokens, o.t1Won, o.draw, o.isKapothi);
    // The tokens were stored just above, so Team1Tokens > 0 reads the final count: if the match
    // ends with 2 against 0, GameOver is sent with true, and with 0 against 2 it is sent with
    // false.
    if (!o.MatchOver())
        StartCoroutine(ResetRoundRoutine());
    else
        GameOver(Team1Tokens > 0);
}

void MultiplayerGameManager::RPC_RoundOver(int t1Score, int t2Score, int tokens, bool t1Won, bool draw,
                                           bool isKapothi) {
    if (MultiplayerUIManager* ui = MultiplayerUIManager::Instance.Get())
        ui->ShowRoundResult(t1Score, t2Score, tokens, t1Won, draw, isKapothi);
}

// Leaves the round result on screen for NEXT_ROUND_DELAY, then clears the trick and score state
// before dealing. Tokens are not touched, as they carry over from round to round.
Task MultiplayerGameManager::ResetRoundRoutine() {
    co_await WaitForSeconds(NEXT_ROUND_DELAY);
    if (!IsSpawned()) co_return;
    Team1Score = 0;
    Team2Score = 0;
    CardsPlayedInTrick = 0;
    _currentTrickCards.clear();
    // This change is also the signal by which NetworkRender lights the new selector on each peer.
    TrumpSelectorIndex = match::NextSelector(TrumpSelectorIndex);
    MultiplayerDeckManager* deck = MultiplayerDeckManager::Instance.Get();
    if (deck) deck->ResetDeckVisuals();
    CurrentState = GameState::Dealing;
    if (deck) {
        deck->Server_StartDeal(true);
        _referee.StartRound(deck->CurrentOrder());
    }
}

void MultiplayerGameManager::RPC_GameOver(bool t1WonGame) {
    // Each peer turns the shared result into its own: when t1WonGame is false, a seat of team 1
    // gets a loss and a seat of the other team a win.
    const bool win = match::IsTeam1(GetLocalPlayerSeatIndex()) ? t1WonGame : !t1WonGame;
    if (MultiplayerUIManager* ui = MultiplayerUIManager::Instance.Get()) ui->ShowGameResult(win, false);
    // From here on a departing player or a new master client no longer ends the session, since
    // OnPlayerLeft and NetworkRender both skip this state. Players can therefore leave the result
    // screen one by one.
    if (IsSpawned()) CurrentState = GameState::RoundOver;
    if (!win) return;
    Log::Info("Victory! Submitting 50 points to leaderboard...");
    // Reached only by winners, each of which submits its own score; a failed submission is logged
    // and changes nothing in the match.
    StartCoroutine(LeaderboardAPI::SubmitScore(
        match::WIN_POINTS, [] { Log::Info("Leaderboard updated successfully."); },
        [] { Log::Warning("Failed to update leaderboard."); }));
}

// Teardown.

void MultiplayerGameManager::NetworkRender() {
    // The copies of the shown values are updated along with the interface, so the calls below run
    // only when something has changed.
    if (Team1Score != _lastT1 || Team2Score != _lastT2) {
        _lastT1 = Team1Score;
        _lastT2 = Team2Score;
        if (MultiplayerUIManager* ui = MultiplayerUIManager::Instance.Get()) ui->UpdateScores(_lastT1, _lastT2);
    }
    // The copies start at -1, so starting tokens are shown on the first render even though they
    // haven't changed since spawn.
    if (Team1Tokens != _lastT1Tokens || Team2Tokens != _lastT2Tokens) {
        _lastT1Tokens = Team1Tokens;
        _lastT2Tokens = Team2Tokens;
        Log::Info("Tokens: Team 1 " + std::to_string(_lastT1Tokens) + ", Team 2 " + std::to_string(_lastT2Tokens));
        if (MultiplayerUIManager* ui = MultiplayerUIManager::Instance.Get()) ui->UpdateTokens(_lastT1Tokens, _lastT2Tokens);
    }
    // The optional starts out empty and an empty optional differs from every suit, so the first
    // render shows a suit even if it equals the default one.
    if (CurrentTrumpSuit != _lastTrumpSuit) {
        _lastTrumpSuit = CurrentTrumpSuit;
        if (MultiplayerUIManager* ui = MultiplayerUIManager::Instance.Get()) ui->UpdateTrumpUI(static_cast<int>(*_lastTrumpSuit));
    }
    // A new selector means a new round, which the selector leads.
    if (TrumpSelectorIndex != _lastSelector) {
        _lastSelector = TrumpSelectorIndex;
        if (MultiplayerUIManager* ui = MultiplayerUIManager::Instance.Get()) ui->HighlightCurrentPlayer(_lastSelector);
    }
    SessionRunner* runner = FindRunner();
    // A peer that wasn't master client at spawn but is now has taken over from a host that left.
    // The match isn't continued under the new master; it is closed for all, unless it is already
    // over or being torn down.
    if (!_wasIOriginalHost && runner && runner->IsMasterClient() && !_isShuttingDown &&
        CurrentState != GameState::RoundOver) {
        Log::Warning("Original host lost. Triggering session cleanup.");
        EndSessionForAll("Host Disconnected.");
    }
}

// Uses two routes, a networked flag and a message. Both end in the same shutdown, and the one that
// arrives second finds _isShuttingDown set and stops.
void MultiplayerGameManager::EndSessionForAll(const std::string& reason) {
    SessionKillSignal = true;
    ForceAllShutdown(reason);
}

void MultiplayerGameManager::LoadMainMenuNow() const {
    if (!_returnsToMainMenu) return;
    if (SceneLoader* loader = SceneLoader::Instance.Get())
        loader->LoadSceneImmediate(SceneNames::MAIN_MENU);
    else
        SceneManager::LoadScene(SceneNames::MAIN_MENU);
}

void MultiplayerGameManager::TellWhy(const std::string& reason) const {
    if (_returnsToMainMenu) MatchEndNotice::Post(reason);
}

void MultiplayerGameManager::LeaveNextSceneToCaller() {
    // With this flag off, LoadMainMenuNow does nothing and TellWhy posts no notice, so the caller
    // can load its own scene.
    _returnsToMainMenu = false;
    if (NetworkSessionWatcher* watcher = World::Current().FindObjectOfType<NetworkSessionWatcher>()) watcher->StopWatching();
}

void MultiplayerGameManager::ImmediateShutdownRoutine() {
    // Raised before the runner is shut down, so that callbacks arriving during the shutdown see a
    // teardown in progress and don't start another.
    _isShuttingDown = true;
    if (SessionRunner* runner = FindRunner()) runner->Shutdown(ShutdownReason::Ok);
    if (NetworkSessionWatcher* watcher = World::Current().FindObjectOfType<NetworkSessionWatcher>()) watcher->StopWatching();
    LoadMainMenuNow();
}

void MultiplayerGameManager::OnKillSignalChanged() {
    if (SessionKillSignal && !_isShuttingDown) {
        Log::Info("Session Kill Signal received. Shutting down.");
        ImmediateShutdownRoutine();
    }
}

void MultiplayerGameManager::RPC_ForceAllShutdown(std::string reason) {
    const RpcInfo& info = CurrentRpc();
    SessionRunner* runner = FindRunner();
    const int master = runner ? static_cast<int>(runner->MasterClient().id) : 0;
    const int local = runner ? static_cast<int>(runner->LocalPlayer().id) : 0;
    // A local call is accepted as it is; a remote one must pass the check of its sender against
    // the master client and the local player. Without a runner both of those ids are 0.
    if (!info.isLocal && !match::AcceptsShutdownFrom(static_cast<int>(info.source.id), master, local)) {
        Log::Warning("A forced shutdown from player " + info.source.ToString() + ", not the master client, is ignored.");
        return;
    }
    // Tested before the notice is posted, so a late message can't replace the reason already
    // given.
    if (_isShuttingDown) return;
    Log::Info("[Network] Global Shutdown Triggered: " + reason);
    // The host that closed the room from its menu knows why.
    if (!(info.isLocal && reason == MultiplayerGameMenuController::HOST_CLOSED_REASON)) TellWhy(reason);
    ImmediateShutdownRoutine();
}

void MultiplayerGameManager::OnPlayerLeft(session::SessionClient&, PlayerRef player) {
    if (!IsSpawned() || CurrentState == GameState::RoundOver || _isShuttingDown) return;
    Log::Warning("Player " + player.ToString() + " left.");
    // The remaining peers all log the departure, but only the master client closes the session, so
    // the order goes out once.
    if (SessionRunner* runner = FindRunner(); runner && runner->IsMasterClient())
        EndSessionForAll("Session invalidated: Player left.");
}

// Doesn't look at _isShuttingDown, so a runner that stops without this class asking for it also
// leads back to the menu.
void MultiplayerGameManager::OnShutdown(session::SessionClient&, ShutdownReason reason) {
    Log::Info(std::string("[Network] Runner Shutdown. Reason: ") + session::ToString(reason));
    LoadMainMenuNow();
}

void MultiplayerGameManager::OnDisconnectedFromServer(session::SessionClient&, ShutdownReason reason) {
    Log::Warning(std::string("[Network] Disconnected: ") + session::ToString(reason));
    if (_isShuttingDown) return;
    const LocalizationManager* loc = LocalizationManager::Instance.Get();
    // Without a localization manager the key itself is posted, so the player still gets a notice.
    TellWhy(loc ? loc->GetText(LOST_CONNECTION_KEY) : LOST_CONNECTION_KEY);
    ImmediateShutdownRoutine();
}

// Ends the match for this peer alone, as when seating times out; no kill signal or message is
// sent. The notice is posted before the scene changes, and the menu is loaded through LoadScene
// where the other teardown uses LoadSceneImmediate.
void MultiplayerGameManager::ForceDisconnect(const std::string& reason) {
    if (_isShuttingDown) return;
    _isShuttingDown = true;
    Log::Warning("Forcing Disconnect: " + reason);
    TellWhy(reason);
    if (SessionRunner* runner = FindRunner()) runner->Shutdown(ShutdownReason::Ok);
    if (!_returnsToMainMenu) return;
    if (SceneLoader* loader = SceneLoader::Instance.Get())
        loader->LoadScene(SceneNames::MAIN_MENU);
    else
        SceneManager::LoadScene(SceneNames::MAIN_MENU);
}

void MultiplayerGameManager::Despawned() {
    // Uses the cached reference and not FindRunner, which could return a different runner from the
    // one the callbacks were added to.
    if (SessionRunner* runner = _runner.Get()) runner->RemoveCallbacks(this);
}

}  // namespace zuv
