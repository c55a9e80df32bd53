/*
 * Shows the last finished trick from the game manager's LastTrickHistory each time the popup is
 * enabled. UpdateUI sets the trump icon, then the title, then the four card images, turning server
 * seats into positions around the local player. Nothing is cached between openings, so a fresh
 * trick appears the next time the popup is enabled.
 */
#include "Scripts/Multiplayer/MultiplayerLastRoundPopup.h"

#include "Engine/Core/GameObject.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"
#include "Scripts/Multiplayer/MatchRules.h"
#include "Scripts/Multiplayer/MultiplayerDeckManager.h"
#include "Scripts/Multiplayer/MultiplayerGameManager.h"
#include "Scripts/Multiplayer/MultiplayerUIManager.h"
#include "Scripts/UI/ButtonBinding.h"
#include "Scripts/UI/TableHud.h"

namespace zuv {

void MultiplayerLastRoundPopup::Awake() { BindClick(closeButton, this, &MultiplayerLastRoundPopup::Close); }

void MultiplayerLastRoundPopup::Close() { gameObject()->SetActive(false); }

void MultiplayerLastRoundPopup::OnEnable() { UpdateUI(); }

int MultiplayerLastRoundPopup::GetVisualIndex(int targetServerIndex, int myServerIndex) {
    return match::VisualIndex(targetServerIndex, myServerIndex);
}

void MultiplayerLastRoundPopup::UpdateUI() {
    const MultiplayerGameManager* game = MultiplayerGameManager::Instance.Get();
    const MultiplayerUIManager* display = MultiplayerUIManager::Instance.Get();
    // The trump icon is handled before the history check, so it is refreshed even when no trick
    // has been played yet.
    if (Image* trump = trumpImage.Get(); trump && game && game->IsSpawned() && display) {
        if (const auto icon = table_hud::SuitIcon(display->suitIcons, static_cast<int>(game->CurrentTrumpSuit.Get())))
            trump->sprite = *icon;
    }
    // A null history also stands for a missing game, so past the early return below `game` can be
    // used without another check.
    const TrickHistoryData* history = game ? &game->LastTrickHistory : nullptr;
    if (!history || !history->playedCardIndices || history->playedCardIndices->empty()) {
        if (Text* title = titleText.Get()) title->text = "No previous trick.";
        // Hides the slots so that cards from an earlier opening don't stay under the "no trick"
        // title.
        for (const Ref<Image>& slot : cardSlots)
            if (Image* s = slot.Get()) s->SetEnabled(false);
        return;
    }
    const int mine = game->GetLocalPlayerSeatIndex();
    // The winner is compared by team, not by seat, so a trick taken by the partner also counts as
    // won.
    const bool opponentsWon = match::IsTeam1(history->winnerIndex) != match::IsTeam1(mine);
    if (Text* title = titleText.Get()) {
        title->text = opponentsWon ? "Opponent Won Last Trick" : "You Won Last Trick";
        title->color = opponentsWon ? Color{1, 0, 0, 1} : Color{0, 1, 0, 1};
    }
    const MultiplayerDeckManager* deck = MultiplayerDeckManager::Instance.Get();
    const std::vector<int>& cards = *history->playedCardIndices;
    // `seat` is a server seat and indexes the card list, while `v` is the slot as seen from the
    // local seat. The two must not be swapped, and each is checked against its own container.
    for (int seat = 0; seat < match::SEATS && seat < static_cast<int>(cards.size()); ++seat) {
        const int v = GetVisualIndex(seat, mine);
        if (v < 0 || v >= static_cast<int>(cardSlots.size())) continue;
        Image* slot = cardSlots[static_cast<size_t>(v)].Get();
        if (!slot) continue;
        const int index = cards[static_cast<size_t>(seat)];
        // A negative index marks a seat without a card to show; its slot is hidden and the other
        // seats go on.
        if (index < 0 || !deck) {
            slot->SetEnabled(false);
            continue;
        }
        if (const CardRef card = deck->GetCardDataByIndex(index)) {
            slot->sprite = card->cardImage;
            slot->SetEnabled(true);
            slot->color = Color{1, 1, 1, 1};
        }
    }
}

}  // namespace zuv
