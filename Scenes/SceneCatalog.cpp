/*
 * Gathers the scenes' register functions into one call and picks the opening scene by asking the
 * registry, so `RegisterAllScenes` has to run before `FirstSceneName`.
 */
#include "Scenes/SceneCatalog.h"

#include "Engine/Core/Scene.h"
#include "Scenes/Prefabs/TableScenes.h"
#include "Scripts/Core/SceneNames.h"

namespace zuv {

// Each scene file defines one of these; the list grows with the game.
void RegisterBootstrapScene();
void RegisterProvinceSelectScene();
void RegisterMainMenuScene();
void RegisterLobbyScene();
void RegisterMatchmakingScene();
void RegisterMultiplayerGameScene();

void RegisterAllScenes() {
    RegisterBootstrapScene();
    RegisterProvinceSelectScene();
    RegisterMainMenuScene();
    RegisterLobbyScene();
    RegisterGameScene();
    RegisterPracticeScene();
    RegisterMatchmakingScene();
    RegisterMultiplayerGameScene();
}

const char* FirstSceneName() {
    // The order is the preference: the game scene is chosen only when no bootstrap scene is
    // registered, and null means neither is.
    for (const char* name : {SceneNames::BOOTSTRAP, SceneNames::GAME_SCENE})
        if (SceneRegistry::Has(name)) return name;
    return nullptr;
}

}  // namespace zuv
