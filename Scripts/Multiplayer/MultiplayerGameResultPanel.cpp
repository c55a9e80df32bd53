/*
 * Makes Home on the networked result panel leave the session. While a runner exists, Home only
 * shuts it down and loads no scene itself. Without one it loads the main menu directly, through
 * SceneLoader if there is one and SceneManager if not.
 */
#include "Scripts/Multiplayer/MultiplayerGameResultPanel.h"

#include "Engine/Core/SceneManager.h"
#include "Engine/Core/World.h"
#include "Scripts/Core/SceneLoader.h"
#include "Scripts/Core/SceneNames.h"
#include "Scripts/UI/ButtonBinding.h"
#include "Scripts/UI/LocalizedText.h"
#include "Session/Client/SessionRunner.h"

namespace zuv {

void MultiplayerGameResultPanel::Awake() {
    BindClick(homeButton, this, &MultiplayerGameResultPanel::OnHomeClicked);
    if (LocalizedText* t = homeButtonText.Get()) t->SetKey("game_home");
}

void MultiplayerGameResultPanel::OnHomeClicked() {
    if (SessionRunner* runner = World::Current().FindObjectOfType<SessionRunner>()) {
        runner->Shutdown(ShutdownReason::Ok);
        return;
    }
    if (SceneLoader* loader = SceneLoader::Instance.Get())
        loader->LoadScene(SceneNames::MAIN_MENU);
    else
        SceneManager::LoadScene(SceneNames::MAIN_MENU);
}

}  // namespace zuv
