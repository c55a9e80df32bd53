/*
 * Keeps a token count between two limits and turns it into a wager. The plus and minus handlers
 * change currentTokens, then UpdateUI redraws the count and its buttons; Play writes the count to
 * the prefs, passes it to the score manager and loads the game scene. Opening and closing share
 * panelTween_, so each stops the other's animation before starting its own.
 */
#include "Scripts/UI/QuickPlayController.h"

#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Text.h"
#include "Scripts/Core/AudioManager.h"
#include "Scripts/Core/PrefKeys.h"
#include "Scripts/Core/ScoreManager.h"
#include "Scripts/UI/ButtonBinding.h"
#include "Scripts/UI/TableSceneLoad.h"

namespace zuv {

void QuickPlayController::Start() {
    BindClick(plusBtn, this, &QuickPlayController::OnPlusClicked);
    BindClick(minusBtn, this, &QuickPlayController::OnMinusClicked);
    BindClick(playBtn, this, &QuickPlayController::OnPlayClicked);
    BindClick(closeBtn, this, &QuickPlayController::OnCloseClicked);
    currentTokens = defaultTokens;
    UpdateUI();
}

void QuickPlayController::OpenPanel() {
    gameObject()->SetActive(true);
    // A closing still under way would hide the panel just opened.
    panelTween_.Kill(false);
    transform().localScale = Vec3{0, 0, 0};
    panelTween_ = DOScale(transform(), 1.0f, 0.4f).SetEase(Ease::OutBack);
    currentTokens = defaultTokens;
    UpdateUI();
}

void QuickPlayController::UpdateUI() {
    if (Text* label = tokenCountText.Get()) label->text = std::to_string(currentTokens);
    // Each button goes inert on reaching its limit: with 1 to 10, minus is off at 1 and plus at
    // 10.
    if (Button* minus = minusBtn.Get()) minus->interactable = currentTokens > minTokens;
    if (Button* plus = plusBtn.Get()) plus->interactable = currentTokens < maxTokens;
}

void QuickPlayController::PunchText() {
    Text* label = tokenCountText.Get();
    if (!label) return;
    // A punch stopped midway leaves the scale away from 1, and the next one would build on that,
    // hence the reset below.
    textPunch_.Kill(false);
    Transform& t = label->transform();
    t.localScale = Vec3{1, 1, 1};
    textPunch_ = DOPunchScale(t, Vec3{0.2f, 0.2f, 0.2f}, 0.2f, 10, 1);
}

void QuickPlayController::OnPlusClicked() {
    if (currentTokens >= maxTokens) return;
    ++currentTokens;
    UpdateUI();
    PunchText();
}

void QuickPlayController::OnMinusClicked() {
    if (currentTokens <= minTokens) return;
    --currentTokens;
    UpdateUI();
    PunchText();
}

void QuickPlayController::OnPlayClicked() {
    if (AudioManager* audio = AudioManager::Instance.Get()) audio->PlaySelectSound();
    PlayerPrefs::SetInt(PrefKeys::CURRENT_WAGER, currentTokens);
    PlayerPrefs::Save();
    if (ScoreManager* tally = ScoreManager::Instance.Get()) tally->SetupGame(currentTokens);
    LoadTableExit(gameSceneName);
}

void QuickPlayController::OnCloseClicked() {
    // An opening still scaling up would pull against the shrink. The panel is hidden only when the
    // shrink ends, and the Ref covers a panel destroyed before then.
    panelTween_.Kill(false);
    Ref<GameObject> panel(gameObject());
    panelTween_ = DOScale(transform(), 0.0f, 0.3f).SetEase(Ease::InBack).OnComplete([panel] {
        if (GameObject* g = panel.Get()) g->SetActive(false);
    });
}

}  // namespace zuv
