#pragma once
// The bot table's token tally: one long-lived instance that keeps both teams' tokens while
// the table scene reloads for every round, and the token rule applied after each round.
#include "Engine/Core/Component.h"

namespace zuv {

class ScoreManager : public Behaviour {
public:
    static inline Ref<ScoreManager> Instance;

    int startingTokenCount = 10;
    int team1Tokens = 0;
    int team2Tokens = 0;

    void Awake() override;

    /// Starts a match: both teams, and the count `ResetGame` returns to, become `tokens`.
    void SetupGame(int tokens);
    void ResetGame();
    /// Applies the token rule; the tokens moved, positive when team 2 lost them.
    int ResolveRound(int t1Tricks, int t2Tricks, int trumpSelectorIndex);
};

}  // namespace zuv
