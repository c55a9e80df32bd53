/*
 * Writes turn, score and trump state into whichever table widgets are assigned and skips the
 * missing ones. The highlight and the suit lookup are delegated to `table_hud`, while the
 * protected methods wait for a derived display to choose the labels and values.
 */
#include "Scripts/UI/TableDisplayUI.h"

#include <string>

#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"
#include "Scripts/UI/TableHud.h"

namespace zuv {

void TableDisplayUI::SetLastRoundButtonInteractable(bool isInteractable) {
    if (Button* b = lastTrickButton.Get()) b->interactable = isInteractable;
}

void TableDisplayUI::OnLastTrickClicked() {
    if (GameObject* popup = lastRoundPopup.Get()) popup->SetActive(!popup->activeSelf());
}

void TableDisplayUI::HighlightLabel(int label) {
    table_hud::HighlightTurn(playerNames, label, activeTurnColor, inactiveTurnColor);
}

void TableDisplayUI::ShowScoreTexts(int first, int second) {
    if (Text* t = team1ScoreText.Get()) t->text = std::to_string(first);
    if (Text* t = team2ScoreText.Get()) t->text = std::to_string(second);
}

void TableDisplayUI::ShowTrumpIcons(int suit, bool enable) {
    // An empty result means the suit is out of range, and both icons then keep their old sprite.
    const auto icon = table_hud::SuitIcon(suitIcons, suit);
    if (!icon) return;
    for (const Ref<Image>& trump : {topTrumpIcon, bottomTrumpIcon})
        if (Image* image = trump.Get()) {
            image->sprite = *icon;
            // A false `enable` only swaps the sprite; it does not turn a visible icon off.
            if (enable) image->SetEnabled(true);
        }
}

}  // namespace zuv
