#pragma once
// The end of a match: won or lost, with Play Again and Home.
#include "Engine/Core/Component.h"

namespace zuv {

class Button;
class Image;
class LocalizedText;
class Sprite;

class GameResultPanel : public Behaviour {
public:
    Ref<LocalizedText> titleText;
    Ref<LocalizedText> subtitleText;
    Ref<Button> playAgainButton;
    Ref<Button> homeButton;
    Ref<LocalizedText> playAgainBtnText;
    Ref<LocalizedText> homeBtnText;
    Ref<Image> resultImage;
    const Sprite* winSprite = nullptr;
    const Sprite* loseSprite = nullptr;

    void Awake() override;

    /// Pops the panel in with the result's texts and picture.
    void ShowResult(bool isWin, bool isDraw);
    /// Both leave the table; a finished match resets the tally to its starting count first.
    void OnPlayAgainClicked();
    void OnHomeClicked();
};

}  // namespace zuv
