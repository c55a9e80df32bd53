/*
 * Drives a table's pause menu as a small set of panels, of which the pause menu gives way whenever
 * settings or a confirmation opens. Restart and Quit do not act here: they record a pending action
 * and show a question, and the derived class carries it out in `OnConfirmYes`. Buttons and the
 * back key lead to the same panel steps, and `CloseAllPanels` returns the menu to its idle state.
 */
#include "Scripts/UI/TableMenuController.h"

#include "Engine/Core/Input.h"
#include "Engine/Core/Tween.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Scripts/Core/AudioManager.h"
#include "Scripts/UI/ButtonBinding.h"
#include "Scripts/UI/LocalizedText.h"

namespace zuv {
namespace {

bool Shown(const Ref<GameObject>& panel) {
    const GameObject* g = panel.Get();
    return g && g->activeSelf();
}

void Hide(const Ref<GameObject>& panel) {
    if (GameObject* g = panel.Get()) g->SetActive(false);
}

}  // namespace

void TableMenuController::Start() {
    BindClick(soundButton, this, &TableMenuController::OnSoundClicked);
    BindClick(pauseButton, this, &TableMenuController::OnPauseClicked);
    BindClick(topQuitButton, this, &TableMenuController::OnRequestQuit);
    BindClick(quitBtn, this, &TableMenuController::OnRequestQuit);
    BindClick(resumeBtn, this, &TableMenuController::OnResumeClicked);
    BindClick(restartBtn, this, &TableMenuController::OnRequestRestart);
    BindClick(settingsBtn, this, &TableMenuController::OnSettingsClicked);
    BindClick(confirmYesBtn, this, &TableMenuController::OnConfirmYes);
    BindClick(confirmNoBtn, this, &TableMenuController::OnConfirmNo);
    RefreshSoundIcon();
    // The call is virtual, so a derived table's override already runs during start-up.
    CloseAllPanels();
}

void TableMenuController::Update() {
    if (!Input::GetKeyDown(KeyCode::Escape)) return;
    // The panels are tested from the topmost down and one press handles only one of them. By
    // default, answering No closes everything and does not return to the pause menu.
    if (Shown(confirmationPanel)) {
        OnConfirmNo();
    } else if (Shown(settingsInstance)) {
        Hide(settingsInstance);
        if (GameObject* pause = pauseMenuPanel.Get()) pause->SetActive(true);
    } else if (Shown(pauseMenuPanel)) {
        CloseAllPanels();
    } else {
        ShowPanel(pauseMenuPanel.Get(), pauseBoard.Get());
    }
}

void TableMenuController::ShowPanel(GameObject* panelContainer, GameObject* boardToAnimate) {
    if (panelContainer) panelContainer->SetActive(true);
    if (boardToAnimate) {
        // The scale is zeroed first so that each showing grows from nothing, even if the board was
        // left at full size.
        boardToAnimate->transform().localScale = Vec3{0, 0, 0};
        DOScale(boardToAnimate->transform(), 1.0f, 0.4f).SetEase(Ease::OutBack);
    }
}

void TableMenuController::CloseAllPanels() {
    Hide(pauseMenuPanel);
    Hide(confirmationPanel);
    // Forgets the question along with its panel, so an old Restart or Quit cannot linger. The
    // settings copy is not touched here.
    pendingAction = ConfirmAction::None;
}

void TableMenuController::OnPauseClicked() { ShowPanel(pauseMenuPanel.Get(), pauseBoard.Get()); }

void TableMenuController::OnResumeClicked() { CloseAllPanels(); }

void TableMenuController::RefreshSoundIcon() {
    const AudioManager* audio = AudioManager::Instance.Get();
    Image* icon = soundIcon.Get();
    // The icon is read from the audio manager's mute flag and not from a local copy, so the two
    // agree after each refresh.
    if (audio && icon) icon->sprite = audio->isMusicMuted ? soundOffSprite : soundOnSprite;
}

void TableMenuController::OnSoundClicked() {
    AudioManager* audio = AudioManager::Instance.Get();
    if (!audio) return;
    audio->ToggleMute();
    RefreshSoundIcon();
}

void TableMenuController::OnSettingsClicked() {
    Hide(pauseMenuPanel);
    // Later clicks reuse the stored copy; without a template nothing is made and only the pause
    // menu is hidden.
    if (!settingsInstance && settingsPanelTemplate) {
        GameObject* parent = nullptr;
        if (Canvas* canvas = gameCanvas.Get())
            parent = canvas->gameObject();
        else if (GameObject* pause = pauseMenuPanel.Get())
            parent = pause->parent();
        settingsInstance = Instantiate(settingsPanelTemplate, parent);
    }
    if (GameObject* settings = settingsInstance.Get()) {
        settings->SetActive(true);
        Canvas::BringToFront(settings);
    }
}

void TableMenuController::RequestConfirmation(ConfirmAction action, const char* questionKey) {
    pendingAction = action;
    if (LocalizedText* question = confirmMessageLocalizer.Get()) question->SetKey(questionKey);
    // Hides just the pause menu, because `CloseAllPanels` would also reset the action recorded
    // above.
    Hide(pauseMenuPanel);
    ShowPanel(confirmationPanel.Get(), confirmationBoard.Get());
}

void TableMenuController::OnRequestRestart() { RequestConfirmation(ConfirmAction::Restart, RestartQuestionKey()); }

void TableMenuController::OnRequestQuit() { RequestConfirmation(ConfirmAction::Quit, "pop_quit"); }

}  // namespace zuv
