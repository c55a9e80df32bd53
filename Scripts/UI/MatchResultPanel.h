#pragma once
// The end of a match both tables share: the won or lost title, subtitle and picture, popped in
// front of the canvas, and Home. Each table's panel says where Home (and any other button) goes.
#include "Engine/Core/Component.h"

namespace zuv {

class Button;
class Image;
class LocalizedText;
class Sprite;

class MatchResultPanel : public Behaviour {
public:
    Ref<LocalizedText> titleText;
    Ref<LocalizedText> subtitleText;
    Ref<Button> homeButton;
    Ref<Image> resultImage;
    const Sprite* winSprite = nullptr;
    const Sprite* loseSprite = nullptr;

    /// Shows the panel in front of its canvas, growing from 0 to 1 over 0.5 s (OutBack) with the
    /// won or lost title, subtitle and picture (each when assigned); a win plays the trick-win sound.
    virtual void ShowResult(bool isWin, bool isDraw);
    virtual void OnHomeClicked() = 0;
};

}  // namespace zuv
