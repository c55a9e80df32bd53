/*
 * Holds both teams' token counts and changes them by the signed result of `rules::TokensMoved`.
 */
#include "Scripts/Core/ScoreManager.h"

#include <algorithm>

#include "Engine/Core/GameObject.h"
#include "Scripts/Core/TableRules.h"

namespace zuv {

void ScoreManager::Awake() { ClaimSingleton(Instance, this); }

void ScoreManager::SetupGame(int tokens) {
    startingTokenCount = tokens;
    team1Tokens = tokens;
    team2Tokens = tokens;
}

void ScoreManager::ResetGame() {
    team1Tokens = startingTokenCount;
    team2Tokens = startingTokenCount;
}

int ScoreManager::ResolveRound(int t1Tricks, int t2Tricks, int trumpSelectorIndex) {
    const int moved = rules::TokensMoved(t1Tricks, t2Tricks, trumpSelectorIndex);
    if (moved > 0) team2Tokens -= moved;
    // `moved` is negative here, so adding it subtracts: with 2 tokens and -3 team 1 reaches -1, is
    // raised to 0 below, and -3 is still returned.
    if (moved < 0) team1Tokens += moved;
    team1Tokens = std::max(team1Tokens, 0);
    team2Tokens = std::max(team2Tokens, 0);
    return moved;
}

}  // namespace zuv
