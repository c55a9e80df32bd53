/*
 * Fills the bot table's labels and passes round and match results to their popups. Start disables
 * the last-trick button and settles the names: a stored bot name is shown again, otherwise one is
 * drawn and stored. Turn, score and trump updates go straight to the shared display base.
 */
#include "Scripts/UI/UIManager.h"

#include <algorithm>

#include "Engine/Core/Random.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Text.h"
#include "Scripts/Core/PrefKeys.h"
#include "Scripts/UI/GameResultPanel.h"
#include "Scripts/UI/RoundResultPopup.h"

namespace zuv {

void UIManager::Awake() { Instance = this; }

void UIManager::Start() {
    SetLastRoundButtonInteractable(false);
    SetupPlayerNames();
}

void UIManager::SetupPlayerNames() {
    std::vector<std::string> pool(BOT_NAMES.begin(), BOT_NAMES.end());
    for (int seat = 0; seat < static_cast<int>(playerNames.size()); ++seat) {
        Text* label = playerNames[seat].Get();
        if (!label) continue;
        if (seat == 0) {
            label->text = PlayerPrefs::GetString(PrefKeys::USERNAME, DEFAULT_USER_NAME);
            continue;
        }
        const std::string key = PREF_BOT_NAME + std::to_string(seat);
        if (PlayerPrefs::HasKey(key)) {
            label->text = PlayerPrefs::GetString(key);
            // A stored name leaves the pool so that a later seat cannot draw it too; one that is
            // not in the pool is shown as it is.
            if (auto it = std::find(pool.begin(), pool.end(), label->text); it != pool.end()) pool.erase(it);
            continue;
        }
        const int pick = Random::Range(0, static_cast<int>(pool.size()));
        label->text = pool[pick];
        pool.erase(pool.begin() + pick);
        PlayerPrefs::SetString(key, label->text);
    }
    PlayerPrefs::Save();
}

void UIManager::HighlightCurrentPlayer(int playerIndex) { HighlightLabel(playerIndex); }

void UIManager::UpdateScoreUI(int ourScore, int theirScore) { ShowScoreTexts(ourScore, theirScore); }

void UIManager::UpdateTrumpUI(Suit trumpSuit) { ShowTrumpIcons(static_cast<int>(trumpSuit), true); }

void UIManager::ShowRoundResult(const std::string& titleKey, const std::string& msgKey, std::function<void()> onOkay) {
    if (RoundResultPopup* popup = roundResultPopup.Get()) {
        popup->Setup(titleKey, msgKey, std::move(onOkay));
        return;
    }
    // Without a popup there is no okay to wait for, so the continuation runs at once; otherwise
    // the round would stop here.
    if (onOkay) onOkay();
}

void UIManager::ShowGameResult(bool isWin, bool isDraw) {
    if (GameResultPanel* panel = gameResultPanel.Get()) panel->ShowResult(isWin, isDraw);
}

}  // namespace zuv
