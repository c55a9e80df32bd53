/*
 * Carries out a confirmed Quit or Restart at the bot table. The selector reset is saved before
 * either scene load, and with no action pending only the reset happens.
 */
#include "Scripts/UI/GameMenuController.h"

#include "Engine/Core/SceneManager.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Core/SceneNames.h"
#include "Scripts/UI/TableSceneLoad.h"

namespace zuv {

void GameMenuController::OnConfirmYes() {
    PlayerPrefs::SetInt(GameManager::PREF_TRUMP_SELECTOR, 0);
    PlayerPrefs::Save();
    if (pendingAction == ConfirmAction::Quit)
        LoadTableExit(SceneNames::MAIN_MENU);
    else if (pendingAction == ConfirmAction::Restart)
        LoadTableExit(SceneManager::ActiveSceneName());
}

}  // namespace zuv
