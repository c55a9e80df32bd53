#pragma once
// Crash reporting: a dependency check of the report folder (DATA_DIR/crashes), then
// backward-cpp's signal handling, with each fatal signal and each uncaught exception
// written as a report (stack trace included) to crash-<time>-<pid>.txt in that folder.
#include <filesystem>

#include "Engine/Core/Task.h"

namespace zuv {

enum class DependencyStatus { Available, UnavailableMissing, UnavailablePermission };

/// The status's name as reports and log lines show it ("Available", "UnavailableMissing" ...).
const char* DependencyStatusName(DependencyStatus status);

/// Awaitable outcome of the dependency check; the check has run when it is made.
class DependencyCheck : public Awaitable<DependencyCheck> {
public:
    explicit DependencyCheck(DependencyStatus status) : status_(status) {}
    bool ReadyNow() { return true; }
    bool Ready() override { return true; }
    DependencyStatus await_resume() const { return status_; }
    DependencyStatus status() const { return status_; }

private:
    DependencyStatus status_;
};

class CrashReporting {
public:
    static void SetDirectory(const std::filesystem::path& crashesDir);
    static std::filesystem::path directory();

    /// Makes the report folder (0700) when missing and checks that reports can be written.
    static DependencyStatus CheckAndFixDependencies();
    static DependencyCheck CheckAndFixDependenciesAsync() { return DependencyCheck(CheckAndFixDependencies()); }

    /// From now on fatal signals and uncaught exceptions write a report; false (and
    /// nothing installed) when the folder is not usable.
    static bool EnableFatalReporting();
    static bool fatalReportingEnabled();
};

}  // namespace zuv
