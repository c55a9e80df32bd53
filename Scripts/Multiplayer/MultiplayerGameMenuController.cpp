#include "Scripts/Multiplayer/MultiplayerGameMenuController.h"

#include "Engine/Core/Input.h"
#include "Engine/Core/Tween.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Scripts/Core/AudioManager.h"
#include "Scripts/Multiplayer/MultiplayerGameManager.h"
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

void MultiplayerGameMenuController::Bind(const Ref<Button>& button, void (MultiplayerGameMenuController::*handler)()) {
    if (Button* b = button.Get())
        b->onClick.AddListener([self = Ref<MultiplayerGameMenuController>(this), handler] {
            if (MultiplayerGameMenuController* menu = self.Get()) (menu->*handler)();
        });
}

void MultiplayerGameMenuController::Start() {
    Bind(soundButton, &MultiplayerGameMenuController::OnSoundClicked);
    Bind(pauseButton, &MultiplayerGameMenuController::OnPauseClicked);
    Bind(topQuitButton, &MultiplayerGameMenuController::OnRequestQuit);
    Bind(quitBtn, &MultiplayerGameMenuController::OnRequestQuit);
    Bind(resumeBtn, &MultiplayerGameMenuController::OnResumeClicked);
    Bind(restartBtn, &MultiplayerGameMenuController::OnRequestRestart);
    Bind(settingsBtn, &MultiplayerGameMenuController::OnSettingsClicked);
    Bind(confirmYesBtn, &MultiplayerGameMenuController::OnConfirmYes);
    Bind(confirmNoBtn, &MultiplayerGameMenuController::OnConfirmNo);
    const AudioManager* audio = AudioManager::Instance.Get();
    if (Image* icon = soundIcon.Get(); audio && icon) icon->sprite = audio->isMusicMuted ? soundOffSprite : soundOnSprite;
    CloseAllPanels();
}

void MultiplayerGameMenuController::Update() {
    if (!Input::GetKeyDown(KeyCode::Escape)) return;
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

void MultiplayerGameMenuController::ShowPanel(GameObject* panelContainer, GameObject* boardToAnimate) {
    if (panelContainer) panelContainer->SetActive(true);
    if (boardToAnimate) {
        boardToAnimate->transform().localScale = Vec3{0, 0, 0};
        DOScale(boardToAnimate->transform(), 1.0f, 0.4f).SetEase(Ease::OutBack);
    }
}

void MultiplayerGameMenuController::CloseAllPanels() {
    Hide(pauseMenuPanel);
    Hide(confirmationPanel);
    Hide(settingsInstance);
    pendingAction = ConfirmAction::None;
}

void MultiplayerGameMenuController::OnPauseClicked() { ShowPanel(pauseMenuPanel.Get(), pauseBoard.Get()); }

void MultiplayerGameMenuController::OnResumeClicked() { CloseAllPanels(); }

void MultiplayerGameMenuController::OnSoundClicked() {
    AudioManager* audio = AudioManager::Instance.Get();
    if (!audio) return;
    audio->ToggleMute();
    if (Image* icon = soundIcon.Get()) icon->sprite = audio->isMusicMuted ? soundOffSprite : soundOnSprite;
}

void MultiplayerGameMenuController::OnSettingsClicked() {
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

void MultiplayerGameMenuController::RequestConfirmation(ConfirmAction action) {
    pendingAction = action;
    if (LocalizedText* question = confirmMessageLocalizer.Get()) question->SetKey("pop_quit");
    Hide(pauseMenuPanel);
    ShowPanel(confirmationPanel.Get(), confirmationBoard.Get());
}

void MultiplayerGameMenuController::OnRequestRestart() { RequestConfirmation(ConfirmAction::Restart); }

void MultiplayerGameMenuController::OnRequestQuit() { RequestConfirmation(ConfirmAction::Quit); }

void MultiplayerGameMenuController::OnConfirmNo() {
    if (pendingAction != ConfirmAction::None)
        ShowPanel(pauseMenuPanel.Get(), pauseBoard.Get());
    else
        CloseAllPanels();
    Hide(confirmationPanel);
    pendingAction = ConfirmAction::None;
}

void MultiplayerGameMenuController::OnConfirmYes() {
    PlayerPrefs::SetInt(PREF_TRUMP_SELECTOR, 0);
    PlayerPrefs::Save();
    PerformNetworkExit();
}

void MultiplayerGameMenuController::PerformNetworkExit() {
    SessionRunner* runner = World::Current().FindObjectOfType<SessionRunner>();
    if (!runner) return;
    MultiplayerGameManager* game = MultiplayerGameManager::Instance.Get();
    if (runner->IsMasterClient() && game && game->IsSpawned()) {
        game->SessionKillSignal = true;
        game->ForceAllShutdown(std::string(HOST_CLOSED_REASON));
        return;
    }
    runner->Shutdown(ShutdownReason::Ok);
}

}  // namespace zuv
