/*
 * Starts the app-events service, or only reports an activation when it is already running, and
 * ties the game clock to the game's visibility.
 */
#include "Scripts/Core/AppEventsInit.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/Analytics.h"

namespace zuv {

void AppEventsInit::Awake() {
    if (AppEvents::IsInitialized()) {
        AppEvents::ActivateApp();
        return;
    }
    // Activation is left to the callback, since initialisation need not be finished when this call
    // returns.
    AppEvents::Init(&AppEventsInit::InitCallback, &AppEventsInit::OnHideGame);
}

void AppEventsInit::InitCallback() {
    if (AppEvents::IsInitialized()) {
        AppEvents::ActivateApp();
        Log::Info("[AppEvents] App events service initialised");
    } else {
        Log::Info("[AppEvents] App events service failed to initialise");
    }
}

void AppEventsInit::OnHideGame(bool isGameShown) {
    // The callback can arrive while no world exists.
    if (World* world = World::CurrentOrNull()) world->clock.timeScale = isGameShown ? 1 : 0;
}

}  // namespace zuv
