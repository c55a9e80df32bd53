/*
 * Reads the push id at construction and uses it only in `Start`, which leaves the scene time to
 * replace it.
 */
#include "Scripts/Core/PushInit.h"

#include "Engine/Core/Log.h"
#include "Engine/Platform/AppConfig.h"
#include "Engine/Platform/PushNotifications.h"

namespace zuv {

PushInit::PushInit() : _pushAppId(AppConfig::Current().push_app_id) {}

void PushInit::Start() {
    PushNotifications::Initialize(_pushAppId);
    PushNotifications::RequestPermission(true);
    Log::Info("[Push] Push notification service initialised");
}

}  // namespace zuv
