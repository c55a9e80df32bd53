// The connectivity monitor as the start-up scene places it: a check every 2 s of game time,
// the no-internet panel that freezes the game clock above everything, and retries that end
// the freeze only when the probe answers.
#include "Engine/Core/Time.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Button.h"
#include "Scenes/Prefabs/NoInternetPanel.h"
#include "Scripts/Core/ConnectionMonitor.h"
#include "Tests/Scenes/StartupFixture.h"

using namespace zuv;
using namespace zuv::test;

namespace {

constexpr const char* kPanel = "ConnectionMonitor/NoInternetPanel";
constexpr const char* kBoard = "ConnectionMonitor/NoInternetPanel/Board";
constexpr const char* kRetry = "ConnectionMonitor/NoInternetPanel/Board/ReconnectButton";

class Connectivity : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        PlayerPrefs::SetInt("SelectedLanguage", 0);
        fake->Answer(kSettingsUrl, 200, SettingsBody("1.0.0", false));
    }
    /// Loads start-up with the device offline and runs until the first check puts the panel up.
    void GoOffline() {
        SetReachability("none");
        w.Load("Bootstrap");
        ASSERT_TRUE(w.RunUntil([&] { return w.Active(kPanel); }, 2.5));
        ASSERT_DOUBLE_EQ(Time::timeScale(), 0);
    }
    ConnectionMonitor& Monitor() { return *ConnectionMonitor::Instance; }
    Vec3 BoardScale() { return w.Find(kBoard)->transform().localScale; }
    Vec3 BoardOffset() { return w.Find(kBoard)->transform().localPosition; }
};

TEST_F(Connectivity, AReachableDeviceIsNeverInterrupted) {
    w.Load("Bootstrap");
    w.RunFor(10);
    EXPECT_FALSE(w.Active(kPanel));
    EXPECT_EQ(ProbeRequests(), 0u);
    EXPECT_DOUBLE_EQ(Time::timeScale(), 1);
    EXPECT_EQ(Scene(), "PracticeScene");  // the monitor came along
    EXPECT_TRUE(ConnectionMonitor::Instance);
}

TEST_F(Connectivity, TheFirstCheckComesOneIntervalAfterStart) {
    SetReachability("none");
    w.Load("Bootstrap");
    const double start = Time::time();
    ASSERT_TRUE(w.RunUntil([&] { return w.Active(kPanel); }, 3));
    EXPECT_NEAR(Time::time() - start, 2.0, w.dt() + 1e-9);
    EXPECT_TRUE(Monitor().isPanelActive);
    // The board scales in on real time while the game clock stands still.
    EXPECT_LT(BoardScale().x, 0.1f);
    w.RunFor(0.35);
    EXPECT_FLOAT_EQ(BoardScale().x, ConnectionMonitor::BOARD_SCALE);
}

TEST_F(Connectivity, ThePanelFreezesTheSplashAndEverythingScaled) {
    SetReachability("none");
    w.Load("Bootstrap");
    ConnectionMonitor::Instance->checkInterval = 1;  // before the splash's 2 s are up
    ASSERT_TRUE(w.RunUntil([&] { return w.Active(kPanel); }, 1.5));
    const double frozenAt = Time::time();
    w.RunFor(20);
    EXPECT_DOUBLE_EQ(Time::time(), frozenAt);
    EXPECT_EQ(Scene(), "Bootstrap");  // the splash wait stands still too
    EXPECT_FALSE(w.log.Contains("[Bootstrap] Settings:"));
    EXPECT_EQ(ProbeRequests(), 0u);  // no further checks while offline
}

TEST_F(Connectivity, ARetryWithoutReachabilityFailsAfterHalfASecondOfRealTime) {
    GoOffline();
    ASSERT_TRUE(w.Click(kRetry));
    EXPECT_TRUE(Monitor().isChecking);
    EXPECT_FALSE(w.Get<Button>(kRetry)->interactable);
    const double pressed = Time::unscaledTime();
    ASSERT_TRUE(w.RunUntil([&] { return !Monitor().isChecking; }, 1));
    EXPECT_NEAR(Time::unscaledTime() - pressed, 0.5, w.dt() + 1e-9);
    EXPECT_EQ(ProbeRequests(), 0u);
    EXPECT_TRUE(w.Get<Button>(kRetry)->interactable);
    EXPECT_TRUE(w.log.Contains("ui_error"));
    EXPECT_TRUE(w.Active(kPanel));
    EXPECT_DOUBLE_EQ(Time::timeScale(), 0);
    // The board shakes and comes back to rest.
    w.Step();
    EXPECT_NE(BoardOffset(), Vec3{});
    w.RunFor(0.6);
    EXPECT_EQ(BoardOffset(), Vec3{});
}

// Probe outcomes that fail: the panel stays up and the game stays frozen.
struct ProbeFailure {
    const char* name;
    FakeHttpAnswer answer;
    bool queued;
    double failsAfter;  // real seconds after the press
};

void PrintTo(const ProbeFailure& c, std::ostream* os) { *os << c.name; }

class ProbeFailures : public Connectivity, public ::testing::WithParamInterface<ProbeFailure> {};

TEST_P(ProbeFailures, LeaveTheGameFrozen) {
    GoOffline();
    SetReachability("any");  // the device says yes; only the probe tells
    if (GetParam().queued) fake->Queue(kProbeUrl, GetParam().answer);
    ASSERT_TRUE(w.Click(kRetry));
    const double pressed = Time::unscaledTime();
    ASSERT_TRUE(w.RunUntil([&] { return !Monitor().isChecking; }, 7));
    EXPECT_NEAR(Time::unscaledTime() - pressed, GetParam().failsAfter, 2 * w.dt());
    ASSERT_EQ(ProbeRequests(), 1u);
    const FakeHttpRecord& probe = fake->Sent().back();
    EXPECT_EQ(probe.method, "GET");
    EXPECT_TRUE(probe.headers.empty());
    EXPECT_DOUBLE_EQ(probe.timeoutSeconds, ConnectionMonitor::PROBE_TIMEOUT);
    EXPECT_TRUE(w.Active(kPanel));
    EXPECT_DOUBLE_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(Monitor().isPanelActive);
}

INSTANTIATE_TEST_SUITE_P(
    Startup, ProbeFailures,
    ::testing::Values(ProbeFailure{"NotFound", FakeHttpAnswer{404, "missing", {}, 1, 0}, true, 0},
                      ProbeFailure{"Refused", FakeHttpAnswer{0, {}, "Connection refused", 1, 0}, true, 0},
                      ProbeFailure{"NoAnswer", {}, false, ConnectionMonitor::PROBE_TIMEOUT}),
    [](const ::testing::TestParamInfo<ProbeFailure>& info) { return info.param.name; });

TEST_F(Connectivity, PressesDuringARetryAreIgnored) {
    GoOffline();
    SetReachability("any");
    fake->Queue(kProbeUrl, FakeHttpAnswer{200, "ok", {}, 30, 0});
    ASSERT_TRUE(w.Click(kRetry));
    Monitor().OnReconnectClicked();  // even past the disabled button
    w.Click(kRetry);
    w.RunFor(1);
    EXPECT_EQ(ProbeRequests(), 1u);
}

TEST_F(Connectivity, ARetryThatFailsThenOneThatSucceedsResumesTheGame) {
    GoOffline();
    SetReachability("any");
    fake->Queue(kProbeUrl, FakeHttpAnswer{0, {}, "Connection refused", 1, 0});
    fake->Queue(kProbeUrl, FakeHttpAnswer{200, "ok", {}, 1, 0});
    ASSERT_TRUE(w.Click(kRetry));
    ASSERT_TRUE(w.RunUntil([&] { return !Monitor().isChecking; }, 1));
    EXPECT_DOUBLE_EQ(Time::timeScale(), 0);
    ASSERT_TRUE(w.Click(kRetry));
    ASSERT_TRUE(w.RunUntil([&] { return !Monitor().isChecking; }, 1));
    EXPECT_DOUBLE_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(Monitor().isPanelActive);
    // The board shrinks for 0.3 s while the game already runs.
    EXPECT_TRUE(w.Active(kPanel));
    w.RunFor(0.35);
    EXPECT_FALSE(w.Active(kPanel));
    // The splash wait goes on from where it stood and start-up finishes.
    EXPECT_TRUE(RunUntilScene("PracticeScene"));
}

TEST_F(Connectivity, AfterASuccessTheNextCheckComesAFullIntervalLater) {
    GoOffline();
    SetReachability("any");
    fake->Queue(kProbeUrl, FakeHttpAnswer{200, "ok", {}, 1, 0});
    ASSERT_TRUE(w.Click(kRetry));
    ASSERT_TRUE(w.RunUntil([&] { return !Monitor().isChecking; }, 1));
    // The loop's next wait began while the clock stood still, so it runs its full length now.
    SetReachability("none");
    const double resumed = Time::time();
    ASSERT_TRUE(w.RunUntil([&] { return Monitor().isPanelActive; }, 3));
    EXPECT_NEAR(Time::time() - resumed, 2.0, w.dt() + 1e-9);
}

TEST_F(Connectivity, ASecondStartUpKeepsTheFirstMonitor) {
    w.Load("Bootstrap");
    w.Step();
    ConnectionMonitor* first = ConnectionMonitor::Instance.Get();
    ASSERT_NE(first, nullptr);
    w.Load("Bootstrap");
    w.Step();
    w.Step();
    EXPECT_EQ(ConnectionMonitor::Instance.Get(), first);
    EXPECT_EQ(w.world.FindObjectsOfType<ConnectionMonitor>(true).size(), 1u);
}

TEST_F(Connectivity, ThePanelIsDrawnAboveTheLoadingOverlay) {
    w.Load("Bootstrap");
    w.Step();
    for (Canvas* c : w.world.FindObjectsOfType<Canvas>(true))
        if (c->isRootCanvas() && c->gameObject()->name != "ConnectionMonitor") {
            EXPECT_LT(c->sortingOrder, NO_INTERNET_SORTING_ORDER) << c->gameObject()->name;
        }
}

}  // namespace
