/*
 * Runs the round as a chain of timed steps. The first deal ends in InitializeRound, the trump
 * choice leads through the deck manager to StartGame, and from there StartTurn, OnCardPlayed and
 * NextTurn repeat until four cards lie; ResolveTrick then collects them and starts the next lead
 * or EndGame. The trick is held twice, as card indices in round, which the rules read, and as
 * objects in currentTrick, which the table moves and destroys, so both must be changed together.
 * currentPlayerIndex and the trick counts are references into round.
 */
#include "Scripts/Core/GameManager.h"

#include <algorithm>
#include <string>

#include "Engine/Core/Input.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Core/Tween.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Scripts/Core/AudioManager.h"
#include "Scripts/Core/CardObject.h"
#include "Scripts/Core/DeckManager.h"
#include "Scripts/Core/LeaderboardAPI.h"
#include "Scripts/Core/ScoreManager.h"
#include "Scripts/UI/RegistrationController.h"
#include "Scripts/UI/TableSceneLoad.h"
#include "Scripts/UI/TokenDisplayUI.h"
#include "Scripts/UI/UIManager.h"

namespace zuv {
namespace {

// The deck manager is looked up after the wait, not before, as it may be gone by then.
Task ConfirmTrumpAfter(Suit suit) {
    co_await WaitForSecondsRealtime(GameManager::BOT_TRUMP_DELAY);
    if (DeckManager* deck = DeckManager::Instance.Get()) deck->ConfirmTrumpAndResume(suit);
}

/// After a play the human's hand is laid out again; after the human's own play every card it still
/// holds closes up over the played card's place, although the next seat's turn has disabled them.
Task RelayHandAfter(double realSeconds, bool humansPlay) {
    co_await WaitForSecondsRealtime(realSeconds);
    DeckManager* deck = DeckManager::Instance.Get();
    if (!deck) co_return;
    if (humansPlay)
        deck->CloseUpHand();
    else
        deck->UpdateHandVisuals(nullptr);
}

/// A card that is still on the table (not waiting for its end-of-frame destruction).
bool OnTable(const CardObject* card) { return card && !card->gameObject()->isDestroying(); }

/// The card index of a card on the table; -1 for one without data.
int IndexOf(const CardObject* card) {
    return card && card->myData ? CardIndex(card->myData->suit, card->myData->rank) : -1;
}

}  // namespace

GameManager::RoundKeys GameManager::RoundResultKeys(int t1Tricks, int t2Tricks, int selector) {
    // Equality goes first, then the sweeps, so 8 to 0 gets its own keys rather than those of a
    // plain win.
    if (t1Tricks == t2Tricks) return {"round_Draw", "roundDraw_msg"};
    if (t1Tricks == 8) return {"KapothiWon", "KapothiWonMsg"};
    if (t2Tricks == 8) return {"KapothiLost", "KapothiLostMsg"};
    const bool team1ChoseTrump = IsTeam1Seat(selector);
    // The number in the message key tells whether the choosing team won: at 5 to 3 with trump
    // chosen by team 1 it is roundwon1, at 3 to 5 roundlost2. If team 2 chose, these become
    // roundwon2 and roundlost1.
    if (t1Tricks > t2Tricks) return {"roundwon", team1ChoseTrump ? "roundwon1" : "roundwon2"};
    return {"roundlost", team1ChoseTrump ? "roundlost2" : "roundlost1"};
}

void GameManager::Awake() { Instance = this; }

void GameManager::Start() {
    // EndGame stores the next selector before the table is loaded again; the value is checked here
    // because it becomes the leading seat.
    const int stored = PlayerPrefs::GetInt(PREF_TRUMP_SELECTOR, 0);
    if (stored < 0 || stored > 3) {
        Log::Warning("Stored " + std::string(PREF_TRUMP_SELECTOR) + " " + std::to_string(stored) +
                     " is not a seat; seat 0 chooses trump");
        trumpSelectorIndex = 0;
    } else {
        trumpSelectorIndex = stored;
    }
    if (UIManager* ui = UIManager::Instance.Get()) ui->HighlightCurrentPlayer(trumpSelectorIndex);
}

void GameManager::Update() {
    if (currentPlayerIndex == 0) HandleInput();
}

void GameManager::OnApplicationQuit() {
    // Quitting drops the rotation, so the next run starts with seat 0 choosing trump.
    PlayerPrefs::SetInt(PREF_TRUMP_SELECTOR, 0);
    PlayerPrefs::Save();
}

void GameManager::OnFirstDealCompleted() {
    Log::Info("First Deal Complete. Starting Trump Selection Phase.");
    InitializeRound();
}

void GameManager::InitializeRound() {
    Log::Info("Round Init. Trump Selector is Player " + std::to_string(trumpSelectorIndex));
    if (trumpSelectorIndex == 0) {
        if (DeckManager* deck = DeckManager::Instance.Get()) deck->ShowTrumpSelectionPanel();
        return;
    }
    PickRandomTrumpAI();
}

void GameManager::PickRandomTrumpAI() {
    // The upper end is excluded, as in PlayAITurn's use of Range, so this gives 0 to 3, one value
    // per suit.
    const auto suit = static_cast<Suit>(Random::Range(0, 4));
    Log::Info("AI (Player " + std::to_string(trumpSelectorIndex) + ") chose Trump: " + SuitName(suit));
    StartCoroutine(ConfirmTrumpAfter(suit));
}

void GameManager::StartGame() {
    if (playStarted_) {
        Log::Warning("Play has already started this round; the repeated start is ignored.");
        return;
    }
    playStarted_ = true;
    if (const DeckManager* deck = DeckManager::Instance.Get()) round.trump = deck->currentTrumpSuit;
    currentPlayerIndex = trumpSelectorIndex;
    currentTrick.clear();
    round.trick.clear();
    StartTurn();
}

void GameManager::StartTurn() {
    UIManager* ui = UIManager::Instance.Get();
    if (ui) {
        ui->SetLastRoundButtonInteractable(lastTrickRecord.has_value() && currentPlayerIndex == 0);
        ui->HighlightCurrentPlayer(currentPlayerIndex);
    }
    if (currentPlayerIndex == 0) {
        EnablePlayerHand(true);
        return;
    }
    EnablePlayerHand(false);
    StartCoroutine(AfterScaled(BOT_PLAY_DELAY, &GameManager::PlayAITurn));
}

void GameManager::NextTurn() {
    // The turn moves on even after the fourth card. If seat 0 played last, its cards are still
    // enabled, but Update no longer passes taps on; if it led, the turn is back at 0, but its
    // cards have been disabled since the next seat's turn.
    currentPlayerIndex = NextSeat(currentPlayerIndex);
    if (currentTrick.size() < 4) {
        StartTurn();
        return;
    }
    Log::Info("Trick Complete! Resolving Winner...");
    StartCoroutine(AfterScaled(RESOLVE_DELAY, &GameManager::ResolveTrick));
}

Task GameManager::AfterScaled(double seconds, void (GameManager::*step)()) {
    co_await WaitForSeconds(seconds);
    (this->*step)();
}

void GameManager::EnablePlayerHand(bool enable) {
    bool clearedSelection = false;
    for (int index : round.hands[0]) {
        CardObject* card = CardOnTable(index);
        if (!OnTable(card)) continue;
        card->isPlayable = enable;
        // A raised card loses its selection together with its playability; the fan is laid out
        // once after the loop, not for each card.
        if (!enable && currentlySelectedCard == card) {
            card->isSelected = false;
            currentlySelectedCard.Reset();
            clearedSelection = true;
        }
    }
    if (clearedSelection)
        if (DeckManager* deck = DeckManager::Instance.Get()) deck->UpdateHandVisuals(nullptr);
}

void GameManager::HandleInput() {
    if (!Input::GetMouseButtonDown(0)) return;
    CardObject* card = CardObject::PlayableCardAt(Input::mousePosition(), 0);
    if (!card) return;
    if (AudioManager* audio = AudioManager::Instance.Get()) audio->PlayClip(audio->cardSelectClip, 1);
    card->OnClicked();
}

// cardsOnTable_ leads from the round's card indices back to the objects. ownerIndex must be set
// before the card comes here, since it picks the hand.
void GameManager::TakeIntoHand(CardObject* card) {
    const int index = IndexOf(card);
    if (!rules::IsCardIndex(index)) return;
    round.Deal(card->ownerIndex, index);
    cardsOnTable_[static_cast<size_t>(index)] = card;
}

CardObject* GameManager::CardOnTable(int cardIndex) const {
    return rules::IsCardIndex(cardIndex) ? cardsOnTable_[static_cast<size_t>(cardIndex)].Get() : nullptr;
}

void GameManager::AddToTrick(CardObject* card) {
    // A card without data has no index, so it joins only currentTrick, where it still counts
    // towards the four.
    if (const int index = IndexOf(card); rules::IsCardIndex(index)) round.Play(card->ownerIndex, index);
    currentTrick.emplace_back(card);
}

bool GameManager::IsValidMove(CardObject* cardToCheck) {
    const int index = IndexOf(cardToCheck);
    if (!rules::IsCardIndex(index) || !rules::IsSeat(currentPlayerIndex)) return true;
    // The hand is the seat's dealt cards that are still playable (not yet played or put away).
    std::vector<int> hand;
    for (int held : round.hands[static_cast<size_t>(currentPlayerIndex)])
        if (const CardObject* card = CardOnTable(held); card && card->isPlayable) hand.push_back(held);
    if (rules::IsLegal(hand, round.LedSuit(), index)) return true;
    Log::Warning("Invalid Move! Must follow suit.");
    return false;
}

void GameManager::OnCardSelected(CardObject* card) {
    if (CardObject* previous = currentlySelectedCard.Get(); previous && previous != card) previous->isSelected = false;
    currentlySelectedCard = card;
    if (DeckManager* deck = DeckManager::Instance.Get()) deck->UpdateHandVisuals(card);
}

void GameManager::OnCardPlayed(CardObject* card) {
    if (!card) return;
    if (card->myData)
        Log::Info(std::string("Card Played: ") + SuitName(card->myData->suit) + " " + RankName(card->myData->rank));
    if (AudioManager* audio = AudioManager::Instance.Get()) audio->PlayCardPlaySound();
    if (currentlySelectedCard == card) currentlySelectedCard.Reset();

    if (DeckManager* deck = DeckManager::Instance.Get()) {
        const int seat = card->ownerIndex;
        const Vec3 slot =
            rules::IsSeat(seat) ? DeckManager::PositionOf(deck->playSlots[seat]) : card->transform().position();
        card->FlyToTrick(slot, deck->playedCardSize);
    }
    StartCoroutine(RelayHandAfter(RELAY_DELAY, card->ownerIndex == 0));
    // The order is taken before AddToTrick, so the cards get 10, 11, 12 and 13 and each later one
    // lies over those before.
    card->SetRendererOrder(10 + static_cast<int>(currentTrick.size()));
    AddToTrick(card);
    // Comes after AddToTrick because NextTurn counts the cards on the trick to choose between
    // another turn and the resolving.
    NextTurn();
}

void GameManager::PlayAITurn() {
    if (!rules::IsSeat(currentPlayerIndex)) return;
    // EnablePlayerHand switches isPlayable for seat 0 only, so a bot's hand is judged by which
    // cards are still on the table.
    std::vector<int> hand;
    for (int index : round.hands[static_cast<size_t>(currentPlayerIndex)])
        if (OnTable(CardOnTable(index))) hand.push_back(index);
    const std::vector<int> legal = rules::LegalCards(hand, round.LedSuit());
    if (legal.empty()) return;
    OnCardPlayed(CardOnTable(legal[static_cast<size_t>(Random::Range(0, static_cast<int>(legal.size())))]));
}

void GameManager::ResolveTrick() {
    std::vector<CardObject*> cards;
    for (const Ref<CardObject>& ref : currentTrick)
        if (CardObject* card = ref.Get(); card && card->myData) cards.push_back(card);
    if (cards.empty() || round.trick.empty()) {
        Log::Error("The trick holds no card to resolve.");
        return;
    }
    DeckManager* deck = DeckManager::Instance.Get();
    const int winner = round.TrickWinner();
    Log::Info("Winner is Player " + std::to_string(winner));

    // Has to precede the score display: team1Tricks and team2Tricks refer into round and change
    // with this call.
    round.CountTrick(winner);
    if (IsTeam1Seat(winner))
        if (AudioManager* audio = AudioManager::Instance.Get()) audio->PlayTrickWinSound();
    if (UIManager* ui = UIManager::Instance.Get()) ui->UpdateScoreUI(team1Tricks, team2Tricks);

    const Vec3 target = deck && rules::IsSeat(winner) ? DeckManager::PositionOf(deck->seatPositions[winner]) : Vec3{};
    // Both tweens of each card start at 0 and last 0.6 s and 0.8 s, so the collection ends after
    // 0.8 s, when the cards have reached the seat and shrunk to nothing.
    Sequence collect = DOTween::MakeSequence();
    for (CardObject* card : cards) {
        collect.Insert(0, DOMove(card->transform(), target, 0.6f).SetEase(Ease::InBack));
        collect.Insert(0, DOScale(card->transform(), 0.0f, 0.8f));
    }
    collect.SetTarget(this);
    // The tween can outlast the manager, so the callback holds a Ref and tests it rather than
    // using this.
    Ref<GameManager> self(this);
    collect.OnComplete([self, winner] {
        GameManager* table = self.Get();
        if (!table) return;
        // Recorded while the card objects still exist; after the loop and the clear there would be
        // nothing left to read.
        table->RecordLastTrick(table->currentTrick, winner);
        for (const Ref<CardObject>& card : table->currentTrick)
            if (card) Destroy(card->gameObject());
        table->currentTrick.clear();
        table->round.trick.clear();
        // The trick just taken is already counted: after the seventh of 8 its winner leads again;
        // after the eighth, or the first in practice, the round ends.
        if (table->round.TricksTaken() < table->RoundLength()) {
            table->currentPlayerIndex = winner;
            table->StartTurn();
        } else {
            table->EndGame();
        }
    });
}

void GameManager::EndGame() {
    Log::Info("Round/Game Over!");
    if (isPracticeMode) {
        Log::Info("Practice Finished. Opening Registration.");
        StartCoroutine(OpenRegistrationAfter());
        return;
    }
    ScoreManager* tally = ScoreManager::Instance.Get();
    if (!tally) {
        Log::Error("GameManager: no token tally; the round cannot be scored.");
        return;
    }
    // Tokens change here, so the token display and the match test below must come after it.
    tally->ResolveRound(team1Tricks, team2Tricks, trumpSelectorIndex);
    if (TokenDisplayUI* tokens = World::Current().FindObjectOfType<TokenDisplayUI>()) tokens->UpdateTokenDisplay();
    const RoundKeys keys = RoundResultKeys(team1Tricks, team2Tricks, trumpSelectorIndex);

    if (tally->team1Tokens <= 0 || tally->team2Tokens <= 0) {
        for (int seat = 1; seat <= 3; ++seat) PlayerPrefs::DeleteKey(UIManager::PREF_BOT_NAME + std::to_string(seat));
        PlayerPrefs::Save();
        // The match ends when either side has no tokens left, and team 2 running out counts as the
        // win; only then is the wager submitted.
        const bool won = tally->team2Tokens <= 0;
        if (won) SubmitWager();
        StartCoroutine(ShowMatchResultAfter(won));
        return;
    }
    // Seat 3 is followed by (3 + 1) % 4 = 0. The value is saved because Start reads it after the
    // reload.
    PlayerPrefs::SetInt(PREF_TRUMP_SELECTOR, (trumpSelectorIndex + 1) % 4);
    PlayerPrefs::Save();
    StartCoroutine(ShowRoundResultAfter(keys));
}

void GameManager::SubmitWager() {
    const int points = PlayerPrefs::GetInt(PREF_CURRENT_WAGER, DEFAULT_WAGER);
    StartCoroutine(LeaderboardAPI::SubmitScore(
        points, [] { Log::Info("Leaderboard Updated Successfully"); },
        [] { Log::Warning("Leaderboard Update Failed"); }));
}

Task GameManager::ShowMatchResultAfter(bool won) {
    co_await WaitForSecondsRealtime(MATCH_RESULT_DELAY);
    if (UIManager* ui = UIManager::Instance.Get()) ui->ShowGameResult(won, false);
}

// The keys are pointers to string literals, so they stay valid through the wait and the popup.
Task GameManager::ShowRoundResultAfter(RoundKeys keys) {
    co_await WaitForSecondsRealtime(ROUND_POPUP_DELAY);
    UIManager* ui = UIManager::Instance.Get();
    if (!ui) co_return;
    // The next round is a fresh load of this table, behind the loader's overlay.
    ui->ShowRoundResult(keys.title, keys.message, [] { LoadTableExit(SceneManager::ActiveSceneName()); });
}

Task GameManager::OpenRegistrationAfter() {
    co_await WaitForSecondsRealtime(REGISTRATION_DELAY);
    if (RegistrationController* form = RegistrationController::Instance.Get()) form->OpenRegistration();
}

void GameManager::RecordLastTrick(const std::vector<Ref<CardObject>>& trickCards, int winnerIndex) {
    TrickRecord record;
    record.winnerIndex = winnerIndex;
    for (const Ref<CardObject>& ref : trickCards) {
        const CardObject* card = ref.Get();
        // The record shares the card data, which outlives the destroyed card object. A seat
        // without a card keeps its empty entry, as the record is built from scratch.
        if (card && card->ownerIndex >= 0 && card->ownerIndex < 4) record.playedCards[card->ownerIndex] = card->myData;
    }
    lastTrickRecord = record;
}

}  // namespace zuv
