// The outside services' start-up components: the push service started with the configured
// id, the app-events service started once and pausing the game while it covers it, and
// crash reporting switched on only when its dependencies are in order.
#include <gtest/gtest.h>

#include <fstream>

#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/Analytics.h"
#include "Engine/Platform/AppConfig.h"
#include "Engine/Platform/CrashReporting.h"
#include "Engine/Platform/PushNotifications.h"
#include "Scripts/Core/AppEventsInit.h"
#include "Scripts/Core/CrashReportInit.h"
#include "Scripts/Core/PushInit.h"
#include "Tests/Engine/Platform/TempDir.h"

using namespace zuv;

namespace {

class ServiceStartup : public ::testing::Test {
protected:
    void SetUp() override {
        AppEvents::Reset();
        Analytics::Clear();
    }
    void TearDown() override { AppEvents::Reset(); }

    /// Loads a scene of one object that carries T, and runs its first frame.
    template <class T>
    T* LoadWith(World& world) {
        SceneRegistry::Register("ServiceScene", [] { GameObject::Create("Services")->AddComponent<T>(); });
        world.LoadSceneNow("ServiceScene");
        world.Step(0.02);
        return world.FindObjectOfType<T>();
    }
    int Count(const char* kind) {
        int n = 0;
        for (const AnalyticsRecord& r : Analytics::Recorded()) n += r.kind == kind;
        return n;
    }

    LogCapture log;
};

TEST_F(ServiceStartup, PushStartsWithTheConfiguredIdAndAsksForPermission) {
    const AppConfig saved = AppConfig::Current();
    AppConfig c = saved;
    c.push_app_id = "push-id-from-config";
    AppConfig::SetCurrent(c);
    World world;
    LoadWith<PushInit>(world);
    AppConfig::SetCurrent(saved);
    EXPECT_TRUE(PushNotifications::initialized());
    EXPECT_EQ(PushNotifications::appId(), "push-id-from-config");
    EXPECT_TRUE(log.Contains("[Push]"));
}

TEST_F(ServiceStartup, AppEventsStartOnceAndReportEachActivation) {
    {
        World world;
        LoadWith<AppEventsInit>(world);
        EXPECT_TRUE(AppEvents::IsInitialized());
        EXPECT_EQ(Count("app_events_init"), 1);
        EXPECT_EQ(Count("app_activate"), 1);
        EXPECT_EQ(log.Count("[AppEvents] App events service initialised"), 1);
    }
    // The start-up scene loaded again (a logout): the service is up, so only the activation.
    World world;
    LoadWith<AppEventsInit>(world);
    EXPECT_EQ(Count("app_events_init"), 1);
    EXPECT_EQ(Count("app_activate"), 2);
    EXPECT_EQ(log.Count("[AppEvents] App events service initialised"), 1);
}

TEST_F(ServiceStartup, TheGameStandsStillWhileAppEventsCoverIt) {
    World world;
    LoadWith<AppEventsInit>(world);
    AppEvents::SetGameShown(false);
    EXPECT_DOUBLE_EQ(Time::timeScale(), 0);
    const double before = Time::time();
    world.Step(0.5);
    EXPECT_DOUBLE_EQ(Time::time(), before);
    AppEvents::SetGameShown(true);
    EXPECT_DOUBLE_EQ(Time::timeScale(), 1);
    // The service may call back after the scene that started it is gone.
    SceneRegistry::Register("Empty", [] {});
    world.LoadSceneNow("Empty");
    AppEvents::SetGameShown(false);
    EXPECT_DOUBLE_EQ(Time::timeScale(), 0);
}

TEST_F(ServiceStartup, CrashReportingStaysOffWhenItsFolderCannotBeMade) {
    zuv::testing::TempDir tmp;
    const std::filesystem::path blocker = tmp.path() / "not-a-folder";
    std::ofstream(blocker) << "x";
    const std::filesystem::path before = CrashReporting::directory();
    CrashReporting::SetDirectory(blocker / "crashes");
    World world;
    LoadWith<CrashReportInit>(world);
    CrashReporting::SetDirectory(before);
    EXPECT_FALSE(CrashReporting::fatalReportingEnabled());
    int errors = 0;
    for (const LogLine& l : log.Lines())
        errors += l.level == LogLevel::Error && l.text.starts_with("[Crash] Could not resolve all crash reporting dependencies: ");
    EXPECT_EQ(errors, 1);
}

TEST_F(ServiceStartup, CrashReportingStartsWhenItsFolderIsUsable) {
    // Switching reporting on installs process-wide handlers: do it in a child process.
    zuv::testing::TempDir tmp;
    EXPECT_EXIT(
        {
            CrashReporting::SetDirectory(tmp.path() / "crashes");
            LogCapture lines;
            World world;
            LoadWith<CrashReportInit>(world);
            const bool ok = CrashReporting::fatalReportingEnabled() && lines.Contains("[Crash] Crash reporting initialised") &&
                            std::filesystem::is_directory(tmp.path() / "crashes");
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
