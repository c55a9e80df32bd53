/*
 * Prepares a report path while the process is healthy, then writes to that path when a fatal
 * signal or std::terminate ends it. The folder has to be set before reporting is enabled, because
 * enabling checks the folder, builds the path and only then installs the handlers. The signal and
 * terminate routes share that one path, and opening it truncates, so only one of them may report a
 * given crash.
 */
#include "Engine/Platform/CrashReporting.h"

#include <backward.hpp>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

#include "Engine/Core/Log.h"
#include "Engine/Platform/Files.h"

namespace zuv {
namespace {

struct CrashState {
    std::filesystem::path dir;
    bool enabled = false;
    // Stays null until reporting is first enabled, then lives as long as the process.
    std::unique_ptr<backward::SignalHandling> backwardHandling;
};

CrashState& State() {
    static CrashState s;
    return s;
}

// Fixed before any crash, so the signal handler only has to open it.
char g_reportPath[4096] = {};

// A write may accept only part of the text, so the loop advances by what was taken. An error or a
// zero return ends it quietly, since a crashing process has nobody to report to.
void WriteText(int fd, const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0) return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

int OpenReport() { return ::open(g_reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600); }

// backward prints its trace to stderr, so stderr points at the report file while it runs and is
// restored afterwards for the closing message. If the report cannot be opened, the trace goes to
// the real stderr instead.
void OnFatalSignal(int signo, siginfo_t* info, void* context) {
    const int fd = OpenReport();
    int savedStderr = -1;
    if (fd >= 0) {
        WriteText(fd, "zuv " ZUV_VERSION " crashed: ");
        WriteText(fd, ::strsignal(signo));
        WriteText(fd, "\n");
        savedStderr = ::dup(STDERR_FILENO);
        ::dup2(fd, STDERR_FILENO);
    }
    backward::SignalHandling::handleSignal(signo, info, context);
    if (fd >= 0) {
        ::dup2(savedStderr, STDERR_FILENO);
        ::close(savedStderr);
        ::close(fd);
        WriteText(STDERR_FILENO, "crash report written to ");
        WriteText(STDERR_FILENO, g_reportPath);
        WriteText(STDERR_FILENO, "\n");
    }
    // The handler was reset on entry: the signal now takes its default action.
    ::raise(signo);
    ::_exit(EXIT_FAILURE);
}

[[noreturn]] void OnTerminate() {
    std::string what = "terminate called without an exception";
    // terminate can also be reached with no active exception, for example by destroying a joinable
    // thread, and then the default text stands. Rethrowing is how the type and message are
    // recovered from the pointer.
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            what = std::string("uncaught exception: ") + x.what();
        } catch (...) {
            what = "uncaught exception of an unknown type";
        }
    }
    const int fd = OpenReport();
    if (FILE* f = fd >= 0 ? ::fdopen(fd, "w") : nullptr) {
        std::fprintf(f, "zuv %s crashed (fatal): %s\n", ZUV_VERSION, what.c_str());
        backward::StackTrace st;
        st.load_here(64);
        backward::Printer printer;
        printer.address = true;
        printer.print(st, f);
        // Closes the descriptor as well, because the stream took it over.
        std::fclose(f);
    }
    Log::Error("Fatal crash: " + what + "; report written to " + g_reportPath);
    // abort raises SIGABRT, and OnFatalSignal would reopen and truncate the report just written.
    std::signal(SIGABRT, SIG_DFL);  // one report per crash
    std::abort();
}

}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    }
    return "UnavailableOther";
}

// Changing the folder does not move reports by itself: the prepared path stays until
// EnableFatalReporting runs again.
void CrashReporting::SetDirectory(const std::filesystem::path& crashesDir) { State().dir = crashesDir; }

std::filesystem::path CrashReporting::directory() { return State().dir; }

DependencyStatus CrashReporting::CheckAndFixDependencies() {
    const std::filesystem::path& dir = State().dir;
    if (dir.empty()) return DependencyStatus::UnavailableMissing;
    if (!files::MakePrivateDirectory(dir).empty()) {
        std::error_code ec;
        // Creation or chmod failed. A folder that exists is therefore one we may not change, while
        // an absent one could not be made.
        return std::filesystem::exists(dir, ec) ? DependencyStatus::UnavailablePermission
                                                : DependencyStatus::UnavailableMissing;
    }
    // Creating a file in a folder needs both write and search permission on it.
    if (::access(dir.c_str(), W_OK | X_OK) != 0) return DependencyStatus::UnavailablePermission;
    return DependencyStatus::Available;
}

bool CrashReporting::EnableFatalReporting() {
    CrashState& s = State();
    if (CheckAndFixDependencies() != DependencyStatus::Available) return false;
    const std::string path = (s.dir / ("crash-" + std::to_string(std::time(nullptr)) + "-" +
                                       std::to_string(::getpid()) + ".txt"))
                                 .string();
    // The terminating zero must fit too, so the longest accepted path is 4095 bytes.
    if (path.size() >= sizeof g_reportPath) return false;
    std::memcpy(g_reportPath, path.c_str(), path.size() + 1);
    // A repeated call has refreshed the path by now, but the handlers are installed only once.
    if (s.enabled) return true;
    // backward-cpp sets up its alternate signal stack and handlers; ours then take the
    // same signals to send its report to the file.
    s.backwardHandling = std::make_unique<backward::SignalHandling>();
    for (int signo : backward::SignalHandling::make_default_signals()) {
        struct sigaction action {};
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER | SA_RESETHAND;
        sigfillset(&action.sa_mask);
        // Other signals wait while the handler runs, but this one must stay deliverable.
        // SA_NODEFER does not lift a signal named in the mask, and a blocked one would leave the
        // handler's closing raise pending.
        sigdelset(&action.sa_mask, signo);
        action.sa_sigaction = &OnFatalSignal;
        ::sigaction(signo, &action, nullptr);
    }
    std::set_terminate(&OnTerminate);
    s.enabled = true;
    return true;
}

bool CrashReporting::fatalReportingEnabled() { return State().enabled; }

}  // namespace zuv
