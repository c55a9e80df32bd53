/*
 * Deals the shared deck on every peer and arranges the card objects on the table. The authority
 * writes a shuffled order into the networked array and sends the batch call; each peer then checks
 * the order, spawns sixteen cards one by one and tells the game manager when the batch is done.
 * Indices become cards through the reference deck, which Start must have built before a deal. Card
 * objects are not kept in a list: each operation searches the world and filters by owner, by
 * isPlayable (still in a hand) and by whether the card is alive.
 */
#include "Scripts/Multiplayer/MultiplayerDeckManager.h"

#include <algorithm>

#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Tween.h"
#include "Engine/Core/World.h"
#include "Scripts/Core/CardObject.h"
#include "Scripts/Core/HandFan.h"
#include "Scripts/Multiplayer/LobbyPlayer.h"
#include "Scripts/Multiplayer/MatchRules.h"
#include "Scripts/Multiplayer/MultiplayerGameManager.h"

namespace zuv {
namespace {

// Collected cards are only deactivated and reset cards are being destroyed; both must count as
// gone even though their objects may still exist.
bool Alive(const CardObject* card) {
    return card && card->gameObject()->activeInHierarchy() && !card->gameObject()->isDestroying();
}

}  // namespace

void MultiplayerDeckManager::Awake() { Instance = this; }

void MultiplayerDeckManager::Start() { GenerateReferenceDeck(); }

// A card's position here is its index on the network, so every peer must build the same order or
// one index would show different cards.
void MultiplayerDeckManager::GenerateReferenceDeck() { _referenceDeck = FacedDeck(false); }

std::array<std::int32_t, 32> MultiplayerDeckManager::CurrentOrder() const {
    std::array<std::int32_t, 32> order{};
    for (size_t i = 0; i < order.size(); ++i) order[i] = ShuffledDeckIndices.Get(i);
    return order;
}

// Shuffles by giving each card a random key and sorting: keys 0.7, 0.2, 0.5 for cards 0, 1, 2 give
// the order 1, 2, 0. Equal keys keep index order, so the result is a permutation in any case. The
// second batch does not shuffle, as it deals the rest of the same order.
void MultiplayerDeckManager::Server_StartDeal(bool isFirstBatch) {
    if (!IsSpawned() || !HasStateAuthority()) return;
    if (isFirstBatch) {
        std::vector<std::pair<float, int>> keyed;
        for (int i = 0; i < match::DECK_SIZE; ++i) keyed.emplace_back(Random::value(), i);
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t p = 0; p < keyed.size(); ++p) ShuffledDeckIndices.Set(p, keyed[p].second);
    }
    DealBatch(isFirstBatch);
}

void MultiplayerDeckManager::RPC_DealBatch(bool isFirstBatch) {
    const auto order = CurrentOrder();
    if (!match::IsDeckPermutation(order)) {
        Log::Error("The shared deck order is not a permutation of the 32 cards; the batch is not dealt.");
        return;
    }
    // DealRoutine uses card indices up to 31 without looking at the deck's size, so a shorter deck
    // must be stopped here.
    if (_referenceDeck.size() != match::DECK_SIZE) {
        Log::Error("The reference deck does not hold 32 cards; the batch is not dealt.");
        return;
    }
    StartCoroutine(DealRoutine(isFirstBatch));
}

Task MultiplayerDeckManager::DealRoutine(bool isFirstBatch) {
    // The first batch covers positions 0 to 15 and the second 16 to 31; at 0.1 seconds a card,
    // each takes about 1.6 seconds.
    const int start = isFirstBatch ? 0 : 16;
    for (int i = 0; i < 16; ++i) {
        const int position = start + i;
        const int index = ShuffledDeckIndices.Get(static_cast<size_t>(position));
        // Checked again although the whole order was checked before the deal: the array is read
        // anew at each step and can change during the waits.
        if (match::IsCardIndex(index))
            SpawnVisualCard(_referenceDeck[static_cast<size_t>(index)], match::DealSeat(position), match::DealSlot(position));
        co_await WaitForSeconds(CARD_INTERVAL);
        // The session may have ended in this frame (the host closed the room, a player left, the
        // table reloads): the deck is despawned before its scene goes, and the deal ends with it.
        if (!IsSpawned()) co_return;
    }
    if (MultiplayerGameManager* game = MultiplayerGameManager::Instance.Get()) game->OnDealBatchComplete(isFirstBatch);
}

int MultiplayerDeckManager::LocalSeat() const {
    const MultiplayerGameManager* game = MultiplayerGameManager::Instance.Get();
    return game ? game->GetLocalPlayerSeatIndex() : -1;
}

int MultiplayerDeckManager::GetVisualIndex(int targetServerIndex, int myServerIndex) {
    return match::VisualIndex(targetServerIndex, myServerIndex);
}

void MultiplayerDeckManager::SpawnVisualCard(const CardRef& data, int ownerIndex, int positionInHand) {
    const int local = LocalSeat();
    CardObject* card = Instantiate<CardObject>(cardTemplate, PositionOf(deckSpawnPoint));
    if (!card) {
        Log::Error("MultiplayerDeckManager: the card template has no CardObject");
        return;
    }
    card->Setup(data, cardBackSprite);
    card->ownerIndex = ownerIndex;
    // Owner and isPlayable must be set before UpdateHandVisuals runs, since it gathers the hand by
    // both and would leave the new card out of the fan.
    card->isPlayable = true;
    card->SetSortingOrder(positionInHand);
    card->ShowFace(ownerIndex == local);
    // A new card in the own hand shifts the others, so the whole fan is laid out again instead of
    // placing this card alone.
    if (ownerIndex == local) {
        UpdateHandVisuals(ownerIndex, seatPositions[0], nullptr);
        return;
    }
    const int v = GetVisualIndex(ownerIndex, local);
    const Vec3 anchor = v >= 0 && v < 4 ? PositionOf(seatPositions[static_cast<size_t>(v)]) : Vec3{};
    // Centres eight cards on the anchor: with a spacing of 0.15, position 0 lies at -0.525 and
    // position 7 at +0.525.
    const float a = (static_cast<float>(positionInHand) - 3.5f) * opponentCardSpacing;
    Vec3 offset{};
    float angle = 0;
    // The side players' cards run along the vertical axis in opposite directions, and the
    // partner's run from right to left, each turned to match its side of the table.
    switch (v) {
        case 1: offset = {0, a, 0}, angle = -90; break;
        case 2: offset = {-a, 0, 0}, angle = 180; break;
        case 3: offset = {0, -a, 0}, angle = 90; break;
        default: break;
    }
    Transform& t = card->transform();
    DOMove(t, anchor + offset, 0.5f);
    DORotate(t, Vec3{0, 0, angle}, 0.5f);
    DOScale(t, opponentCardSize, 0.5f);
}

void MultiplayerDeckManager::UpdateHandVisuals(int ownerIndex, const Ref<GameObject>& seatTransform,
                                               CardObject* selectedCard) {
    std::vector<CardObject*> hand;
    for (CardObject* card : World::Current().FindObjectsOfType<CardObject>())
        if (card->ownerIndex == ownerIndex && card->isPlayable && Alive(card)) hand.push_back(card);
    std::stable_sort(hand.begin(), hand.end(), [](const CardObject* a, const CardObject* b) {
        return a->originalSortingOrder < b->originalSortingOrder;
    });
    const auto found = std::find(hand.begin(), hand.end(), selectedCard);
    // A selected card that is null or no longer in this hand gives -1, and the fan is laid without
    // a gap for it.
    const int sel = selectedCard && found != hand.end() ? static_cast<int>(found - hand.begin()) : -1;
    const Vec3 anchor = PositionOf(seatTransform);
    HandFan fan{fanSpacing, fanAngle, fanHeight, SELECTION_GAP};
    // The measurement needs a card, so it is skipped for an empty hand; the loop below then does
    // nothing.
    if (!hand.empty()) fan.MeasureCard(*hand.front(), playerCardSize);
    const std::vector<HandFan::Place> places = fan.Lay(static_cast<int>(hand.size()), sel, HandFan::RoomAround(anchor));
    for (size_t j = 0; j < hand.size(); ++j) {
        CardObject* card = hand[j];
        // Cards draw from left to right starting at order 10, so a full hand uses 10 to 17 and the
        // selected card at 100 lies above them all.
        card->SetRendererOrder(static_cast<int>(j) == sel ? 100 : static_cast<int>(j) + 10);
        Transform& t = card->transform();
        DOMove(t, anchor + places[j].offset, 0.2f).SetEase(Ease::OutQuad);
        DORotate(t, Vec3{0, 0, places[j].angle}, 0.2f);
        DOScale(t, playerCardSize, 0.2f);
    }
}

void MultiplayerDeckManager::AnimateTrickCollection(int winnerIndex) {
    const int v = GetVisualIndex(winnerIndex, LocalSeat());
    const Vec3 target = v >= 0 && v < 4 ? PositionOf(seatPositions[static_cast<size_t>(v)]) : Vec3{};
    for (CardObject* card : World::Current().FindObjectsOfType<CardObject>()) {
        // Cards still in a hand are playable and stay where they are; only played ones are
        // collected.
        if (card->isPlayable || !Alive(card)) continue;
        Transform& t = card->transform();
        // Takes only cards near the centre of the table: one at (3, 3, 0) is about 4.2 away and is
        // collected, one at (3, 4, 0) is exactly 5 away and is left.
        if (t.position().Length() >= 5.0f) continue;
        // A reset can destroy the card before the 0.6 seconds are over, so the callback holds a
        // Ref and looks the card up again.
        Ref<CardObject> ref(card);
        DOMove(t, target, 0.6f).SetEase(Ease::InBack).OnComplete([ref] {
            if (CardObject* c = ref.Get()) c->gameObject()->SetActive(false);
        });
        DOScale(t, 0.0f, 0.6f);
    }
}

void MultiplayerDeckManager::RPC_ResetDeckVisuals() {
    // Passes true and applies no Alive filter, unlike the other searches, because collected cards
    // are inactive but still exist and must go too.
    for (CardObject* card : World::Current().FindObjectsOfType<CardObject>(true)) Destroy(card->gameObject());
}

void MultiplayerDeckManager::ShowTrumpSelectionUI(bool show) {
    if (GameObject* panel = trumpSelectionPanel.Get()) panel->SetActive(show);
}

void MultiplayerDeckManager::OnTrumpSuitButtonClicked(int suitIndex) {
    if (MultiplayerGameManager* game = MultiplayerGameManager::Instance.Get()) game->PlayerSelectedTrump(suitIndex);
}

// Compares by card value, so data from another object finds its index as well; -1 means the
// reference deck has no such card.
int MultiplayerDeckManager::GetCardIndexByData(const CardData& data) const {
    for (size_t i = 0; i < _referenceDeck.size(); ++i)
        if (_referenceDeck[i]->SameCard(data)) return static_cast<int>(i);
    return -1;
}

CardRef MultiplayerDeckManager::GetCardDataByIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(_referenceDeck.size())) return nullptr;
    return _referenceDeck[static_cast<size_t>(index)];
}

// Ignores isPlayable, so it finds a card in a hand as well as one played to the table, but not one
// already collected.
CardObject* MultiplayerDeckManager::FindCardObjectByDataIndex(int index) const {
    const CardRef data = GetCardDataByIndex(index);
    if (!data) return nullptr;
    for (CardObject* card : World::Current().FindObjectsOfType<CardObject>())
        if (Alive(card) && card->myData && card->myData->SameCard(*data)) return card;
    return nullptr;
}

// Works for any seat, and returns the cards in the order the search finds them, not in the sorted
// order of the fan.
std::vector<CardObject*> MultiplayerDeckManager::GetMyHand(int seatIndex) const {
    std::vector<CardObject*> hand;
    for (CardObject* card : World::Current().FindObjectsOfType<CardObject>())
        if (card->ownerIndex == seatIndex && card->isPlayable && Alive(card)) hand.push_back(card);
    return hand;
}

// Without a local seat the comparison is with -1, which matches no dealt card, since those belong
// to seats 0 to 3.
bool MultiplayerDeckManager::IsMyCard(const CardObject* card) const { return card && card->ownerIndex == LocalSeat(); }

}  // namespace zuv
