/*
 * Polls the watched object each frame and loads the main menu once it is gone. Watch arms the
 * check and StopWatching disarms it, so a deliberate teardown must call StopWatching before the
 * object goes.
 */
#include "Scripts/Multiplayer/NetworkSessionWatcher.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/SceneManager.h"
#include "Scripts/Core/SceneLoader.h"
#include "Scripts/Core/SceneNames.h"

namespace zuv {

void NetworkSessionWatcher::Watch(GameObject* target) {
    _targetToWatch = target;
    // Watching starts even for a null target, which the next Update treats as vanished.
    _isActive = true;
    Log::Info("[Watcher] Monitoring started for: " + (target ? target->name : std::string()));
}

void NetworkSessionWatcher::StopWatching() {
    _targetToWatch.Reset();
    _isActive = false;
}

void NetworkSessionWatcher::Update() {
    if (!_isActive) return;
    const GameObject* target = _targetToWatch.Get();
    if (target && !target->isDestroying()) return;
    Log::Warning("[Watcher] Detected target destruction! Emergency redirecting...");
    // Disarmed before the load, so later frames do not request the scene again.
    _isActive = false;
    if (SceneLoader* loader = SceneLoader::Instance.Get())
        loader->LoadSceneImmediate(SceneNames::MAIN_MENU);
    else
        SceneManager::LoadScene(SceneNames::MAIN_MENU);
}

}  // namespace zuv
