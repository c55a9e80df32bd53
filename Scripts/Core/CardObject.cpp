/*
 * Shows one card and turns taps into moves. The card keeps only its own state; whether a move is
 * legal, and what follows a selection or a play, is asked of the table manager through
 * `WithTableManager`, so the same card serves both kinds of match.
 */
#include "Scripts/Core/CardObject.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Tween.h"
#include "Engine/Gfx/SpriteRenderer.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Multiplayer/MultiplayerGameManager.h"

namespace zuv {
namespace {

// Runs `f` on the table manager that is alive, the networked match's first once it exists;
// false when neither is.
template <class F>
bool WithTableManager(F&& f) {
    // `f` is compiled against both manager types, so any method it calls must exist on each with a
    // matching signature.
    if (MultiplayerGameManager* online = MultiplayerGameManager::Instance.Get()) {
        f(*online);
        return true;
    }
    if (GameManager* bot = GameManager::Instance.Get()) {
        f(*bot);
        return true;
    }
    return false;
}

}  // namespace

void CardObject::Setup(CardRef data, const Sprite* cardBack) {
    myData = std::move(data);
    frontSprite = myData ? myData->cardImage : nullptr;
    backSprite = cardBack;
    // Both sprites must be set before this call, which copies one of them to the renderer.
    ShowFace(false);
    if (myData) gameObject()->name = std::string(RankName(myData->rank)) + "_" + SuitName(myData->suit);
}

void CardObject::ShowFace(bool showFace) {
    isFaceUp = showFace;
    if (SpriteRenderer* r = spriteRenderer.Get()) r->sprite = showFace ? frontSprite : backSprite;
}

void CardObject::SetSortingOrder(int order) {
    originalSortingOrder = order;
    SetRendererOrder(order);
}

int CardObject::SortingOrder() const {
    const SpriteRenderer* r = spriteRenderer.Get();
    // Without a renderer the stored hand position stands in.
    return r ? r->sortingOrder : originalSortingOrder;
}

void CardObject::SetRendererOrder(int order) {
    if (SpriteRenderer* r = spriteRenderer.Get()) r->sortingOrder = order;
}

void CardObject::OnClicked() {
    if (!isPlayable) return;
    if (!isSelected) {
        SelectCard();
        return;
    }
    bool valid = false;
    // With no manager alive the tap ends here, without even a shake.
    if (!WithTableManager([&](auto& table) { valid = table.IsValidMove(this); })) return;
    if (valid) {
        PlayCard();
        return;
    }
    // A refused card stays selected, so the next tap tries to play it again.
    DOShakePosition(transform(), 0.5f, Vec3{0.5f, 0, 0}, 10, 90, false, true);
}

void CardObject::SelectCard() {
    isSelected = true;
    WithTableManager([&](auto& table) { table.OnCardSelected(this); });
}

void CardObject::PlayCard() {
    // Cleared before the manager is told, so a further tap on a card already played is ignored.
    isPlayable = false;
    isSelected = false;
    WithTableManager([&](auto& table) { table.OnCardPlayed(this); });
}

}  // namespace zuv
