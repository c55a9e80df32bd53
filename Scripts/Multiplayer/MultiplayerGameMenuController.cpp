/*
 * Drives the pause panels of a networked match and the way out of its session. Panel, sound and
 * back-key work goes to the shared pause_menu helpers, which take this controller as their
 * argument. A request leads to the confirmation question; Yes ends in PerformNetworkExit, while No
 * uses pendingAction to pick the panel to return to.
 */
#include "Scripts/Multiplayer/MultiplayerGameMenuController.h"

#include "Engine/Core/World.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Scripts/Multiplayer/MultiplayerGameManager.h"
#include "Scripts/UI/PauseMenu.h"

namespace zuv {

using pause_menu::Hide;

void MultiplayerGameMenuController::Start() {
    pause_menu::BindButtons(this);
    pause_menu::RefreshSoundIcon(this);
    CloseAllPanels();
}

void MultiplayerGameMenuController::Update() {
    pause_menu::HandleBackKey(this, &MultiplayerGameMenuController::OnConfirmNo);
}

void MultiplayerGameMenuController::ShowPanel(GameObject* panelContainer, GameObject* boardToAnimate) {
    pause_menu::ShowPanel(panelContainer, boardToAnimate);
}

void MultiplayerGameMenuController::CloseAllPanels() {
    Hide(pauseMenuPanel);
    Hide(confirmationPanel);
    Hide(settingsInstance);
    pendingAction = ConfirmAction::None;
}

void MultiplayerGameMenuController::OnPauseClicked() { ShowPanel(pauseMenuPanel.Get(), pauseBoard.Get()); }

void MultiplayerGameMenuController::OnResumeClicked() { CloseAllPanels(); }

void MultiplayerGameMenuController::OnSoundClicked() { pause_menu::ToggleSound(this); }

void MultiplayerGameMenuController::OnSettingsClicked() { pause_menu::OpenSettings(this); }

void MultiplayerGameMenuController::OnRequestRestart() {
    pause_menu::RequestConfirmation(this, ConfirmAction::Restart, "pop_quit");
}

void MultiplayerGameMenuController::OnRequestQuit() { pause_menu::RequestConfirmation(this, ConfirmAction::Quit, "pop_quit"); }

// Reads pendingAction before clearing it: with a request pending the player returns to the pause
// menu, otherwise everything closes.
void MultiplayerGameMenuController::OnConfirmNo() {
    if (pendingAction != ConfirmAction::None)
        ShowPanel(pauseMenuPanel.Get(), pauseBoard.Get());
    else
        CloseAllPanels();
    Hide(confirmationPanel);
    pendingAction = ConfirmAction::None;
}

// Restart and Quit take this same path, since pendingAction is not consulted. The stored trump
// selector goes back to 0 and is saved before the exit begins.
void MultiplayerGameMenuController::OnConfirmYes() {
    PlayerPrefs::SetInt(PREF_TRUMP_SELECTOR, 0);
    PlayerPrefs::Save();
    PerformNetworkExit();
}

// Without a runner this does nothing.
void MultiplayerGameMenuController::PerformNetworkExit() {
    SessionRunner* runner = World::Current().FindObjectOfType<SessionRunner>();
    if (!runner) return;
    MultiplayerGameManager* game = MultiplayerGameManager::Instance.Get();
    // A master client whose manager is missing or not spawned falls through to shutting down its
    // own runner, like any other peer.
    if (runner->IsMasterClient() && game && game->IsSpawned()) {
        // Peers are told twice, by replicated state and by a call. The call targets this peer too,
        // so the branch returns without shutting down the runner itself.
        game->SessionKillSignal = true;
        game->ForceAllShutdown(std::string(HOST_CLOSED_REASON));
        return;
    }
    runner->Shutdown(ShutdownReason::Ok);
}

void MultiplayerGameMenuController::PerformNetworkExitElsewhere() {
    // Must precede the exit, so that the teardown it starts already finds the redirect to the main
    // menu turned off.
    if (MultiplayerGameManager* game = MultiplayerGameManager::Instance.Get()) game->LeaveNextSceneToCaller();
    PerformNetworkExit();
}

}  // namespace zuv
