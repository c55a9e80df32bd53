#pragma once
// Crash reporting: a dependency check of the report folder (DATA_DIR/crashes), then each
// fatal signal and each uncaught exception written as a report to crash-<time>-<pid>.txt in
// that folder. A signal's report is written with async-signal-safe calls only (the signal,
// the faulting address, the raw return addresses and the memory map), so that a fault
// inside the allocator or under any other lock still ends the process at once; the next
// start adds its symbols (function, file, line) through backward-cpp. An uncaught
// exception's report carries backward-cpp's symbolised trace at once.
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
    /// Adds symbols to every earlier signal report in the folder that has none yet (done
    /// by `EnableFatalReporting`); how many reports gained them.
    static int SymbolisePendingReports();
    static bool fatalReportingEnabled();
};

}  // namespace zuv
