/*
 * Translates the match's server seats and team 1/team 2 values into the local player's view before
 * showing them. Seats become visual positions relative to LocalSeat, and scores and tokens are
 * swapped when the local player is not in team 1. The round result goes through the same view to
 * pick its text keys, then closes on a timer. The seat is looked up afresh on each call, so
 * nothing about the view is cached here.
 */
#include "Scripts/Multiplayer/MultiplayerUIManager.h"

#include <string>

#include "Engine/Core/Tween.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Text.h"
#include "Scripts/Multiplayer/LobbyPlayer.h"
#include "Scripts/Multiplayer/MatchRules.h"
#include "Scripts/Multiplayer/MultiplayerGameManager.h"
#include "Scripts/Multiplayer/MultiplayerGameResultPanel.h"
#include "Scripts/Multiplayer/MultiplayerTokenDisplayUI.h"
#include "Scripts/UI/RoundResultPopup.h"

namespace zuv {

void MultiplayerUIManager::Awake() { Instance = this; }

// Gives -1 when no game manager exists; callers pass that on instead of checking for it.
int MultiplayerUIManager::LocalSeat() const {
    const MultiplayerGameManager* game = MultiplayerGameManager::Instance.Get();
    return game ? game->GetLocalPlayerSeatIndex() : -1;
}

int MultiplayerUIManager::GetVisualIndex(int targetServerIndex, int myServerIndex) {
    return match::VisualIndex(targetServerIndex, myServerIndex);
}

void MultiplayerUIManager::SetupUI() {
    UpdatePlayerNames();
    UpdateScores(0, 0);
    SetLastRoundButtonInteractable(false);
}

void MultiplayerUIManager::UpdatePlayerNames() {
    const MultiplayerGameManager* game = MultiplayerGameManager::Instance.Get();
    if (!game) return;
    const int my = game->GetLocalPlayerSeatIndex();
    for (const auto& [seat, ref] : game->SeatMapping) {
        const LobbyPlayer* player = ref.Get();
        const int v = GetVisualIndex(seat, my);
        // The range check keeps an unusable visual index from reaching the label array. A skipped
        // seat keeps the text its label already had.
        if (!player || !player->IsSpawned() || v < 0 || v >= static_cast<int>(playerNames.size())) continue;
        Text* label = playerNames[static_cast<size_t>(v)].Get();
        if (!label) continue;
        const std::string name = player->DisplayName();
        // A player without a display name is shown by the authority's id, so the label never goes
        // blank.
        label->text = name.empty() ? "Player " + player->InputAuthority().ToString() : name;
    }
}

void MultiplayerUIManager::HighlightCurrentPlayer(int serverPlayerIndex) {
    HighlightLabel(GetVisualIndex(serverPlayerIndex, LocalSeat()));
}

void MultiplayerUIManager::UpdateScores(int t1Score, int t2Score) {
    // The first text belongs to the local side: scores of 6 and 2 are shown as 2 and 6 to a team 2
    // player.
    const bool team1 = match::IsTeam1(LocalSeat());
    ShowScoreTexts(team1 ? t1Score : t2Score, team1 ? t2Score : t1Score);
}

void MultiplayerUIManager::UpdateTokens(int t1Tokens, int t2Tokens) {
    if (MultiplayerTokenDisplayUI* tokens = tokenDisplay.Get()) tokens->RefreshDisplay(t1Tokens, t2Tokens);
    const bool team1 = match::IsTeam1(LocalSeat());
    // Despite their names, the first text holds the local team's tokens and the second the
    // opponents'.
    if (Text* t = team1TokensText.Get()) t->text = std::to_string(team1 ? t1Tokens : t2Tokens);
    if (Text* t = team2TokensText.Get()) t->text = std::to_string(team1 ? t2Tokens : t1Tokens);
}

void MultiplayerUIManager::UpdateTrumpUI(int trumpSuit) { ShowTrumpIcons(trumpSuit, false); }

MultiplayerUIManager::RoundKeys MultiplayerUIManager::RoundResultKeys(bool t1Won, bool isDraw, bool isKapothi,
                                                                      int localSeat, int selector) {
    // The result arrives as team 1's, so it is inverted for a team 2 player. Example: t1Won is
    // false, and both the local seat and the selector are in team 2. Then lost is false and
    // opponentsChose is false, which gives "roundwon" with "roundwon1".
    const bool localTeam1 = match::IsTeam1(localSeat);
    const bool lost = localTeam1 ? !t1Won : t1Won;
    const bool opponentsChose = match::IsTeam1(selector) != localTeam1;
    // The order of the tests matters: a draw overrides Kapothi and makes t1Won irrelevant, and
    // Kapothi overrides who chose trump.
    if (isDraw) return {"round_Draw", "roundDraw_msg"};
    if (isKapothi) return lost ? RoundKeys{"KapothiLost", "KapothiLostMsg"} : RoundKeys{"KapothiWon", "KapothiWonMsg"};
    if (lost) return {"roundlost", opponentsChose ? "roundlost1" : "roundlost2"};
    return {"roundwon", opponentsChose ? "roundwon2" : "roundwon1"};
}

void MultiplayerUIManager::ShowRoundResult(int, int, int, bool t1Won, bool isDraw, bool isKapothi) {
    RoundResultPopup* popup = roundResultPopup.Get();
    if (!popup) return;
    const MultiplayerGameManager* game = MultiplayerGameManager::Instance.Get();
    // The networked selector is read only from a spawned game; otherwise seat 0 stands in for it.
    const int selector = game && game->IsSpawned() ? game->TrumpSelectorIndex.Get() : 0;
    const RoundKeys keys = RoundResultKeys(t1Won, isDraw, isKapothi, LocalSeat(), selector);
    popup->gameObject()->SetActive(true);
    // The popup closes by itself, so its button is hidden and Setup gets no callback.
    if (Button* okay = popup->okayButton.Get()) okay->gameObject()->SetActive(false);
    popup->Setup(keys.title, keys.message, nullptr);
    // The delayed call holds a Ref and looks it up again, because the popup may be gone before the
    // time is up.
    Ref<RoundResultPopup> ref(popup);
    DOVirtual::DelayedCall(static_cast<float>(ROUND_POPUP_SECONDS), [ref] {
        if (RoundResultPopup* p = ref.Get()) p->gameObject()->SetActive(false);
    }, true);
}

void MultiplayerUIManager::ShowGameResult(bool isWin, bool) {
    if (MultiplayerGameResultPanel* panel = gameResultPanel.Get()) panel->ShowResult(isWin, false);
}

}  // namespace zuv
