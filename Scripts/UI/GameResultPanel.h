#pragma once
// The end of a match at the bot table: the shared result panel, with Play Again and Home.
#include "Scripts/UI/MatchResultPanel.h"

namespace zuv {

class GameResultPanel : public MatchResultPanel {
public:
    Ref<Button> playAgainButton;
    Ref<LocalizedText> playAgainBtnText;
    Ref<LocalizedText> homeBtnText;

    void Awake() override;

    /// Pops the panel in with the result's texts and picture and the buttons' captions.
    void ShowResult(bool isWin, bool isDraw) override;
    /// Both leave the table; a finished match resets the tally to its starting count first.
    void OnPlayAgainClicked();
    void OnHomeClicked() override;
};

}  // namespace zuv
