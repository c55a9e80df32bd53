#pragma once
// The card shown on a table: its faces, owner seat and hand position, and the two-tap rule
// that turns taps into a selection and then a play on the current table manager.
#include "Engine/Core/Component.h"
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
};

}  // namespace zuv
