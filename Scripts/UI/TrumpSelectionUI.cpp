/*
 * Fills the shared trump panel from the bot table and hands the confirmed suit to the deck
 * manager.
 */
#include "Scripts/UI/TrumpSelectionUI.h"

#include "Engine/UI/Button.h"
#include "Scripts/Core/CardObject.h"
#include "Scripts/Core/DeckManager.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/UI/ButtonBinding.h"

namespace zuv {

void TrumpSelectionUI::Awake() {
    for (size_t i = 0; i < suitButtons.size(); ++i)
        if (Button* b = suitButtons[i].Get())
            b->onClick.AddListener([self = Ref<TrumpSelectionUI>(this), i] {
                // The listener holds a Ref, so a click does nothing once the panel is gone.
                if (TrumpSelectionUI* ui = self.Get()) ui->OnSuitClicked(static_cast<int>(i));
            });
    BindClick(playButton, this, &TrumpSelectionUI::OnPlayClicked);
}

void TrumpSelectionUI::ShowCardPreviews() {
    // PreviewCards only appends, so the suits of the last showing must go first.
    loadedCardSuits.clear();
    std::vector<CardObject*> hand;
    if (const GameManager* table = GameManager::Instance.Get())
        for (int index : table->round.hands[0])
            if (CardObject* card = table->CardOnTable(index)) hand.push_back(card);
    PreviewCards(std::move(hand));
}

void TrumpSelectionUI::OnPlayClicked() {
    if (!currentSelection) return;
    // The pick is copied out before the panel is switched off and the deck manager resumes.
    const Suit suit = *currentSelection;
    gameObject()->SetActive(false);
    if (DeckManager* deck = DeckManager::Instance.Get()) deck->ConfirmTrumpAndResume(suit);
}

}  // namespace zuv
