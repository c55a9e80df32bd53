#pragma once
// The networked match's display: names by visual position, the turn highlight, trick counts
// and tokens with the local team first, the trump icons, the last-trick button, the round
// result that closes itself and the hand-off of the match result.
#include <array>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Math.h"

namespace zuv {

class Button;
class Image;
class MultiplayerGameResultPanel;
class MultiplayerTokenDisplayUI;
class RoundResultPopup;
class Sprite;
class Text;

class MultiplayerUIManager : public Behaviour {
public:
    static inline Ref<MultiplayerUIManager> Instance;

    Ref<Text> team1ScoreText;
    Ref<Text> team2ScoreText;
    Ref<Image> topTrumpIcon;
    Ref<Text> team1TokensText;
    Ref<Text> team2TokensText;
    Ref<Image> bottomTrumpIcon;
    Ref<Button> lastTrickButton;
    Ref<MultiplayerTokenDisplayUI> tokenDisplay;
    Ref<GameObject> lastRoundPopup;
    std::array<Ref<Text>, 4> playerNames{};
    Color activeTurnColor{1, 0.92156863f, 0.015686275f, 1};
    Color inactiveTurnColor{1, 1, 1, 1};
    Ref<MultiplayerGameResultPanel> gameResultPanel;
    Ref<RoundResultPopup> roundResultPopup;
    std::vector<const Sprite*> suitIcons;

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
    void SetLastRoundButtonInteractable(bool interactable);
    void OnLastTrickClicked();
    void ShowRoundResult(int t1Score, int t2Score, int tokens, bool t1Won, bool isDraw, bool isKapothi);
    void ShowGameResult(bool isWin, bool isDraw);
    static int GetVisualIndex(int targetServerIndex, int myServerIndex);

private:
    int LocalSeat() const;
};

}  // namespace zuv
