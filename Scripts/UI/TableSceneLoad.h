#pragma once
// Screen changes through the scene loader and its overlay, or straight through the engine
// while no loader exists.
#include <string>

#include "Engine/Core/SceneManager.h"
#include "Scripts/Core/SceneLoader.h"

namespace zuv {

inline void LoadTableExit(const std::string& sceneName) {
    if (SceneLoader* loader = SceneLoader::Instance.Get()) {
        loader->LoadScene(sceneName);
        return;
    }
    SceneManager::LoadScene(sceneName);
}

}  // namespace zuv
