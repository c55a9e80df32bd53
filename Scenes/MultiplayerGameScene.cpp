// "MultiplayerGameScene": the online table of a four-player session, each peer seated at the bottom.
#include "Engine/Core/Scene.h"
#include "Scenes/Prefabs/MultiplayerTable.h"
#include "Scenes/Prefabs/TableServices.h"
#include "Scripts/Core/SceneNames.h"

namespace zuv {

void RegisterMultiplayerGameScene() {
    SceneRegistry::Register(SceneNames::MULTIPLAYER_GAME_SCENE, [] {
        BuildTableServices();
        BuildMultiplayerTable();
    });
}

}  // namespace zuv
