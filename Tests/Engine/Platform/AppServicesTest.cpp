// Analytics and app events lines, push start-up, and crash reports.
#include <gtest/gtest.h>

#include <malloc.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "Engine/Core/Log.h"
#include "Engine/Platform/Analytics.h"
#include "Engine/Platform/CrashReporting.h"
#include "Engine/Platform/PushNotifications.h"
#include "Tests/Engine/Platform/TempDir.h"

using namespace zuv;
using zuv::testing::ModeOf;
using zuv::testing::ReadFile;
using zuv::testing::TempDir;

namespace {

std::vector<nlohmann::json> Lines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::istringstream in(ReadFile(file));
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

// The text of every report in the folder.
std::string Reports(const std::filesystem::path& dir) {
    std::string all;
    if (!std::filesystem::exists(dir)) return all;
    for (const auto& e : std::filesystem::directory_iterator(dir)) all += ReadFile(e.path());
    return all;
}

// An address no page is mapped at, out of the compiler's sight.
volatile std::uintptr_t g_unmapped = 0x10;

// Stands in for stderr while malloc_stats writes with the main arena's lock held: the write
// faults, as a fault inside the allocator would.
ssize_t FaultWhileWriting(void*, const char*, size_t) {
    *reinterpret_cast<volatile int*>(g_unmapped) = 1;
    return -1;
}

// Forks a child that crashes with the allocator's lock held and waits at most a second for
// it to end; the child's exit status, or nothing when it had to be killed.
std::optional<int> CrashWithTheAllocatorLocked(const std::filesystem::path& dir) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::thread([] {}).join();  // the allocator takes its locks once a second thread has run
        CrashReporting::SetDirectory(dir);
        if (!CrashReporting::EnableFatalReporting()) ::_exit(3);
        FILE* faulting =
            ::fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, &FaultWhileWriting, nullptr, nullptr});
        ::setvbuf(faulting, nullptr, _IONBF, 0);
        stderr = faulting;
        ::malloc_stats();
        ::_exit(4);
    }
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    pollfd ended{pidfd, POLLIN, 0};
    const bool inTime = pidfd >= 0 && ::poll(&ended, 1, 1000) == 1;
    if (!inTime) ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (pidfd >= 0) ::close(pidfd);
    return inTime ? std::optional<int>(status) : std::nullopt;
}

}  // namespace

TEST(Analytics, EachEventAppendsOneJsonLine) {
    TempDir tmp;
    Analytics::SetDirectory(tmp.path());
    Analytics::Clear();
    AppEvents::Reset();
    Analytics::LogEvent("splash_shown");
    Analytics::LogEvent("odd \"name\"\n");
    bool completed = false;
    AppEvents::Init([&] { completed = AppEvents::IsInitialized(); }, nullptr);
    AppEvents::ActivateApp();
    AppEvents::LogAppEvent("home_screen_shown");
    const auto lines = Lines(tmp / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 5u);
    const std::pair<const char*, const char*> expected[] = {{"event", "splash_shown"},
                                                            {"event", "odd \"name\"\n"},
                                                            {"app_events_init", nullptr},
                                                            {"app_activate", nullptr},
                                                            {"app_event", "home_screen_shown"}};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i]["kind"], expected[i].first);
        if (expected[i].second) {
            EXPECT_EQ(lines[i]["name"], expected[i].second);
        }
        EXPECT_TRUE(lines[i]["time"].is_string());
    }
    EXPECT_TRUE(completed) << "initialised when its completion callback runs";
    EXPECT_EQ(ModeOf(tmp / "analytics.jsonl"), 0600u);
    EXPECT_EQ(Analytics::Recorded().size(), 5u);
    Analytics::SetDirectory({});
    Analytics::Clear();
}

TEST(AppEvents, VisibilityCallbackHearsCoverAndUncover) {
    AppEvents::Reset();
    EXPECT_FALSE(AppEvents::IsInitialized());
    std::vector<bool> shown;
    int completions = 0;
    AppEvents::Init([&] { ++completions; }, [&](bool s) { shown.push_back(s); });
    EXPECT_TRUE(AppEvents::IsInitialized());
    AppEvents::SetGameShown(false);
    AppEvents::SetGameShown(true);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
    AppEvents::Reset();
    Analytics::Clear();
}

TEST(PushNotifications, StartAndPermissionRequestAreLogged) {
    LogCapture log;
    PushNotifications::Initialize("local-push-app");
    PushNotifications::RequestPermission(true);
    EXPECT_TRUE(PushNotifications::initialized());
    EXPECT_EQ(PushNotifications::appId(), "local-push-app");
    EXPECT_TRUE(log.Contains("local-push-app"));
    EXPECT_TRUE(log.Contains("Permission to notify requested"));
}

TEST(CrashReporting, DependencyCheckVerifiesTheReportFolder) {
    TempDir tmp;
    CrashReporting::SetDirectory({});
    EXPECT_EQ(CrashReporting::CheckAndFixDependencies(), DependencyStatus::UnavailableMissing);
    CrashReporting::SetDirectory(tmp / "data/crashes");
    EXPECT_EQ(CrashReporting::CheckAndFixDependenciesAsync().status(), DependencyStatus::Available);
    EXPECT_EQ(ModeOf(tmp / "data/crashes"), 0700u) << "made when missing";
    if (::geteuid() != 0) {
        std::filesystem::permissions(tmp / "data/crashes", std::filesystem::perms::owner_read);
        EXPECT_EQ(CrashReporting::CheckAndFixDependencies(), DependencyStatus::UnavailablePermission);
        std::filesystem::permissions(tmp / "data/crashes", std::filesystem::perms::owner_all);
    }
    std::filesystem::remove_all(tmp / "data");
    zuv::testing::WriteFile(tmp / "data", "a file where the folder belongs");
    const DependencyStatus blocked = CrashReporting::CheckAndFixDependencies();
    EXPECT_NE(blocked, DependencyStatus::Available);
    EXPECT_STREQ(DependencyStatusName(blocked), "UnavailableMissing");
    CrashReporting::SetDirectory({});
}

TEST(CrashReportingDeathTest, FatalSignalsAndUncaughtExceptionsWriteReports) {
    struct Case {
        const char* what;
        void (*crash)();
        int signo;
        const char* reportMentions;
    };
    const Case cases[] = {
        {"a fatal signal", [] { std::raise(SIGBUS); }, SIGBUS, "crashed: Bus error"},
        {"an uncaught exception",
         [] {
             try {
                 throw std::runtime_error("deck index 40");
             } catch (...) {
                 std::terminate();
             }
         },
         SIGABRT, "uncaught exception: deck index 40"},
    };
    for (const Case& c : cases) {
        TempDir tmp;
        const std::filesystem::path dir = tmp / "crashes";
        EXPECT_EXIT(
            {
                CrashReporting::SetDirectory(dir);
                if (!CrashReporting::EnableFatalReporting()) std::_Exit(3);
                c.crash();
            },
            ::testing::KilledBySignal(c.signo), "")
            << c.what;
        const std::string reports = Reports(dir);
        EXPECT_NE(reports.find(c.reportMentions), std::string::npos) << c.what << ":\n" << reports;
        EXPECT_NE(reports.find("Stack trace"), std::string::npos) << c.what << ":\n" << reports;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1)
            << "one report per crash";
    }
}

TEST(CrashReporting, AFaultWhileTheAllocatorIsLockedEndsAtOnceWithAReportSymbolisedLater) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer replaces the allocator whose lock this test holds";
#endif
    TempDir tmp;
    const std::filesystem::path dir = tmp / "crashes";
    const std::optional<int> status = CrashWithTheAllocatorLocked(dir);
    ASSERT_TRUE(status) << "the crashed process was still running after a second";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGSEGV) << "status " << *status;

    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
    const std::filesystem::path report = std::filesystem::directory_iterator(dir)->path();
    EXPECT_EQ(ModeOf(report), 0600u);
    const std::string raw = ReadFile(report);
    EXPECT_NE(raw.find("crashed: Segmentation fault (signal 11, code 1) at address 0x0000000000000010\n"),
              std::string::npos)
        << raw;
    EXPECT_NE(raw.find("\n#2 0x"), std::string::npos) << "return addresses of several frames:\n" << raw;
    EXPECT_NE(raw.find("\nMemory map:\n"), std::string::npos);
    EXPECT_TRUE(raw.ends_with("End of report\n")) << raw;

    // The next start adds the symbols, once; a report of another build is left unresolved.
    const std::filesystem::path otherBuild = dir / "crash-1-1.txt";
    std::string altered = raw;
    altered.replace(altered.find("\nExecutable: ") + 13, 0, "/elsewhere");
    zuv::testing::WriteFile(otherBuild, altered);
    CrashReporting::SetDirectory(dir);
    EXPECT_EQ(CrashReporting::SymbolisePendingReports(), 2);
    EXPECT_EQ(CrashReporting::SymbolisePendingReports(), 0);
    CrashReporting::SetDirectory({});
    const std::string symbolised = ReadFile(report);
    EXPECT_TRUE(symbolised.starts_with(raw));
    const std::string symbols = symbolised.substr(raw.size());
    EXPECT_TRUE(symbols.starts_with("Symbols (resolved on a later start):\n#0 0x")) << symbols;
    EXPECT_NE(symbols.find("FaultWhileWriting"), std::string::npos) << symbols;
    EXPECT_NE(symbols.find("AppServicesTest.cpp:"), std::string::npos) << symbols;
    EXPECT_TRUE(ReadFile(otherBuild).ends_with("not resolved: the program has changed since the crash\n"));
}
