/*
 * Resets the panel on each enable, fills the card previews and reacts to suit clicks.
 * ShowCardPreviews comes from the subclass, which passes a hand to PreviewCards; that records the
 * suits in loadedCardSuits, and a later click matches them by index against the highlights.
 */
#include "Scripts/UI/TrumpPanelUI.h"

#include <algorithm>

#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Scripts/Core/CardObject.h"

namespace zuv {

void TrumpPanelUI::OnEnable() {
    ResetUI();
    ShowCardPreviews();
}

void TrumpPanelUI::ResetUI() {
    currentSelection.reset();
    if (Button* confirm = ConfirmingButton()) confirm->interactable = false;
    for (size_t i = 0; i < SuitButtons().size(); ++i) ShowSuitPicture(i, normalSprites);
    for (const Ref<GameObject>& highlight : cardHighlights)
        if (GameObject* h = highlight.Get()) h->SetActive(false);
}

void TrumpPanelUI::ShowSuitPicture(size_t index, const std::vector<const Sprite*>& pictures) {
    const std::span<const Ref<Button>> buttons = SuitButtons();
    // An index out of range, an empty slot or a button without an Image leaves the picture as it
    // was.
    Button* button = index < buttons.size() ? buttons[index].Get() : nullptr;
    Image* image = button ? button->GetComponent<Image>() : nullptr;
    if (image && index < pictures.size()) image->sprite = pictures[index];
}

void TrumpPanelUI::PreviewCards(std::vector<CardObject*> hand) {
    // The comparison reads through each pointer, so the hand must hold no null. Cards with equal
    // sorting orders keep the order they came in.
    std::stable_sort(hand.begin(), hand.end(), [](const CardObject* a, const CardObject* b) {
        return a->originalSortingOrder < b->originalSortingOrder;
    });
    for (size_t i = 0; i < cardPreviewImages.size(); ++i) {
        Image* preview = cardPreviewImages[i].Get();
        if (!preview) continue;
        const CardObject* card = i < hand.size() ? hand[i] : nullptr;
        if (!card || !card->myData) {
            preview->SetEnabled(false);
            continue;
        }
        preview->sprite = card->myData->cardImage;
        preview->SetEnabled(true);
        preview->color.a = 1;
        loadedCardSuits.push_back(card->myData->suit);
    }
}

void TrumpPanelUI::OnSuitClicked(int suitIndex) {
    if (suitIndex < 0 || suitIndex > 3) return;
    currentSelection = static_cast<Suit>(suitIndex);
    for (size_t i = 0; i < SuitButtons().size(); ++i)
        ShowSuitPicture(i, static_cast<int>(i) == suitIndex ? selectedSprites : normalSprites);
    if (Button* confirm = ConfirmingButton()) confirm->interactable = true;
    UpdateCardHighlights(*currentSelection);
}

void TrumpPanelUI::UpdateCardHighlights(Suit selectedTrump) {
    // With suits 1, 2, 1 loaded and suit 1 picked, highlights 0 and 2 light up, while 1 and those
    // past the loaded suits go dark.
    for (size_t i = 0; i < cardHighlights.size(); ++i)
        if (GameObject* h = cardHighlights[i].Get())
            h->SetActive(i < loadedCardSuits.size() && loadedCardSuits[i] == selectedTrump);
}

}  // namespace zuv
