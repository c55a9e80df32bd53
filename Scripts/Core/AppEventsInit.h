#pragma once
// Starts the app-events service when its object is created and reports the activation;
// while the service covers the game, the game clock stands still.
#include "Engine/Core/Component.h"

namespace zuv {

class AppEventsInit : public Behaviour {
public:
    void Awake() override;

    // The service's callbacks. They touch no member, so the service may call them after
    // the scene that started it is gone.
    /// Completion: reports the activation once the service is up.
    static void InitCallback();
    /// Visibility: the time scale is 1 while the game is shown and 0 while it is covered.
    static void OnHideGame(bool isGameShown);
};

}  // namespace zuv
