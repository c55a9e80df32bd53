#pragma once
// Starts the push-notification service with the application's push id and asks, without
// waiting, for the permission to notify.
#include <string>

#include "Engine/Core/Component.h"

namespace zuv {

class PushInit : public Behaviour {
public:
    /// The configuration's "push_app_id" unless the scene sets another.
    std::string _pushAppId;

    PushInit();
    void Start() override;
};

}  // namespace zuv
