#include "Scenes/SceneCatalog.h"

#include "Engine/Core/Scene.h"

namespace zuv {

// Each scene file defines one of these; the list grows with the game.
void RegisterAllScenes() {}

const char* FirstSceneName() {
    for (const char* name : {"Bootstrap", "GameScene"})
        if (SceneRegistry::Has(name)) return name;
    return nullptr;
}

}  // namespace zuv
