/*
 * Records the app id and a started flag in one shared static and logs the requests made, without
 * contacting any service.
 */
#include "Engine/Platform/PushNotifications.h"

#include "Engine/Core/Log.h"

namespace zuv {
namespace {

struct PushState {
    bool initialized = false;
    std::string appId;
};

PushState& State() {
    static PushState s;
    return s;
}

}  // namespace

void PushNotifications::Initialize(const std::string& appId) {
    State().initialized = true;
    // A repeated call replaces the id; references already returned by `appId()` refer to this same
    // string and see the change.
    State().appId = appId;
    Log::Info("[Push] Service started for app " + appId);
}

void PushNotifications::RequestPermission(bool fallbackToSettings) {
    Log::Info(std::string("[Push] Permission to notify requested") +
              (fallbackToSettings ? " (falls back to the system settings)" : ""));
}

bool PushNotifications::initialized() { return State().initialized; }

const std::string& PushNotifications::appId() { return State().appId; }

}  // namespace zuv
