#pragma once
// Push notifications, in place of the phone's service: starting it and asking for the
// permission to notify are logged; no notification ever arrives on the desktop.
#include <string>

namespace zuv {

class PushNotifications {
public:
    static void Initialize(const std::string& appId);
    /// Asks for the permission to notify; the answer is never awaited.
    static void RequestPermission(bool fallbackToSettings);
    static bool initialized();
    static const std::string& appId();
};

}  // namespace zuv
