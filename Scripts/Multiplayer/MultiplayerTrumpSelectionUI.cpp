/*
 * Lets the local player pick the trump suit while seeing their own cards. Enabling the panel
 * clears the old choice and loads the previews, a suit click stores the choice, marks its button
 * and highlights matching cards, and confirming sends the suit to the game manager and closes the
 * panel. currentSelection and loadedCardSuits carry the state between these steps.
 */
#include "Scripts/Multiplayer/MultiplayerTrumpSelectionUI.h"

#include <algorithm>

#include "Engine/Core/World.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Scripts/Core/CardObject.h"
#include "Scripts/Multiplayer/MultiplayerGameManager.h"

namespace zuv {

void MultiplayerTrumpSelectionUI::OnEnable() {
    ResetUI();
    ShowCardPreviews();
}

void MultiplayerTrumpSelectionUI::ShowSuitSprite(size_t i, const std::vector<const Sprite*>& sprites) {
    // The sprite lists may be shorter than the button list; a button without a matching sprite
    // keeps its current picture.
    if (i >= suitButtons.size() || i >= sprites.size()) return;
    if (Button* b = suitButtons[i].Get())
        if (Image* image = b->gameObject()->GetComponent<Image>()) image->sprite = sprites[i];
}

void MultiplayerTrumpSelectionUI::ResetUI() {
    currentSelection.reset();
    // Confirm stays disabled until OnSuitClicked has stored a valid suit.
    if (Button* confirm = confirmButton.Get()) confirm->interactable = false;
    for (size_t i = 0; i < suitButtons.size(); ++i) ShowSuitSprite(i, normalSprites);
    for (const Ref<GameObject>& h : cardHighlights)
        if (GameObject* g = h.Get()) g->SetActive(false);
}

void MultiplayerTrumpSelectionUI::ShowCardPreviews() {
    // Suits from an earlier opening must go first, or highlights would be matched against cards no
    // longer shown.
    loadedCardSuits.clear();
    const MultiplayerGameManager* game = MultiplayerGameManager::Instance.Get();
    const int mine = game ? game->GetLocalPlayerSeatIndex() : -1;
    // Without a seat there is no hand to look up; the suit list stays empty, so no highlight can
    // light up.
    if (mine == -1) return;
    std::vector<CardObject*> cards;
    for (CardObject* card : World::Current().FindObjectsOfType<CardObject>())
        if (card->ownerIndex == mine && !card->gameObject()->isDestroying()) cards.push_back(card);
    // Orders the hand by originalSortingOrder, since the world search promises no order of its own
    // here. The sort is stable, so cards with equal values keep the order in which they were
    // found.
    std::stable_sort(cards.begin(), cards.end(), [](const CardObject* a, const CardObject* b) {
        return a->originalSortingOrder < b->originalSortingOrder;
    });
    for (size_t i = 0; i < cardPreviewImages.size(); ++i) {
        Image* preview = cardPreviewImages[i].Get();
        if (!preview) continue;
        if (i < cards.size() && cards[i]->myData) {
            preview->sprite = cards[i]->myData->cardImage;
            preview->SetEnabled(true);
            preview->color.a = 1;
            // Only suits of cards actually shown are recorded, for UpdateCardHighlights to
            // compare.
            loadedCardSuits.push_back(cards[i]->myData->suit);
        } else {
            preview->SetEnabled(false);
        }
    }
}

void MultiplayerTrumpSelectionUI::OnSuitClicked(int suitIndex) {
    // Keeps the cast to Suit within the four values 0 to 3; other indices leave the current choice
    // untouched.
    if (suitIndex < 0 || suitIndex > 3) return;
    currentSelection = static_cast<Suit>(suitIndex);
    for (size_t i = 0; i < suitButtons.size(); ++i)
        ShowSuitSprite(i, static_cast<int>(i) == suitIndex ? selectedSprites : normalSprites);
    if (Button* confirm = confirmButton.Get()) confirm->interactable = true;
    UpdateCardHighlights(*currentSelection);
}

void MultiplayerTrumpSelectionUI::UpdateCardHighlights(Suit selectedTrump) {
    // With loaded suits 2, 0, 2, 1 and trump 2, highlights 0 and 2 turn on and the rest turn off,
    // including those past the end of the list.
    for (size_t i = 0; i < cardHighlights.size(); ++i)
        if (GameObject* g = cardHighlights[i].Get())
            g->SetActive(i < loadedCardSuits.size() && loadedCardSuits[i] == selectedTrump);
}

void MultiplayerTrumpSelectionUI::OnConfirmClicked() {
    // Without a choice the panel stays open and nothing is sent.
    if (!currentSelection) return;
    if (MultiplayerGameManager* game = MultiplayerGameManager::Instance.Get(); game && game->IsSpawned())
        game->ConfirmTrump(*currentSelection);
    gameObject()->SetActive(false);
}

}  // namespace zuv
