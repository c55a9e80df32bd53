/*
 * Lets the player pick a trump suit. Each showing clears the selection and rebuilds the previews,
 * a suit click stores the choice and lights the matching cards, and Play passes the choice to the
 * DeckManager. ShowCardPreviews fills loadedCardSuits, which UpdateCardHighlights reads, so the
 * previews must come first. A button's index is also its suit value, so the buttons and both
 * picture lists must follow the order of Suit.
 */
#include "Scripts/UI/TrumpSelectionUI.h"

#include <algorithm>

#include "Engine/Core/World.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Scripts/Core/CardObject.h"
#include "Scripts/Core/DeckManager.h"
#include "Scripts/UI/ButtonBinding.h"

namespace zuv {

void TrumpSelectionUI::Awake() {
    for (size_t i = 0; i < suitButtons.size(); ++i)
        if (Button* b = suitButtons[i].Get())
            b->onClick.AddListener([self = Ref<TrumpSelectionUI>(this), i] {
                if (TrumpSelectionUI* ui = self.Get()) ui->OnSuitClicked(static_cast<int>(i));
            });
    BindClick(playButton, this, &TrumpSelectionUI::OnPlayClicked);
}

void TrumpSelectionUI::OnEnable() {
    currentSelection.reset();
    if (Button* play = playButton.Get()) play->interactable = false;
    for (size_t i = 0; i < suitButtons.size(); ++i) ShowSuitPicture(i, normalSprites);
    for (const Ref<GameObject>& highlight : cardHighlights)
        if (GameObject* h = highlight.Get()) h->SetActive(false);
    ShowCardPreviews();
}

// A missing button, image or list entry leaves the picture as it is, so the lists may be shorter
// than the row of buttons.
void TrumpSelectionUI::ShowSuitPicture(size_t index, const std::vector<const Sprite*>& pictures) {
    Button* button = suitButtons[index].Get();
    Image* image = button ? button->GetComponent<Image>() : nullptr;
    if (image && index < pictures.size()) image->sprite = pictures[index];
}

void TrumpSelectionUI::ShowCardPreviews() {
    loadedCardSuits.clear();
    std::vector<CardObject*> hand;
    for (CardObject* card : World::Current().FindObjectsOfType<CardObject>())
        if (card->ownerIndex == 0) hand.push_back(card);
    // Cards with equal sorting orders keep the order in which the search found them.
    std::stable_sort(hand.begin(), hand.end(), [](const CardObject* a, const CardObject* b) {
        return a->originalSortingOrder < b->originalSortingOrder;
    });
    for (size_t i = 0; i < cardPreviewImages.size(); ++i) {
        Image* preview = cardPreviewImages[i].Get();
        if (!preview) continue;
        // With four previews and two cards in the hand, the last two previews get no card and are
        // switched off.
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

void TrumpSelectionUI::OnSuitClicked(int suitIndex) {
    if (suitIndex < 0 || suitIndex >= static_cast<int>(suitButtons.size())) return;
    currentSelection = static_cast<Suit>(suitIndex);
    // Every button is redrawn, so the one picked before falls back to its normal picture.
    for (size_t i = 0; i < suitButtons.size(); ++i)
        ShowSuitPicture(i, static_cast<int>(i) == suitIndex ? selectedSprites : normalSprites);
    if (Button* play = playButton.Get()) play->interactable = true;
    UpdateCardHighlights(*currentSelection);
}

void TrumpSelectionUI::UpdateCardHighlights(Suit selectedTrump) {
    // If the loaded suits are 2, 0, 2 and suit 2 is picked, highlights 0 and 2 light up; those
    // past the end of the list go off.
    for (size_t i = 0; i < cardHighlights.size(); ++i)
        if (GameObject* h = cardHighlights[i].Get())
            h->SetActive(i < loadedCardSuits.size() && loadedCardSuits[i] == selectedTrump);
}

void TrumpSelectionUI::OnPlayClicked() {
    if (!currentSelection) return;
    const Suit suit = *currentSelection;
    // The panel is hidden before the deck resumes, so the hiding cannot undo a new showing that
    // the deck may start.
    gameObject()->SetActive(false);
    if (DeckManager* deck = DeckManager::Instance.Get()) deck->ConfirmTrumpAndResume(suit);
}

}  // namespace zuv
