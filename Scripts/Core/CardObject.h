#pragma once
// The card shown on a table: its faces, owner seat and hand position, and the two-tap rule
// that turns taps into a selection and then a play on the current table manager.
#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Scripts/Core/Card.h"

namespace zuv {

class SpriteRenderer;

class CardObject : public Behaviour {
public:
    Ref<SpriteRenderer> spriteRenderer;
    CardRef myData;
    const Sprite* frontSprite = nullptr;
    const Sprite* backSprite = nullptr;
    bool isFaceUp = true;
    bool isPlayable = false;
    bool isSelected = false;
    int originalSortingOrder = 0;
    int ownerIndex = 0;

    /// Shows the card face down and names the object "Queen_Hearts".
    void Setup(CardRef data, const Sprite* cardBack);
    void ShowFace(bool showFace);
    /// The hand position: kept in `originalSortingOrder` and given to the renderer.
    void SetSortingOrder(int order);
    int GetOriginalOrder() const { return originalSortingOrder; }
    /// The renderer's current sorting order (raised while selected or played).
    int SortingOrder() const;
    void SetRendererOrder(int order);

    /// A tap: the first selects, the second plays when the table allows it and shakes otherwise.
    void OnClicked();
    void SelectCard();
    void PlayCard();
    void Deselect() { isSelected = false; }

    /// Flies the card face down to its trick slot, turning it face up on the way, and scales it to `size`.
    void FlyToTrick(Vec3 slot, float size);

    /// The topmost playable card of `seat` under a press at `screenPosition`; none when the press
    /// lands on blocking UI (the loading overlay, a popup, the menu) or misses the seat's cards.
    static CardObject* PlayableCardAt(Vec2 screenPosition, int seat);
};

}  // namespace zuv
