#pragma once
// Scene changes asked for by the table's menu and result panel: through the scene loader and
// its overlay, or straight through the engine while no loader exists.
#include <string>

#include "Engine/Core/SceneManager.h"
#if __has_include("Scripts/Core/SceneLoader.h")
#include "Scripts/Core/SceneLoader.h"
#define ZUV_TABLE_HAS_SCENE_LOADER 1
#endif

namespace zuv {

inline void LoadTableExit(const std::string& sceneName) {
#ifdef ZUV_TABLE_HAS_SCENE_LOADER
    if (SceneLoader* loader = SceneLoader::Instance.Get()) {
        loader->LoadScene(sceneName);
        return;
    }
#endif
    SceneManager::LoadScene(sceneName);
}

}  // namespace zuv
