#pragma once
// The quick-play panel: a token count for each team, from `minTokens` to `maxTokens`, that
// starts at `defaultTokens` at every opening; Play stores it as the wager and opens the bot
// table with that many tokens per team.
#include <string>

#include "Engine/Core/Component.h"
#include "Engine/Core/Tween.h"
#include "Scripts/Core/SceneNames.h"

namespace zuv {

class Button;
class Text;

class QuickPlayController : public Behaviour {
public:
    Ref<Text> tokenCountText;
    Ref<Button> plusBtn;
    Ref<Button> minusBtn;
    Ref<Button> playBtn;
    Ref<Button> closeBtn;
    int minTokens = 1;
    int maxTokens = 10;
    int defaultTokens = 2;
    std::string gameSceneName = SceneNames::GAME_SCENE;
    int currentTokens = 0;

    void Start() override;

    /// Shows the panel, scaling in, at the default count.
    void OpenPanel();

    void OnPlusClicked();
    void OnMinusClicked();
    void OnPlayClicked();
    /// Scales the panel out, then hides it.
    void OnCloseClicked();

    void UpdateUI();
    /// Restarts the count's punch from scale 1.
    void PunchText();

private:
    Tween panelTween_;
    Tween textPunch_;
};

}  // namespace zuv
