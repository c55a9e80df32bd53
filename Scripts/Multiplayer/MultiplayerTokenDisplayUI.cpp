/*
 * Shows both teams' tokens as icons and as numbers, with the local player's team in the team1
 * widgets whatever its server team is. RefreshDisplay swaps the counts to the local view, then has
 * the shared pool helper fill each container from its own tracked list.
 */
#include "Scripts/Multiplayer/MultiplayerTokenDisplayUI.h"

#include <algorithm>
#include <string>

#include "Engine/UI/Text.h"
#include "Scripts/Multiplayer/MatchRules.h"
#include "Scripts/Multiplayer/MultiplayerGameManager.h"
#include "Scripts/UI/TableHud.h"

namespace zuv {

void MultiplayerTokenDisplayUI::RefreshDisplay(int t1Count, int t2Count) {
    const MultiplayerGameManager* game = MultiplayerGameManager::Instance.Get();
    const bool team1 = match::IsTeam1(game ? game->GetLocalPlayerSeatIndex() : -1);
    // For a local player outside team 1, counts of 3 and 7 give own = 7 and other = 3, so the
    // team1 widgets show 7.
    const int own = team1 ? t1Count : t2Count;
    const int other = team1 ? t2Count : t1Count;
    // Icons are clamped to the starting count, so a forged count never builds a flood of objects.
    const auto icons = [](int n) { return std::clamp(n, 0, match::STARTING_TOKENS); };
    RenderTokens(team1TokenContainer.Get(), t1Sprites, icons(own), team1TokenTemplate);
    RenderTokens(team2TokenContainer.Get(), t2Sprites, icons(other), team2TokenTemplate);
    // The text shows the count as received; only the icons are clamped.
    if (Text* t = team1CountText.Get()) t->text = std::to_string(own);
    if (Text* t = team2CountText.Get()) t->text = std::to_string(other);
}

void MultiplayerTokenDisplayUI::RenderTokens(GameObject* container, std::vector<Ref<GameObject>>& trackedList, int count,
                                             const Template& templateToUse) {
    table_hud::PoolIcons(container, trackedList, count, templateToUse);
}

}  // namespace zuv
