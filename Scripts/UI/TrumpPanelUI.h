#pragma once
// The trump panel both tables share: previews of the chooser's first four cards, one button
// per suit that highlights the previewed cards of that suit, and a button that confirms the
// picked suit. Each table's panel finds the chooser's cards and sends the choice its own way.
#include <optional>
#include <span>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Scripts/Core/Card.h"

namespace zuv {

class Button;
class CardObject;
class Image;
class Sprite;

class TrumpPanelUI : public Behaviour {
public:
    std::vector<const Sprite*> normalSprites;
    std::vector<const Sprite*> selectedSprites;
    std::vector<Ref<Image>> cardPreviewImages;
    std::vector<Ref<GameObject>> cardHighlights;
    std::optional<Suit> currentSelection;
    std::vector<Suit> loadedCardSuits;

    /// Every showing starts without a selection, the confirming button disabled and the cards previewed.
    void OnEnable() override;
    /// No selection, the confirming button disabled, every suit button plain and no highlight.
    void ResetUI();
    virtual void ShowCardPreviews() = 0;
    /// Picks suit `suitIndex` (0-3): its button shows selected, the confirming button enables
    /// and the previews of that suit light up.
    void OnSuitClicked(int suitIndex);
    void UpdateCardHighlights(Suit selectedTrump);

protected:
    /// The four suit buttons, by suit value.
    virtual std::span<const Ref<Button>> SuitButtons() const = 0;
    /// The button that confirms the pick.
    virtual Button* ConfirmingButton() const = 0;
    /// Previews `hand` (sorted here by hand position) on the preview images, in order.
    void PreviewCards(std::vector<CardObject*> hand);

private:
    void ShowSuitPicture(size_t index, const std::vector<const Sprite*>& pictures);
};

}  // namespace zuv
