/*
 * Drives one round at the table, from the trump choice to the result popup. Steps hand control to
 * each other through coroutines and tween callbacks: StartTurn unlocks the human's hand or
 * schedules PlayAITurn, a played card reaches OnCardPlayed, and NextTurn either starts the next
 * seat or schedules ResolveTrick. The collecting animation's completion then starts the next trick
 * or calls EndGame. These steps share currentTrick, kept in play order, and currentPlayerIndex.
 * The next round is a new load of the scene, so the trump selector travels through PlayerPrefs.
 */
#include "Scripts/Core/GameManager.h"

#include <algorithm>
#include <string>

#include "Engine/Core/Input.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Physics2D.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Core/Tween.h"
#include "Engine/Core/World.h"
#include "Engine/Gfx/Camera.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/EventSystem.h"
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

// The deck is looked up after the wait, since it may be gone by the time the coroutine resumes.
Task ConfirmTrumpAfter(Suit suit) {
    co_await WaitForSecondsRealtime(GameManager::BOT_TRUMP_DELAY);
    if (DeckManager* deck = DeckManager::Instance.Get()) deck->ConfirmTrumpAndResume(suit);
}

Task RelayHandAfter(double realSeconds) {
    co_await WaitForSecondsRealtime(realSeconds);
    if (DeckManager* deck = DeckManager::Instance.Get()) deck->UpdateHandVisuals(nullptr);
}

/// A card that is still on the table (not waiting for its end-of-frame destruction).
bool OnTable(const CardObject* card) { return card && !card->gameObject()->isDestroying(); }

}  // namespace

// Returns an index into plays, which must be in play order because the first entry sets the led
// suit. Empty input also returns 0, which is then no valid index, so callers test for that first.
size_t GameManager::WinningPlay(std::span<const CardData* const> plays, Suit trump) {
    if (plays.empty()) return 0;
    const Suit led = plays[0]->suit;
    size_t best = 0;
    // One pass keeps the best play so far. For a low led card, a higher led card, a trump and then
    // the highest led card, best goes 0, 1, 2 and stays at 2. A discard that is neither trump nor
    // led suit matches no branch and cannot win.
    for (size_t i = 1; i < plays.size(); ++i) {
        const CardData& card = *plays[i];
        const CardData& winner = *plays[best];
        const bool cardTrump = card.suit == trump;
        const bool winnerTrump = winner.suit == trump;
        if (cardTrump && !winnerTrump)
            best = i;
        else if (cardTrump && winnerTrump && card.rank > winner.rank)
            best = i;
        else if (!cardTrump && card.suit == led && !winnerTrump && card.rank > winner.rank)
            best = i;
    }
    return best;
}

// The order of the tests matters: a sweep of 8 must be caught before the plain win or loss. The
// message suffix swaps sides on a loss: when team 1 chose trump, 5 to 3 gives "roundwon1" but 3 to
// 5 gives "roundlost2".
GameManager::RoundKeys GameManager::RoundResultKeys(int t1Tricks, int t2Tricks, int selector) {
    if (t1Tricks == t2Tricks) return {"round_Draw", "roundDraw_msg"};
    if (t1Tricks == 8) return {"KapothiWon", "KapothiWonMsg"};
    if (t2Tricks == 8) return {"KapothiLost", "KapothiLostMsg"};
    const bool team1ChoseTrump = IsTeam1Seat(selector);
    if (t1Tricks > t2Tricks) return {"roundwon", team1ChoseTrump ? "roundwon1" : "roundwon2"};
    return {"roundlost", team1ChoseTrump ? "roundlost2" : "roundlost1"};
}

void GameManager::Awake() { Instance = this; }

void GameManager::Start() {
    // EndGame stored this seat before the scene was reloaded; this is how the choice of trump
    // passes from round to round.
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
    // Quitting puts the rotation back to seat 0, so a later run does not continue it.
    PlayerPrefs::SetInt(PREF_TRUMP_SELECTOR, 0);
    PlayerPrefs::Save();
}

void GameManager::OnFirstDealCompleted() {
    Log::Info("First Deal Complete. Starting Trump Selection Phase.");
    InitializeRound();
}

// With the human choosing, this ends at the panel, and the round goes on when the choice reaches
// DeckManager::ConfirmTrumpAndResume. A bot's choice reaches the same method after a delay.
void GameManager::InitializeRound() {
    Log::Info("Round Init. Trump Selector is Player " + std::to_string(trumpSelectorIndex));
    if (trumpSelectorIndex == 0) {
        if (DeckManager* deck = DeckManager::Instance.Get()) deck->ShowTrumpSelectionPanel();
        return;
    }
    PickRandomTrumpAI();
}

// The suit is drawn at random, without looking at the bot's cards.
void GameManager::PickRandomTrumpAI() {
    const auto suit = static_cast<Suit>(Random::Range(0, 4));
    Log::Info("AI (Player " + std::to_string(trumpSelectorIndex) + ") chose Trump: " + SuitName(suit));
    StartCoroutine(ConfirmTrumpAfter(suit));
}

void GameManager::StartGame() {
    // A second start would clear a trick in progress and could schedule another bot turn beside
    // the pending one.
    if (playStarted_) {
        Log::Warning("Play has already started this round; the repeated start is ignored.");
        return;
    }
    playStarted_ = true;
    // The seat that chose trump leads the first trick.
    currentPlayerIndex = trumpSelectorIndex;
    currentTrick.clear();
    StartTurn();
}

void GameManager::StartTurn() {
    UIManager* ui = UIManager::Instance.Get();
    if (ui) {
        // The last trick can be viewed only on the human's turn and once a trick has been
        // recorded.
        ui->SetLastRoundButtonInteractable(lastTrickRecord.has_value() && currentPlayerIndex == 0);
        ui->HighlightCurrentPlayer(currentPlayerIndex);
    }
    if (currentPlayerIndex == 0) {
        EnablePlayerHand(true);
        return;
    }
    // The hand is locked before the delay, so taps made while a bot waits find no playable card.
    EnablePlayerHand(false);
    StartCoroutine(AfterScaled(BOT_PLAY_DELAY, &GameManager::PlayAITurn));
}

void GameManager::NextTurn() {
    // After the fourth card this seat is only provisional: the winner replaces it if another trick
    // follows.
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
    for (CardObject* card : World::Current().FindObjectsOfType<CardObject>()) {
        // OnTable is needed here because the end of a trick destroys its cards and starts the next
        // turn in the same call, so collected cards can still turn up in the search.
        if (card->ownerIndex != 0 || !OnTable(card)) continue;
        card->isPlayable = enable;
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
    // A press on blocking UI (the loading overlay, a popup) is not a tap on the table.
    if (EventSystem* events = World::Current().FindService<EventSystem>(); events && events->IsPointerOverGameObject())
        return;
    const Camera* camera = Camera::main();
    if (!camera) return;
    const Vec2 screen = UIScreen::Size();
    const Vec2 press = Input::mousePosition();
    const Vec3 world = camera->ScreenToWorldPoint(Vec3{press.x, press.y, 0}, static_cast<int>(screen.x),
                                                  static_cast<int>(screen.y));
    // Fanned cards overlap, so one press can hit several. The highest sorting order wins: of two
    // cards with orders 3 and 4 under the pointer, the one with 4 is taken.
    CardObject* best = nullptr;
    int bestOrder = -10000;
    for (BoxCollider2D* hit : Physics2D::OverlapPointAll(Vec2{world.x, world.y})) {
        CardObject* card = hit->gameObject()->GetComponent<CardObject>();
        if (!card || !card->isPlayable || card->ownerIndex != 0) continue;
        if (const int order = card->SortingOrder(); order > bestOrder) {
            best = card;
            bestOrder = order;
        }
    }
    if (!best) return;
    if (AudioManager* audio = AudioManager::Instance.Get()) audio->PlayClip(audio->cardSelectClip, 1);
    best->OnClicked();
}

// Allows the move when there is nothing to compare with: no lead yet or no card data. Otherwise,
// if clubs were led, another suit is refused as long as the current seat holds a playable club.
// OnCardPlayed does not repeat this check, so it has to come before the play.
bool GameManager::IsValidMove(CardObject* cardToCheck) {
    if (currentTrick.empty() || !cardToCheck || !cardToCheck->myData) return true;
    const CardObject* lead = currentTrick.front().Get();
    if (!lead || !lead->myData) return true;
    const Suit led = lead->myData->suit;
    if (cardToCheck->myData->suit == led) return true;
    for (const CardObject* card : World::Current().FindObjectsOfType<CardObject>()) {
        if (card->ownerIndex == currentPlayerIndex && card->isPlayable && card->myData &&
            card->myData->suit == led) {
            Log::Warning("Invalid Move! Must follow suit.");
            return false;
        }
    }
    return true;
}

void GameManager::OnCardSelected(CardObject* card) {
    // Only the earlier card's flag is cleared here, which keeps a single selection; the new card's
    // own isSelected is not set by this method.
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
        Transform& t = card->transform();
        const int seat = card->ownerIndex;
        // A seat outside 0 to 3 has no slot to index, so its card stays where it is.
        const Vec3 slot = seat >= 0 && seat < 4 ? DeckManager::PositionOf(deck->playSlots[seat]) : t.position();
        DOMove(t, slot, 0.4f).SetEase(Ease::OutCubic);
        DOScale(t, deck->playedCardSize, 0.4f);
        Ref<CardObject> turned(card);
        // The card turns edge-on in 0.2 s, changes to its face while it is seen from the side, and
        // turns back in another 0.2 s, ending with the 0.4 s move.
        DORotate(t, Vec3{0, 90, 0}, 0.2f).OnComplete([turned] {
            if (CardObject* c = turned.Get()) {
                c->ShowFace(true);
                DORotate(c->transform(), Vec3{0, 0, 0}, 0.2f);
            }
        });
    }
    StartCoroutine(RelayHandAfter(RELAY_DELAY));
    // The size is read before the card is added, so the four plays get orders 10 to 13 and each
    // lies over the one before.
    card->SetRendererOrder(10 + static_cast<int>(currentTrick.size()));
    currentTrick.emplace_back(card);
    // Must follow the insertion, because NextTurn decides by the size of the trick whether it is
    // complete.
    NextTurn();
}

void GameManager::PlayAITurn() {
    std::vector<CardObject*> hand;
    for (CardObject* card : World::Current().FindObjectsOfType<CardObject>()) {
        if (card->ownerIndex != currentPlayerIndex || !OnTable(card)) continue;
        // A played card keeps its ownerIndex, so cards already in the trick have to be filtered
        // out by hand.
        if (std::find(currentTrick.begin(), currentTrick.end(), card) == currentTrick.end()) hand.push_back(card);
    }
    if (hand.empty()) return;
    const CardObject* lead = currentTrick.empty() ? nullptr : currentTrick.front().Get();
    if (lead && lead->myData) {
        std::vector<CardObject*> following;
        for (CardObject* card : hand)
            if (card->myData && card->myData->suit == lead->myData->suit) following.push_back(card);
        // Bots follow suit through this filter, not through IsValidMove: with two cards of the led
        // suit among seven, the random pick is between those two. With none, the whole hand stays
        // open.
        if (!following.empty()) hand = std::move(following);
    }
    OnCardPlayed(hand[static_cast<size_t>(Random::Range(0, static_cast<int>(hand.size())))]);
}

void GameManager::ResolveTrick() {
    std::vector<CardObject*> cards;
    std::vector<const CardData*> plays;
    // Both lists are filled together, so the index WinningPlay returns for plays also finds the
    // card, and through it the seat, in cards.
    for (const Ref<CardObject>& ref : currentTrick)
        if (CardObject* card = ref.Get(); card && card->myData) {
            cards.push_back(card);
            plays.push_back(card->myData.get());
        }
    if (cards.empty()) {
        Log::Error("The trick holds no card to resolve.");
        return;
    }
    DeckManager* deck = DeckManager::Instance.Get();
    const Suit trump = deck ? deck->currentTrumpSuit : Suit::Clubs;
    const int winner = cards[WinningPlay(plays, trump)]->ownerIndex;
    Log::Info("Winner is Player " + std::to_string(winner));

    if (IsTeam1Seat(winner)) {
        ++team1Tricks;
        if (AudioManager* audio = AudioManager::Instance.Get()) audio->PlayTrickWinSound();
    } else {
        ++team2Tricks;
    }
    if (UIManager* ui = UIManager::Instance.Get()) ui->UpdateScoreUI(team1Tricks, team2Tricks);

    const Vec3 target = deck && winner >= 0 && winner < 4 ? DeckManager::PositionOf(deck->seatPositions[winner]) : Vec3{};
    // Both tweens of each card start at time 0: the move takes 0.6 s and the shrinking 0.8 s, so
    // the trick is cleared after 0.8 s.
    Sequence collect = DOTween::MakeSequence();
    for (CardObject* card : cards) {
        collect.Insert(0, DOMove(card->transform(), target, 0.6f).SetEase(Ease::InBack));
        collect.Insert(0, DOScale(card->transform(), 0.0f, 0.8f));
    }
    collect.SetTarget(this);
    Ref<GameManager> self(this);
    collect.OnComplete([self, winner] {
        GameManager* table = self.Get();
        if (!table) return;
        // The record is taken before the cards are destroyed and the list emptied. The list in
        // turn must be empty before StartTurn, or the next leader would be bound to the old suit.
        table->RecordLastTrick(table->currentTrick, winner);
        for (const Ref<CardObject>& card : table->currentTrick)
            if (card) Destroy(card->gameObject());
        table->currentTrick.clear();
        if (table->team1Tricks + table->team2Tricks < table->RoundLength()) {
            table->currentPlayerIndex = winner;
            table->StartTurn();
        } else {
            table->EndGame();
        }
    });
}

void GameManager::EndGame() {
    Log::Info("Round/Game Over!");
    // Practice leaves before any scoring, so tokens, wager and the stored trump selector stay
    // untouched.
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
    // The tally has to be updated first, since the token display and the end-of-match test below
    // depend on the new counts.
    tally->ResolveRound(team1Tricks, team2Tricks, trumpSelectorIndex);
    if (TokenDisplayUI* tokens = World::Current().FindObjectOfType<TokenDisplayUI>()) tokens->UpdateTokenDisplay();
    const RoundKeys keys = RoundResultKeys(team1Tricks, team2Tricks, trumpSelectorIndex);

    // A side without tokens ends the match. The stored bot names are removed, the wager is
    // submitted only for a win, and the trump selector does not move on.
    if (tally->team1Tokens <= 0 || tally->team2Tokens <= 0) {
        for (int seat = 1; seat <= 3; ++seat) PlayerPrefs::DeleteKey(UIManager::PREF_BOT_NAME + std::to_string(seat));
        PlayerPrefs::Save();
        const bool won = tally->team2Tokens <= 0;
        if (won) SubmitWager();
        StartCoroutine(ShowMatchResultAfter(won));
        return;
    }
    // Moves the choice to the next seat, with 3 wrapping to 0, and saves it before the reload
    // whose Start reads it.
    PlayerPrefs::SetInt(PREF_TRUMP_SELECTOR, (trumpSelectorIndex + 1) % 4);
    PlayerPrefs::Save();
    StartCoroutine(ShowRoundResultAfter(keys));
}

// Sends the stored wager as the score, or DEFAULT_WAGER when none is stored. The outcome is only
// logged, and the result popup does not wait for it.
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

// The keys are passed by value because EndGame's local copy is gone when the wait ends.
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

// Files the cards by seat instead of play order and keeps their data, not the card objects, which
// are destroyed right afterwards. A seat whose card is gone keeps its initial entry.
void GameManager::RecordLastTrick(const std::vector<Ref<CardObject>>& trickCards, int winnerIndex) {
    TrickRecord record;
    record.winnerIndex = winnerIndex;
    for (const Ref<CardObject>& ref : trickCards) {
        const CardObject* card = ref.Get();
        if (card && card->ownerIndex >= 0 && card->ownerIndex < 4) record.playedCards[card->ownerIndex] = card->myData;
    }
    lastTrickRecord = record;
}

}  // namespace zuv
