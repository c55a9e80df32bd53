/*
 * Connects the pause menu's button and back-key handlers to the shared pause_menu helpers, which
 * do the panel work. Restart and Quit go through the confirmation panel first, and the Yes handler
 * then reads pendingAction to choose which scene to load. Closing the panels also drops that
 * pending action.
 */
#include "Scripts/UI/GameMenuController.h"

#include "Engine/Core/SceneManager.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/UI/PauseMenu.h"
#include "Scripts/UI/TableSceneLoad.h"

namespace zuv {

using pause_menu::Hide;

// Both panels are hidden here, so the table opens without the menu whatever state the scene left
// them in.
void GameMenuController::Start() {
    pause_menu::BindButtons(this);
    pause_menu::RefreshSoundIcon(this);
    Hide(pauseMenuPanel);
    Hide(confirmationPanel);
}

void GameMenuController::Update() { pause_menu::HandleBackKey(this, &GameMenuController::CloseAllPanels); }

void GameMenuController::ShowPanel(GameObject* panelContainer, GameObject* boardToAnimate) {
    pause_menu::ShowPanel(panelContainer, boardToAnimate);
}

void GameMenuController::CloseAllPanels() {
    Hide(pauseMenuPanel);
    Hide(confirmationPanel);
    // A request that was turned down must not stay behind for a later Yes.
    pendingAction = ConfirmAction::None;
}

void GameMenuController::OnPauseClicked() { ShowPanel(pauseMenuPanel.Get(), pauseBoard.Get()); }

void GameMenuController::OnResumeClicked() { CloseAllPanels(); }

void GameMenuController::OnConfirmNo() { CloseAllPanels(); }

void GameMenuController::OnSoundClicked() { pause_menu::ToggleSound(this); }

void GameMenuController::OnSettingsClicked() { pause_menu::OpenSettings(this); }

void GameMenuController::OnRequestRestart() { pause_menu::RequestConfirmation(this, ConfirmAction::Restart, "pop_restart"); }

void GameMenuController::OnRequestQuit() { pause_menu::RequestConfirmation(this, ConfirmAction::Quit, "pop_quit"); }

// The trump selector preference is set to 0 and saved before either load, so the next scene reads
// the cleared value. With None pending, no scene is loaded. Restart loads the active scene again
// by its name.
void GameMenuController::OnConfirmYes() {
    PlayerPrefs::SetInt(GameManager::PREF_TRUMP_SELECTOR, 0);
    PlayerPrefs::Save();
    if (pendingAction == ConfirmAction::Quit)
        LoadTableExit("MainMenu");
    else if (pendingAction == ConfirmAction::Restart)
        LoadTableExit(SceneManager::ActiveSceneName());
}

}  // namespace zuv
