/*
 * Swaps the two counts for a local player outside team 1, so the first row is the local side's:
 * counts 7 and 3 are then shown as 3 and 7.
 */
#include "Scripts/Multiplayer/MultiplayerTokenDisplayUI.h"

#include "Scripts/Multiplayer/MatchRules.h"
#include "Scripts/Multiplayer/MultiplayerGameManager.h"

namespace zuv {

void MultiplayerTokenDisplayUI::RefreshDisplay(int t1Count, int t2Count) {
    const MultiplayerGameManager* game = MultiplayerGameManager::Instance.Get();
    const bool team1 = match::IsTeam1(game ? game->GetLocalPlayerSeatIndex() : -1);
    ShowRows(team1 ? t1Count : t2Count, team1 ? t2Count : t1Count, match::STARTING_TOKENS);
}

}  // namespace zuv
