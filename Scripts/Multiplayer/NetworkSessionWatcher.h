#pragma once
// Sends this peer to the main menu when the watched match object vanishes without a teardown.
#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"

namespace zuv {

class NetworkSessionWatcher : public Behaviour {
public:
    void Watch(GameObject* target);
    void StopWatching();
    void Update() override;
    bool IsActive() const { return _isActive; }

private:
    Ref<GameObject> _targetToWatch;
    bool _isActive = false;
};

}  // namespace zuv
