/*
 * Turns taps on a card into a selection or a play, and drives the card's face, drawing order and
 * motion. `PlayableCardAt` finds the card under a press and `OnClicked` acts on it, guided by
 * `isPlayable` and `isSelected`. The card knows no rules itself: it asks the live table manager
 * whether a move is valid and reports selections and plays to it.
 */
#include "Scripts/Core/CardObject.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Physics2D.h"
#include "Engine/Core/Tween.h"
#include "Engine/Core/World.h"
#include "Engine/Gfx/Camera.h"
#include "Engine/Gfx/SpriteRenderer.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/EventSystem.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Multiplayer/MultiplayerGameManager.h"

namespace zuv {
namespace {

// Runs `f` on the table manager that is alive, the networked match's first once it exists;
// false when neither is.
template <class F>
bool WithTableManager(F&& f) {
    if (MultiplayerGameManager* online = MultiplayerGameManager::Instance.Get()) {
        // `f` is compiled against both manager types, so callers pass a generic lambda and both
        // classes must offer each method it calls.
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
    // Without data the card has no front and keeps its object name.
    frontSprite = myData ? myData->cardImage : nullptr;
    backSprite = cardBack;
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
    return r ? r->sortingOrder : originalSortingOrder;
}

void CardObject::SetRendererOrder(int order) {
    // Leaves `originalSortingOrder` alone, so a card raised to 100 by `DeckManager::LayHand` can
    // be put back at its own place.
    if (SpriteRenderer* r = spriteRenderer.Get()) r->sortingOrder = order;
}

void CardObject::OnClicked() {
    if (!isPlayable) return;
    if (!isSelected) {
        SelectCard();
        return;
    }
    bool valid = false;
    // With no table alive the tap is dropped without a shake, and the card stays selected.
    if (!WithTableManager([&](auto& table) { valid = table.IsValidMove(this); })) return;
    if (valid) {
        PlayCard();
        return;
    }
    // A refused card stays selected and playable, so the next tap asks the table again.
    DOShakePosition(transform(), 0.5f, Vec3{0.5f, 0, 0}, 10, 90, false, true);
}

void CardObject::SelectCard() {
    isSelected = true;
    WithTableManager([&](auto& table) { table.OnCardSelected(this); });
}

void CardObject::PlayCard() {
    // Both flags are cleared before the table is told, so another tap on this card is ignored from
    // here on.
    isPlayable = false;
    isSelected = false;
    WithTableManager([&](auto& table) { table.OnCardPlayed(this); });
}

void CardObject::FlyToTrick(Vec3 slot, float size) {
    Transform& t = transform();
    DOMove(t, slot, 0.4f).SetEase(Ease::OutCubic);
    DOScale(t, size, 0.4f);
    // The card may be destroyed during the first half of the turn, so the callback holds a `Ref`
    // and not `this`.
    Ref<CardObject> turned(this);
    // The face is swapped at 90 degrees, when the card is edge-on and the change cannot be seen.
    // The two turns of 0.2 s together last as long as the 0.4 s flight.
    DORotate(t, Vec3{0, 90, 0}, 0.2f).OnComplete([turned] {
        if (CardObject* c = turned.Get()) {
            c->ShowFace(true);
            DORotate(c->transform(), Vec3{0, 0, 0}, 0.2f);
        }
    });
}

CardObject* CardObject::PlayableCardAt(Vec2 screenPosition, int seat) {
    if (EventSystem* events = World::Current().FindService<EventSystem>(); events && events->IsPointerOverGameObject())
        return nullptr;
    const Camera* camera = Camera::main();
    if (!camera) return nullptr;
    const Vec2 screen = UIScreen::Size();
    const Vec3 world = camera->ScreenToWorldPoint(Vec3{screenPosition.x, screenPosition.y, 0},
                                                  static_cast<int>(screen.x), static_cast<int>(screen.y));
    CardObject* best = nullptr;
    int bestOrder = -10000;
    for (BoxCollider2D* hit : Physics2D::OverlapPointAll(Vec2{world.x, world.y})) {
        CardObject* card = hit->gameObject()->GetComponent<CardObject>();
        if (!card || !card->isPlayable || card->ownerIndex != seat) continue;
        // Overlapping cards are all hit, and the one drawn on top wins: of orders 3 and 4 the
        // press takes 4, but a selected card at 100 beats both. On a tie the first hit stays.
        if (const int order = card->SortingOrder(); order > bestOrder) {
            best = card;
            bestOrder = order;
        }
    }
    return best;
}

}  // namespace zuv
