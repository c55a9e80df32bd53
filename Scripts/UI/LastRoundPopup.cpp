/*
 * Fills the popup from the table's state each time it is enabled, so closing only has to
 * deactivate the object. Trump comes from the deck, the title and cards from the game manager's
 * last trick record, and a missing source leaves the popup usable.
 */
#include "Scripts/UI/LastRoundPopup.h"

#include "Engine/Core/GameObject.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Scripts/Core/DeckManager.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/UI/ButtonBinding.h"
#include "Scripts/UI/LocalizedText.h"
#include "Scripts/UI/TableHud.h"
#include "Scripts/UI/UIManager.h"

namespace zuv {

void LastRoundPopup::Awake() { BindClick(closeButton, this, &LastRoundPopup::Close); }

void LastRoundPopup::Close() { gameObject()->SetActive(false); }

void LastRoundPopup::OnEnable() { UpdateUI(); }

void LastRoundPopup::UpdateUI() {
    const DeckManager* deck = DeckManager::Instance.Get();
    const UIManager* display = UIManager::Instance.Get();
    // Without a deck, a UI manager or an icon for the suit, the picture keeps its previous sprite.
    if (Image* trump = trumpImage.Get(); trump && deck && display) {
        if (const auto icon = table_hud::SuitIcon(display->suitIcons, static_cast<int>(deck->currentTrumpSuit)))
            trump->sprite = *icon;
    }

    const GameManager* table = GameManager::Instance.Get();
    // Points into the manager's own record without copying it, so it is used only within this
    // call.
    const TrickRecord* record = table && table->lastTrickRecord ? &*table->lastTrickRecord : nullptr;
    if (LocalizedText* title = titleText.Get())
        title->SetKey(!record ? "lr_none" : GameManager::IsTeam1Seat(record->winnerIndex) ? "lr_won" : "lr_lost");
    for (size_t seat = 0; seat < cardSlots.size(); ++seat) {
        Image* slot = cardSlots[seat].Get();
        if (!slot) continue;
        const CardData* card = record ? record->playedCards[seat].get() : nullptr;
        // With no record every assigned slot ends up hidden here, under the title "lr_none".
        if (!card) {
            slot->SetEnabled(false);
            continue;
        }
        slot->sprite = card->cardImage;
        // An earlier showing may have switched this slot off, so it is enabled again, at full
        // opacity.
        slot->SetEnabled(true);
        slot->color.a = 1;
    }
}

}  // namespace zuv
