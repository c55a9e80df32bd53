#pragma once
// The networked match's display: names by visual position, the turn highlight, trick counts
// and tokens with the local team first, the trump icons, the last-trick button, the round
// result that closes itself and the hand-off of the match result.
#include "Scripts/UI/TableDisplayUI.h"

namespace zuv {

class MultiplayerGameResultPanel;
class MultiplayerTokenDisplayUI;

class MultiplayerUIManager : public TableDisplayUI {
public:
    static inline Ref<MultiplayerUIManager> Instance;

    Ref<Text> team1TokensText;
    Ref<Text> team2TokensText;
    Ref<MultiplayerTokenDisplayUI> tokenDisplay;
    Ref<MultiplayerGameResultPanel> gameResultPanel;

    static constexpr double ROUND_POPUP_SECONDS = 3.5;

    struct RoundKeys {
        const char* title;
        const char* message;
    };
    /// The round popup's keys from the local side's view: drawn, Kapothi, then who chose trump.
    static RoundKeys RoundResultKeys(bool t1Won, bool isDraw, bool isKapothi, int localSeat, int selector);

    void Awake() override;

    void SetupUI();
    void UpdatePlayerNames();
    void HighlightCurrentPlayer(int serverPlayerIndex);
    void UpdateScores(int t1Score, int t2Score);
    void UpdateTokens(int t1Tokens, int t2Tokens);
    void UpdateTrumpUI(int trumpSuit);
    void ShowRoundResult(int t1Score, int t2Score, int tokens, bool t1Won, bool isDraw, bool isKapothi);
    void ShowGameResult(bool isWin, bool isDraw);
    static int GetVisualIndex(int targetServerIndex, int myServerIndex);

private:
    int LocalSeat() const;
};

}  // namespace zuv
