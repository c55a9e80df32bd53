#include "Scripts/UI/GameMenuController.h"

#include "Engine/Core/Input.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Core/Tween.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Scripts/Core/AudioManager.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/UI/ButtonBinding.h"
#include "Scripts/UI/LocalizedText.h"
#include "Scripts/UI/TableSceneLoad.h"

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

void GameMenuController::Start() {
    BindClick(soundButton, this, &GameMenuController::OnSoundClicked);
    BindClick(pauseButton, this, &GameMenuController::OnPauseClicked);
    BindClick(topQuitButton, this, &GameMenuController::OnRequestQuit);
    BindClick(quitBtn, this, &GameMenuController::OnRequestQuit);
    BindClick(resumeBtn, this, &GameMenuController::OnResumeClicked);
    BindClick(restartBtn, this, &GameMenuController::OnRequestRestart);
    BindClick(settingsBtn, this, &GameMenuController::OnSettingsClicked);
    BindClick(confirmYesBtn, this, &GameMenuController::OnConfirmYes);
    BindClick(confirmNoBtn, this, &GameMenuController::OnConfirmNo);
    RefreshSoundIcon();
    Hide(pauseMenuPanel);
    Hide(confirmationPanel);
}

void GameMenuController::Update() {
    if (!Input::GetKeyDown(KeyCode::Escape)) return;
    const bool confirming = Shown(confirmationPanel);
    if (!confirming && Shown(settingsInstance)) {
        Hide(settingsInstance);
        if (GameObject* pause = pauseMenuPanel.Get()) pause->SetActive(true);
    } else if (!confirming && !Shown(pauseMenuPanel)) {
        ShowPanel(pauseMenuPanel.Get(), pauseBoard.Get());
    } else {
        CloseAllPanels();
    }
}

void GameMenuController::ShowPanel(GameObject* panelContainer, GameObject* boardToAnimate) {
    if (panelContainer) panelContainer->SetActive(true);
    if (boardToAnimate) {
        boardToAnimate->transform().localScale = Vec3{0, 0, 0};
        DOScale(boardToAnimate->transform(), 1.0f, 0.4f).SetEase(Ease::OutBack);
    }
}

void GameMenuController::CloseAllPanels() {
    Hide(pauseMenuPanel);
    Hide(confirmationPanel);
    pendingAction = ConfirmAction::None;
}

void GameMenuController::OnPauseClicked() { ShowPanel(pauseMenuPanel.Get(), pauseBoard.Get()); }

void GameMenuController::OnResumeClicked() { CloseAllPanels(); }

void GameMenuController::OnConfirmNo() { CloseAllPanels(); }

void GameMenuController::RefreshSoundIcon() {
    const AudioManager* audio = AudioManager::Instance.Get();
    Image* icon = soundIcon.Get();
    if (audio && icon) icon->sprite = audio->isMusicMuted ? soundOffSprite : soundOnSprite;
}

void GameMenuController::OnSoundClicked() {
    AudioManager* audio = AudioManager::Instance.Get();
    if (!audio) return;
    audio->ToggleMute();
    RefreshSoundIcon();
}

void GameMenuController::OnSettingsClicked() {
    Hide(pauseMenuPanel);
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
        settings->SetAsLastSibling();
    }
}

void GameMenuController::RequestConfirmation(ConfirmAction action, const char* questionKey) {
    pendingAction = action;
    if (LocalizedText* question = confirmMessageLocalizer.Get()) question->SetKey(questionKey);
    Hide(pauseMenuPanel);
    ShowPanel(confirmationPanel.Get(), confirmationBoard.Get());
}

void GameMenuController::OnRequestRestart() { RequestConfirmation(ConfirmAction::Restart, "pop_restart"); }

void GameMenuController::OnRequestQuit() { RequestConfirmation(ConfirmAction::Quit, "pop_quit"); }

void GameMenuController::OnConfirmYes() {
    PlayerPrefs::SetInt(GameManager::PREF_TRUMP_SELECTOR, 0);
    PlayerPrefs::Save();
    if (pendingAction == ConfirmAction::Quit)
        LoadTableExit("MainMenu");
    else if (pendingAction == ConfirmAction::Restart)
        LoadTableExit(SceneManager::ActiveSceneName());
}

}  // namespace zuv
