/*
 * Feeds the trump panel with the local seat's cards and passes the chosen suit on to the match.
 * Both directions go through the game manager's instance.
 */
#include "Scripts/Multiplayer/MultiplayerTrumpSelectionUI.h"

#include "Engine/Core/World.h"
#include "Scripts/Core/CardObject.h"
#include "Scripts/Multiplayer/MultiplayerGameManager.h"

namespace zuv {

void MultiplayerTrumpSelectionUI::ShowCardPreviews() {
    loadedCardSuits.clear();
    const MultiplayerGameManager* game = MultiplayerGameManager::Instance.Get();
    const int mine = game ? game->GetLocalPlayerSeatIndex() : -1;
    // With no local seat the preview stops here, with the suits of an earlier showing already
    // cleared.
    if (mine == -1) return;
    std::vector<CardObject*> cards;
    // A card being destroyed can still be found in the world, so it is filtered out.
    for (CardObject* card : World::Current().FindObjectsOfType<CardObject>())
        if (card->ownerIndex == mine && !card->gameObject()->isDestroying()) cards.push_back(card);
    PreviewCards(std::move(cards));
}

void MultiplayerTrumpSelectionUI::OnConfirmClicked() {
    // Confirming without a selection leaves the panel open.
    if (!currentSelection) return;
    if (MultiplayerGameManager* game = MultiplayerGameManager::Instance.Get(); game && game->IsSpawned())
        game->ConfirmTrump(*currentSelection);
    gameObject()->SetActive(false);
}

}  // namespace zuv
