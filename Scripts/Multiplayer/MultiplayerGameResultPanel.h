#pragma once
// The end of a networked match: won or lost, and Home, which leaves the session.
#include "Engine/Core/Component.h"

namespace zuv {

class Button;
class Image;
class LocalizedText;
class Sprite;

class MultiplayerGameResultPanel : public Behaviour {
public:
    Ref<LocalizedText> titleText;
    Ref<LocalizedText> subtitleText;
    Ref<Button> homeButton;
    Ref<LocalizedText> homeButtonText;
    Ref<Image> resultImage;
    const Sprite* winSprite = nullptr;
    const Sprite* loseSprite = nullptr;

    void Awake() override;
    void ShowResult(bool isWin, bool isDraw);
    void OnHomeClicked();
};

}  // namespace zuv
