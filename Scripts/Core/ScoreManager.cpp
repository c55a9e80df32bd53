/*
 * Keeps both token counts and turns a round's trick counts into one signed move, subtracted from
 * the losing side.
 */
#include "Scripts/Core/ScoreManager.h"

#include <algorithm>

#include "Engine/Core/World.h"
#include "Scripts/Core/GameManager.h"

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
    int moved = 0;
    if (t1Tricks == t2Tricks) {
        moved = 0;
    } else if (t1Tricks == 8) {
        moved = 3;
    } else if (t2Tricks == 8) {
        moved = -3;
    } else {
        // A win costs the losers 1 token if the winners chose trump, else 2. With 5 tricks to 3
        // and selector seat 1, team 1 wins against the chooser, giving +2.
        const bool team1Won = t1Tricks > t2Tricks;
        const bool winnerChoseTrump = GameManager::IsTeam1Seat(trumpSelectorIndex) == team1Won;
        const int lost = winnerChoseTrump ? 1 : 2;
        moved = team1Won ? lost : -lost;
    }
    if (moved > 0) team2Tokens -= moved;
    if (moved < 0) team1Tokens += moved;
    // Only the counts stop at zero; the returned move is not shortened, so a team with 1 token
    // losing 3 ends at 0 while 3 is reported.
    team1Tokens = std::max(team1Tokens, 0);
    team2Tokens = std::max(team2Tokens, 0);
    return moved;
}

}  // namespace zuv
