#include "Scripts/Core/GameManager.h"

#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Tween.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Scripts/Core/AudioManager.h"
#include "Scripts/Core/CardObject.h"
#include "Scripts/Core/DeckManager.h"

namespace zuv {
namespace {

Task ConfirmTrumpAfter(Suit suit) {
    co_await WaitForSecondsRealtime(1.0);
    if (DeckManager* deck = DeckManager::Instance.Get()) deck->ConfirmTrumpAndResume(suit);
}

Task RelayHandAfter(double realSeconds) {
    co_await WaitForSecondsRealtime(realSeconds);
    if (DeckManager* deck = DeckManager::Instance.Get()) deck->UpdateHandVisuals(nullptr);
}

}  // namespace

size_t GameManager::WinningPlay(std::span<const CardData* const> plays, Suit trump) {
    if (plays.empty()) return 0;
    const Suit led = plays[0]->suit;
    size_t best = 0;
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

void GameManager::Awake() { Instance = this; }

void GameManager::Start() {
    const int stored = PlayerPrefs::GetInt(PREF_TRUMP_SELECTOR, 0);
    if (stored < 0 || stored > 3) {
        Log::Warning("Stored " + std::string(PREF_TRUMP_SELECTOR) + " " + std::to_string(stored) +
                     " is not a seat; seat 0 chooses trump");
        trumpSelectorIndex = 0;
    } else {
        trumpSelectorIndex = stored;
    }
}

void GameManager::OnApplicationQuit() {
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
    const auto suit = static_cast<Suit>(Random::Range(0, 4));
    Log::Info("AI (Player " + std::to_string(trumpSelectorIndex) + ") chose Trump: " + SuitName(suit));
    StartCoroutine(ConfirmTrumpAfter(suit));
}

void GameManager::StartGame() {
    currentPlayerIndex = trumpSelectorIndex;
    currentTrick.clear();
    StartTurn();
}

void GameManager::StartTurn() {
    // The display's turn highlight and the bots' delayed play join here with the round flow.
    EnablePlayerHand(currentPlayerIndex == 0);
}

void GameManager::NextTurn() {
    currentPlayerIndex = NextSeat(currentPlayerIndex);
    if (currentTrick.size() < 4) {
        StartTurn();
        return;
    }
    Log::Info("Trick Complete! Resolving Winner...");
}

void GameManager::EnablePlayerHand(bool enable) {
    bool clearedSelection = false;
    for (CardObject* card : World::Current().FindObjectsOfType<CardObject>()) {
        if (card->ownerIndex != 0) continue;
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
        const Vec3 slot = seat >= 0 && seat < 4 ? DeckManager::PositionOf(deck->playSlots[seat]) : t.position();
        DOMove(t, slot, 0.4f).SetEase(Ease::OutCubic);
        DOScale(t, deck->playedCardSize, 0.4f);
        Ref<CardObject> turned(card);
        DORotate(t, Vec3{0, 90, 0}, 0.2f).OnComplete([turned] {
            if (CardObject* c = turned.Get()) {
                c->ShowFace(true);
                DORotate(c->transform(), Vec3{0, 0, 0}, 0.2f);
            }
        });
    }
    StartCoroutine(RelayHandAfter(0.1));
    card->SetRendererOrder(10 + static_cast<int>(currentTrick.size()));
    currentTrick.emplace_back(card);
    NextTurn();
}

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
