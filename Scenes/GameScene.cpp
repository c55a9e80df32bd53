// "GameScene": the bot table for a match, with the pause menu and the round and match results.
#include "Engine/Core/Scene.h"
#include "Scenes/Prefabs/Table.h"
#include "Scenes/Prefabs/TableScenes.h"
#include "Scenes/Prefabs/TableServices.h"
#include "Scripts/Core/SceneNames.h"

namespace zuv {

void RegisterGameScene() {
    SceneRegistry::Register(SceneNames::GAME_SCENE, [] {
        BuildTableServices();
        BuildTable({.practice = false});
    });
}

}  // namespace zuv
