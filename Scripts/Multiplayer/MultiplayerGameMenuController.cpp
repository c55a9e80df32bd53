/*
 * Carries out the pause menu's answers in a networked match. Yes ends in PerformNetworkExit, which
 * either closes the room for everyone or shuts down this peer's own runner. No goes back to the
 * pause menu while a question is pending and closes everything otherwise.
 */
#include "Scripts/Multiplayer/MultiplayerGameMenuController.h"

#include "Engine/Core/World.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Scripts/Core/PrefKeys.h"
#include "Scripts/Multiplayer/MultiplayerGameManager.h"

namespace zuv {

void MultiplayerGameMenuController::CloseAllPanels() {
    TableMenuController::CloseAllPanels();
    if (GameObject* settings = settingsInstance.Get()) settings->SetActive(false);
}

void MultiplayerGameMenuController::OnConfirmNo() {
    // The pending action is read here before the last line clears it; clearing it first would
    // always take the closing branch.
    if (pendingAction != ConfirmAction::None)
        ShowPanel(pauseMenuPanel.Get(), pauseBoard.Get());
    else
        CloseAllPanels();
    if (GameObject* confirm = confirmationPanel.Get()) confirm->SetActive(false);
    pendingAction = ConfirmAction::None;
}

void MultiplayerGameMenuController::OnConfirmYes() {
    PlayerPrefs::SetInt(PrefKeys::TRUMP_SELECTOR_INDEX, 0);
    PlayerPrefs::Save();
    PerformNetworkExit();
}

void MultiplayerGameMenuController::PerformNetworkExit() {
    SessionRunner* runner = World::Current().FindObjectOfType<SessionRunner>();
    if (!runner) return;
    MultiplayerGameManager* game = MultiplayerGameManager::Instance.Get();
    // Without a spawned game there is nothing to carry the kill signal, so even the master client
    // falls through to its own shutdown.
    if (runner->IsMasterClient() && game && game->IsSpawned()) {
        game->SessionKillSignal = true;
        game->ForceAllShutdown(std::string(HOST_CLOSED_REASON));
        return;
    }
    runner->Shutdown(ShutdownReason::Ok);
}

void MultiplayerGameMenuController::PerformNetworkExitElsewhere() {
    // The mark is set before the exit starts, so it is already in place when the shutdown runs.
    if (MultiplayerGameManager* game = MultiplayerGameManager::Instance.Get()) game->LeaveNextSceneToCaller();
    PerformNetworkExit();
}

}  // namespace zuv
