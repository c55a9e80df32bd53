// Analytics and app events lines, push start-up, and crash reports.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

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
