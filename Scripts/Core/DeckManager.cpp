/*
 * Runs the deal in two batches of four cards per seat, with the choice of trump between them.
 * Start shuffles and deals the first batch, then `GameManager` is told; `ConfirmTrumpAndResume`
 * picks up again and the second batch ends in `GameManager::StartGame`. `isDealing` marks a batch
 * in progress, and `cardsDealtPerPlayer` tells the next batch which hand slots are already filled.
 * `LayHand` later re-fans the hand of seat 0 as cards are selected or leave.
 */
#include "Scripts/Core/DeckManager.h"

#include <algorithm>

#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Tween.h"
#include "Engine/Core/World.h"
#include "Scripts/Core/AudioManager.h"
#include "Scripts/Core/CardObject.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Core/HandFan.h"
#include "Scripts/UI/TrumpAnimationController.h"
#include "Scripts/UI/UIManager.h"

namespace zuv {
// A plain assignment, so the newest deck manager becomes the current one.
void DeckManager::Awake() { Instance = this; }

void DeckManager::Start() {
    GenerateZuvDeck();
    StartCoroutine(FirstDealAfter(1.0));
}

Task DeckManager::FirstDealAfter(double seconds) {
    co_await WaitForSeconds(seconds);
    StartFirstDeal();
}

void DeckManager::GenerateZuvDeck() {
    zuvDeck = FacedDeck(true);
    ShuffleDeck();
}

void DeckManager::ShuffleDeck() {
    SystemRandom rng;
    std::vector<std::pair<int, CardRef>> keyed;
    keyed.reserve(zuvDeck.size());
    // Each card moves out of the deck with a random key, and sorting by key gives the new order:
    // keys 90, 12 and 47 for cards A, B and C yield B, C, A.
    for (CardRef& card : zuvDeck) keyed.emplace_back(rng.Next(), std::move(card));
    // Only the keys are compared; cards that drew equal keys keep their earlier order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CardRef> shuffled;
    shuffled.reserve(keyed.size());
    for (auto& entry : keyed) shuffled.push_back(std::move(entry.second));
    zuvDeck = std::move(shuffled);
}

void DeckManager::StartFirstDeal() {
    // Two batches at once would draw from the same deck and fill the same slots.
    if (isDealing) return;
    StartCoroutine(DealBatch(4, [this] { OnFirstDealComplete(); }));
}

// `k` is the slot's distance from the middle of an eight-card hand, from -3.5 to 3.5. Seat 0 gets
// an arc: the drop grows with k squared, so the end cards lie 12.25 x `fanHeight` down and the
// middle two 0.25 x. The other seats get straight rows, with seats 1 and 3 running in opposite
// directions.
DeckManager::Placement DeckManager::DealPlacement(int seat, float k) const {
    switch (seat) {
        case 0: return {{k * fanSpacing, -(k * k) * fanHeight, 0}, -(fanAngle * k), playerCardSize};
        case 1: return {{0, k * aiCardSpacing, 0}, -90, opponentCardSize};
        case 2: return {{k * aiCardSpacing, 0, 0}, 180, opponentCardSize};
        default: return {{0, -(k * aiCardSpacing), 0}, 90, opponentCardSize};
    }
}

Task DeckManager::DealBatch(int countToDeal, std::function<void()> onComplete) {
    isDealing = true;
    // Read once, because the count rises only after the whole batch; every seat in the batch
    // therefore fills the same slots.
    const int start = cardsDealtPerPlayer;
    for (int seat : DEAL_ORDER) {
        for (int i = 0; i < countToDeal; ++i) {
            if (zuvDeck.empty()) break;
            CardRef data = zuvDeck.front();
            zuvDeck.erase(zuvDeck.begin());

            CardObject* card = Instantiate<CardObject>(cardTemplate, PositionOf(deckSpawnPoint));
            if (!card) {
                Log::Error("DeckManager: the card template has no CardObject");
                continue;
            }
            card->Setup(data, cardBackSprite);
            card->ownerIndex = seat;
            if (GameManager* table = GameManager::Instance.Get()) table->TakeIntoHand(card);
            Transform& t = card->transform();
            t.localScale = Vec3{0, 0, 0};
            if (AudioManager* audio = AudioManager::Instance.Get()) audio->PlayCardPlaySound();
            // Has to follow `Setup`, which turns the card face down; only the cards of seat 0 are
            // shown.
            card->ShowFace(seat == 0);

            // In the first batch `start` is 0 and k runs from -3.5 to -0.5, the left half of the
            // fan; in the second it is 4 and k runs from 0.5 to 3.5. The first cards thus leave
            // room and need not move.
            const Placement place = DealPlacement(seat, static_cast<float>(start + i) - 3.5f);
            DOMove(t, PositionOf(seatPositions[seat]) + place.offset, 0.4f).SetEase(Ease::OutBack);
            DORotate(t, Vec3{0, 0, place.angle}, 0.4f);
            DOScale(t, place.size, 0.4f);
            card->SetSortingOrder(start + i);
            // Shorter than the 0.4 s flight, so several cards are in the air at once, and the last
            // is still landing when the batch completes.
            co_await WaitForSeconds(0.1);
        }
    }
    // Cleared before the callback, so that what it sets off may confirm the trump or start another
    // batch.
    isDealing = false;
    cardsDealtPerPlayer += countToDeal;
    if (onComplete) onComplete();
}

void DeckManager::OnFirstDealComplete() {
    Log::Info("First deal done. Cards per player: " + std::to_string(cardsDealtPerPlayer));
    if (GameManager* table = GameManager::Instance.Get()) table->OnFirstDealCompleted();
}

void DeckManager::ShowTrumpSelectionPanel() {
    if (GameObject* panel = trumpSelectionPanel.Get()) panel->SetActive(true);
}

void DeckManager::ConfirmTrumpAndResume(Suit selectedSuit) {
    if (isDealing) return;
    currentTrumpSuit = selectedSuit;
    Log::Info(std::string("Trump Finalized: ") + SuitName(selectedSuit));
    if (UIManager* ui = UIManager::Instance.Get()) ui->UpdateTrumpUI(selectedSuit);
    if (GameObject* panel = trumpSelectionPanel.Get()) panel->SetActive(false);
    // With a reveal the second batch waits for its callback, which does nothing if this manager is
    // gone by then; without one the deal goes on at once.
    if (TrumpAnimationController* reveal = trumpRevealAnimation.Get()) {
        Ref<DeckManager> self(this);
        reveal->PlayReveal(selectedSuit, [self] {
            if (DeckManager* deck = self.Get()) deck->StartSecondBatch();
        });
        return;
    }
    StartSecondBatch();
}

void DeckManager::StartSecondBatch() { StartCoroutine(DealBatch(4, [this] { OnSecondDealComplete(); })); }

void DeckManager::OnSecondDealComplete() {
    Log::Info("Full hand dealt. Total cards per player: " + std::to_string(cardsDealtPerPlayer));
    if (GameManager* table = GameManager::Instance.Get()) table->StartGame();
}

void DeckManager::UpdateHandVisuals(CardObject* selectedCard) { LayHand(selectedCard, true); }

void DeckManager::CloseUpHand() { LayHand(nullptr, false); }

// With `playableOnly` false, cards that may not be played now are laid out too; otherwise they
// stay where they are and take no place in the fan.
void DeckManager::LayHand(CardObject* selectedCard, bool playableOnly) {
    // The human's cards, from the round's hand (the table holds it as data).
    std::vector<CardObject*> hand;
    // Cards being destroyed are left out, so the fan closes over their places.
    if (const GameManager* table = GameManager::Instance.Get())
        for (int index : table->round.hands[0])
            if (CardObject* card = table->CardOnTable(index);
                card && !card->gameObject()->isDestroying() && (card->isPlayable || !playableOnly))
                hand.push_back(card);
    // Sorted by the slot each card was dealt to, so the cards keep their left-to-right order as
    // others leave.
    std::stable_sort(hand.begin(), hand.end(),
                     [](const CardObject* a, const CardObject* b) { return a->originalSortingOrder < b->originalSortingOrder; });
    const auto found = std::find(hand.begin(), hand.end(), selectedCard);
    // -1 stands for no selection, and also covers a selected card that is not among those
    // collected.
    const int sel = selectedCard && found != hand.end() ? static_cast<int>(found - hand.begin()) : -1;
    const Vec3 anchor = PositionOf(seatPositions[0]);
    HandFan fan{fanSpacing, fanAngle, fanHeight, selectionGap};
    if (!hand.empty()) fan.MeasureCard(*hand.front(), playerCardSize);
    const std::vector<HandFan::Place> places = fan.Lay(static_cast<int>(hand.size()), sel, HandFan::RoomAround(anchor));
    for (size_t j = 0; j < hand.size(); ++j) {
        CardObject* card = hand[j];
        // Dealt cards have orders 0 to 7, so 100 lifts the selected one above them all; the others
        // return to their own order, which also lowers a card selected before.
        card->SetRendererOrder(static_cast<int>(j) == sel ? 100 : card->originalSortingOrder);
        DOMove(card->transform(), anchor + places[j].offset, 0.2f);
        DORotate(card->transform(), Vec3{0, 0, places[j].angle}, 0.2f);
    }
}

}  // namespace zuv
