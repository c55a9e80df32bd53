/*
 * Runs one coroutine at start that awaits the dependency check and installs the fatal handlers
 * only if the status is Available; either failure is just logged, and nothing is retried or passed
 * on to other code.
 */
#include "Scripts/Core/CrashReportInit.h"

#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Platform/CrashReporting.h"

namespace zuv {

void CrashReportInit::Start() { StartCoroutine(Initialise()); }

Task CrashReportInit::Initialise() {
    const DependencyStatus status = co_await CrashReporting::CheckAndFixDependenciesAsync();
    if (status != DependencyStatus::Available) {
        Log::Error(std::string("[Crash] Could not resolve all crash reporting dependencies: ") +
                   DependencyStatusName(status));
        co_return;
    }
    if (CrashReporting::EnableFatalReporting())
        Log::Info("[Crash] Crash reporting initialised");
    else
        Log::Error("[Crash] Crash reporting could not install its handlers");
}

}  // namespace zuv
