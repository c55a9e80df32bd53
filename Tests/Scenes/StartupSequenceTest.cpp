// The start-up scene: the settings fetch behind the splash's 2 s floor and its 10 s bound,
// what it stores, the version check and its prompt, the first-launch language choice, the
// routing, and the splash event on every load.
#include <algorithm>

#include "Engine/Core/Time.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Scripts/UI/BootstrapLoader.h"
#include "Scripts/UI/LocalizationManager.h"
#include "Tests/Scenes/StartupFixture.h"
#include "Tests/Support/NestedJson.h"

using namespace zuv;
using namespace zuv::test;

namespace {

constexpr const char* kLanguagePanel = "Canvas/LanguagePanel";
constexpr const char* kUpdatePopup = "Canvas/UpdatePopup";
constexpr const char* kCloseButton = "Canvas/UpdatePopup/Board/CloseButton";
constexpr const char* kUpdateButton = "Canvas/UpdatePopup/Board/UpdateButton";

// Each test loads "Bootstrap" against the fake transport from the base fixture and measures
// durations on the virtual clock, so the 2 s and 10 s limits can be checked to within a step or
// two.
class StartupSequence : public StartupTest {
protected:
    /// Loads "Bootstrap" and steps until its settings request is out; returns the clock then.
    double LoadAndSend() {
        // Meant for the first load of a test. The transport's record grows over the whole test, so
        // after an earlier load the count would already be 1 before the new request went out.
        // Tests that load twice call w.Load directly.
        w.Load("Bootstrap");
        EXPECT_TRUE(w.RunUntil([&] { return SettingsRequests() == 1; }, 1.0));
        return Time::time();
    }
    /// Steps until the fetch's outcome is handled; returns the game time since `t0`.
    double RunUntilHandled(double t0, double maxSeconds = 15) {
        // The "Settings" prefix matches both the "Settings Saved." line and the "Settings:" line
        // that echoes a body; "API Error" covers a fetch that failed. The parse-error prefix is
        // not among them, so the cases with a malformed body also rely on a "Settings" line being
        // logged. The log is searched from its start, so an earlier match ends the wait at once.
        EXPECT_TRUE(w.RunUntil([&] { return w.log.Contains("[Bootstrap] Settings") || w.log.Contains("[Bootstrap] API Error"); },
                               maxSeconds));
        return Time::time() - t0;
    }
    void ChooseLanguageEarlier() {
        // 0 is the value the English button stores. What matters to most tests is that the key
        // exists: without it the language panel opens after the splash and start-up waits there
        // for a tap that never comes.
        PlayerPrefs::SetInt("SelectedLanguage", 0);
    }
};

TEST_F(StartupSequence, RequestCarriesTheCredentialAndNeverLogsIt) {
    ChooseLanguageEarlier();
    fake->Answer(kSettingsUrl, 200, SettingsBody("1.0.0", false));
    LoadAndSend();
    // This must be an ASSERT: the search below dereferences its result without comparing it to
    // end(), which is valid only when a matching request was recorded.
    ASSERT_EQ(SettingsRequests(), 1u);
    const FakeHttpRecord& r = *std::find_if(fake->Sent().begin(), fake->Sent().end(),
                                            [](const FakeHttpRecord& s) { return s.url == kSettingsUrl; });
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.url, kSettingsUrl);  // trailing slashes of the base removed
    ASSERT_NE(r.Header("Authorization"), nullptr);
    EXPECT_EQ(*r.Header("Authorization"), std::string("Bearer ") + kToken);
    EXPECT_TRUE(r.body.empty());
    EXPECT_DOUBLE_EQ(r.timeoutSeconds, BootstrapLoader::SETTINGS_TIMEOUT);
    // Running on to the next scene first makes the scan below cover the whole start-up, including
    // the handling of the answer and the routing, not just the sending of the request.
    ASSERT_TRUE(RunUntilScene("PracticeScene"));
    for (const LogLine& line : w.log.Lines()) EXPECT_EQ(line.text.find(kToken), std::string::npos) << line.text;
}

TEST_F(StartupSequence, AFastAnswerWaitsForTheSplashFloor) {
    ChooseLanguageEarlier();
    // The answer is there long before the splash may end, so the handling time has to come from
    // the 2 s floor and not from the network.
    fake->Queue(kSettingsUrl, FakeHttpAnswer{200, SettingsBody("1.0.0", false), {}, 18, 0});  // 0.3 s
    const double t0 = LoadAndSend();
    const double handledAfter = RunUntilHandled(t0);
    // The epsilon absorbs rounding in the difference of two clock readings. Together the bounds
    // demand the first step at or after the floor: with 60 steps a second, handling must fall
    // between 2.0 s and about 2.017 s after the request.
    EXPECT_GE(handledAfter + kTimeEpsilon, 2.0);
    EXPECT_LT(handledAfter, 2.0 + w.dt());
    EXPECT_TRUE(w.log.ContainsExact("[Bootstrap] Settings Saved. Server Version: 1.0.0"));
}

TEST_F(StartupSequence, ASlowAnswerIsHandledAsSoonAsItArrives) {
    ChooseLanguageEarlier();
    fake->Queue(kSettingsUrl, FakeHttpAnswer{200, SettingsBody("1.0.0", false), {}, 1, 5.0});
    const double t0 = LoadAndSend();
    const double handledAfter = RunUntilHandled(t0);
    // The floor is long past when this answer arrives at 5 s, so nothing more may hold it back.
    // Were the 2 s counted from the answer instead of running beside the fetch, the result would
    // be near 7 s and miss the upper bound.
    EXPECT_GE(handledAfter + kTimeEpsilon, 5.0);
    EXPECT_LT(handledAfter, 5.0 + 2 * w.dt());
}

TEST_F(StartupSequence, AFetchWithoutAnswerGivesUpAfterTenSecondsAndGoesOn) {
    ChooseLanguageEarlier();
    const double t0 = LoadAndSend();  // nothing queued: the request never completes by itself
    // This wait is expected to run out, which proves that no error is reported in the first 9.9 s.
    // The bound below is still measured from t0, so the two checks together pin the timeout to
    // between 9.9 s and two steps past SETTINGS_TIMEOUT.
    EXPECT_FALSE(w.RunUntil([&] { return w.log.Contains("[Bootstrap] API Error"); }, 9.9));
    const double handledAfter = RunUntilHandled(t0);
    EXPECT_LT(handledAfter, BootstrapLoader::SETTINGS_TIMEOUT + 2 * w.dt());
    // With no answer and no earlier run there is no server version to compare, so start-up goes on
    // to its usual scene without a prompt.
    EXPECT_FALSE(PlayerPrefs::HasKey("Settings_AndroidVersion"));
    EXPECT_TRUE(RunUntilScene("PracticeScene"));
}

TEST_F(StartupSequence, SplashShownIsLoggedOnEveryLoad) {
    ChooseLanguageEarlier();
    // Counts from zero in each test, because the fixture's SetUp clears the recorded analytics.
    auto count = [] {
        return std::count_if(Analytics::Recorded().begin(), Analytics::Recorded().end(),
                             [](const AnalyticsRecord& r) { return r.kind == "event" && r.name == "splash_shown"; });
    };
    w.Load("Bootstrap");
    w.Step();
    EXPECT_EQ(count(), 1);
    w.Load("Bootstrap");  // as after a logout
    w.Step();
    EXPECT_EQ(count(), 2);
    // No answer was set up, so the first fetch was still open when the scene was loaded again. The
    // second load must send its own request rather than rely on the earlier one.
    EXPECT_EQ(SettingsRequests(), 2u);
}

// What the version check makes of a fetch, with what an earlier run stored.
struct VersionCase {
    const char* name;
    const char* storedVersion;  // nullptr: nothing stored before
    // Written only when storedVersion is set.
    int storedRequired;
    FakeHttpAnswer answer;
    bool prompt;
    // Looked at only when prompt is true; the false in rows without a prompt says nothing about
    // the button.
    bool closeShown;
    const char* versionAfter;  // nullptr: no key
    const char* logged;        // a line the fetch must leave
};

// GoogleTest finds this overload by its name and prints the case's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class VersionCheck : public StartupSequence, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionCheck, PromptsOnAnyDifference) {
    const VersionCase& c = GetParam();
    ChooseLanguageEarlier();
    // The earlier run's values must be in place before the scene loads, since a fetch that fails
    // or brings nothing usable leaves them as the input of the version check.
    if (c.storedVersion) {
        PlayerPrefs::SetString("Settings_AndroidVersion", c.storedVersion);
        PlayerPrefs::SetInt("Settings_UpdateRequired", c.storedRequired);
    }
    fake->Queue(kSettingsUrl, c.answer);
    const double t0 = LoadAndSend();
    RunUntilHandled(t0);
    // The log line only marks the fetch's outcome; one more step lets the prompt appear before it
    // is looked up.
    w.Step();
    EXPECT_EQ(w.Active(kUpdatePopup), c.prompt);
    if (c.prompt) {
        EXPECT_EQ(w.Active(kCloseButton), c.closeShown);
        EXPECT_TRUE(w.log.Contains("Version Mismatch! App: 1.0.0, Server: "));
        // Long enough for an unwanted move to another scene to show, as the 2 s floor is already
        // over at this point.
        w.RunFor(6);
        EXPECT_EQ(Scene(), "Bootstrap");  // start-up waits on the prompt
    } else {
        EXPECT_TRUE(RunUntilScene("PracticeScene"));
    }
    if (c.versionAfter) {
        EXPECT_EQ(PlayerPrefs::GetString("Settings_AndroidVersion", "<none>"), c.versionAfter);
    } else {
        EXPECT_FALSE(PlayerPrefs::HasKey("Settings_AndroidVersion"));
    }
    if (c.logged) {
        EXPECT_TRUE(w.log.Contains(c.logged)) << c.logged;
    }
}

// Status 200 only means that the exchange worked; the body may still report failure, lack its data
// or not parse.
FakeHttpAnswer Ok(std::string body) { return FakeHttpAnswer{200, std::move(body), {}, 1, 0}; }

// Two rows traced: in ErrorStatusUsesEarlierRequired the 500 leaves the stored "2.0" and 1
// untouched, so 1.0.0 differs from 2.0, the prompt opens and Close is hidden. In
// UnsuccessfulAnswerStoresNothing the body offers "2.0", but the stored "1.0.0" stays and matches.
// A member of the wrong kind also rejects the whole answer. In the row with a line break in the
// version, JSON decoding stores a real newline while the log shows it as a backslash and an n,
// keeping one entry on one line. The lambda's names must be unique and alphanumeric for
// GoogleTest.
INSTANTIATE_TEST_SUITE_P(
    Startup, VersionCheck,
    ::testing::Values(
        VersionCase{"SameVersion", nullptr, 0, Ok(SettingsBody("1.0.0", false)), false, false, "1.0.0",
                    "[Bootstrap] Settings Saved. Server Version: 1.0.0"},
        VersionCase{"LongerServerVersion", nullptr, 0, Ok(SettingsBody("1.0.0.0", false)), true, true,
                    "1.0.0.0", nullptr},
        VersionCase{"NewerApplication", nullptr, 0, Ok(SettingsBody("0.9", false)), true, true, "0.9",
                    nullptr},
        VersionCase{"RequiredUpdateHidesClose", nullptr, 0, Ok(SettingsBody("2.0", true)), true, false,
                    "2.0", nullptr},
        VersionCase{"EmptyServerVersion", nullptr, 0, Ok(SettingsBody("", false)), false, false, "",
                    nullptr},
        VersionCase{"FailedFetchUsesEarlierRun", "2.0", 0, FakeHttpAnswer{0, {}, "Connection refused", 1, 0}, true,
                    true, "2.0", "[Bootstrap] API Error: Connection refused"},
        VersionCase{"ErrorStatusUsesEarlierRequired", "2.0", 1, FakeHttpAnswer{500, "oops", {}, 1, 0}, true, false,
                    "2.0", "[Bootstrap] API Error: HTTP/1.1 500"},
        VersionCase{"FirstStartFetchFails", nullptr, 0, FakeHttpAnswer{0, {}, "Connection refused", 1, 0}, false,
                    false, nullptr, "[Bootstrap] API Error: Connection refused"},
        VersionCase{"UnsuccessfulAnswerStoresNothing", "1.0.0", 0,
                    Ok(SettingsBody("2.0", true, /*success=*/false)), false, false, "1.0.0", nullptr},
        VersionCase{"AnswerWithoutData", "2.0", 0, Ok(R"({"success":true})"), true, true, "2.0", nullptr},
        VersionCase{"BodyThatIsNotJson", "1.0.0", 0, Ok("<html>busy</html>"), false, false, "1.0.0",
                    "[Bootstrap] Parse Error: "},
        VersionCase{"MemberOfTheWrongKind", "1.0.0", 0, Ok(R"({"success":true,"data":{"android_version":7}})"),
                    false, false, "1.0.0", "[Bootstrap] Parse Error: "},
        VersionCase{"ForgedLogLineInTheVersion", nullptr, 0,
                    Ok(SettingsBody("1.0.0\\nerror: Fetch Gems Failed: INJECTED", false)), true, true,
                    "1.0.0\nerror: Fetch Gems Failed: INJECTED",
                    "[Bootstrap] Settings Saved. Server Version: 1.0.0\\nerror: Fetch Gems Failed: INJECTED"},
        VersionCase{"NestedTooDeep", "1.0.0", 0,
                    Ok(ObjectWithNested(60000, R"("success":true,"data":{"android_version":"2.0"})", "")), false,
                    false, "1.0.0", "[Bootstrap] Parse Error: JSON nested deeper than 64 levels"}),
    [](const ::testing::TestParamInfo<VersionCase>& info) { return info.param.name; });

TEST_F(StartupSequence, AnUnsuccessfulAnswerLogsOnlyTheBody) {
    ChooseLanguageEarlier();
    fake->Answer(kSettingsUrl, 200, SettingsBody("2.0", true, false));
    RunUntilHandled(LoadAndSend());
    w.Step();
    EXPECT_FALSE(w.log.Contains("Settings Saved"));
    EXPECT_FALSE(w.log.Contains("Parse Error"));
    // This echo of the body is also the line that ends RunUntilHandled here, since neither a saved
    // version nor an API error is logged.
    EXPECT_TRUE(w.log.Contains("[Bootstrap] Settings: {\"success\":false"));
}

TEST_F(StartupSequence, TheUpdateButtonOpensTheStorePageAndARequiredUpdateNeverRoutesOn) {
    ChooseLanguageEarlier();
    fake->Answer(kSettingsUrl, 200, SettingsBody("2.0", true));
    RunUntilHandled(LoadAndSend());
    w.Step();
    ASSERT_TRUE(w.Active(kUpdatePopup));
    ASSERT_TRUE(w.Click(kUpdateButton));
    // The store page's address is handed to the desktop, which has no handler for it.
    EXPECT_TRUE(w.log.Contains("Cannot open market: links"));
    EXPECT_TRUE(w.log.ContainsExact("Opening Play Store..."));
    // Opening the store page must not count as having updated: the prompt stays up and keeps
    // start-up in this scene.
    w.RunFor(10);
    EXPECT_TRUE(w.Active(kUpdatePopup));
    EXPECT_EQ(Scene(), "Bootstrap");
    // The flag stays stored, so a later start whose fetch fails would still show the prompt
    // without its close button.
    EXPECT_EQ(PlayerPrefs::GetInt("Settings_UpdateRequired", -1), 1);
}

TEST_F(StartupSequence, AnOptionalUpdateIsClosedAndStartUpGoesOn) {
    ChooseLanguageEarlier();
    // A registered user makes the end of the test telling: after Close, start-up must pick its
    // route by the usual rule and reach the main menu, not the practice table that the other tests
    // end in.
    PlayerPrefs::SetInt("IsRegisteredUser", 1);
    fake->Answer(kSettingsUrl, 200, SettingsBody("1.1.0", false));
    RunUntilHandled(LoadAndSend());
    w.Step();
    ASSERT_TRUE(w.Active(kCloseButton));
    ASSERT_TRUE(w.Click(kCloseButton));
    EXPECT_FALSE(w.Active(kUpdatePopup));
    EXPECT_TRUE(RunUntilScene("MainMenu"));
}

// The prompt reads the stored language once it is up, and follows a change made while it is open.
TEST_F(StartupSequence, TheUpdatePromptFollowsTheLanguage) {
    // 1 is Sinhala, the value the panel's Sinhala button stores.
    PlayerPrefs::SetInt("SelectedLanguage", 1);
    fake->Answer(kSettingsUrl, 200, SettingsBody("2.0", false));
    RunUntilHandled(LoadAndSend());
    w.Step();
    ASSERT_TRUE(w.Active(kUpdatePopup));
    ASSERT_TRUE(LocalizationManager::Instance);
    LocalizationManager& loc = *LocalizationManager::Instance;
    const std::string sinhalaTitle = loc.GetText("sys_update_title");
    // Without this check the test could pass with no translation at all, as the title would read
    // the same in both languages.
    ASSERT_NE(sinhalaTitle, "Update Available!");
    EXPECT_EQ(w.Text("Canvas/UpdatePopup/Board/Title"), sinhalaTitle);
    EXPECT_EQ(w.Text("Canvas/UpdatePopup/Board/UpdateButton/Label"), loc.GetText("sys_update_btn"));

    // No step follows the change, so the open prompt has to update its texts within this call.
    loc.SetLanguage(0);
    EXPECT_EQ(w.Text("Canvas/UpdatePopup/Board/Title"), "Update Available!");
    EXPECT_EQ(w.Text("Canvas/UpdatePopup/Board/Message"), "New update of ZUV game is now available");
    EXPECT_EQ(w.Text("Canvas/UpdatePopup/Board/UpdateButton/Label"), "Update");
}

TEST_F(StartupSequence, TheLanguageIsChosenOnFirstLaunchOnly) {
    fake->Answer(kSettingsUrl, 200, SettingsBody("1.0.0", false));
    w.Load("Bootstrap");
    w.Step();
    EXPECT_FALSE(w.Active(kLanguagePanel));  // hidden behind the splash
    // The panel may appear only once the splash is over; 3 s leaves one second beyond the 2 s
    // floor.
    ASSERT_TRUE(w.RunUntil([&] { return w.Active(kLanguagePanel); }, 3));
    w.RunFor(5);
    EXPECT_EQ(Scene(), "Bootstrap");  // waits for the choice
    ASSERT_TRUE(w.Click("Canvas/LanguagePanel/Board/SinhalaButton"));
    EXPECT_FALSE(w.Active(kLanguagePanel));
    EXPECT_EQ(PlayerPrefs::GetInt("SelectedLanguage", -1), 1);
    ASSERT_TRUE(LocalizationManager::Instance);
    EXPECT_EQ(LocalizationManager::Instance->currentLanguage, LocalizationManager::Language::Sinhala);
    EXPECT_TRUE(RunUntilScene("PracticeScene"));

    // The next start, whatever value is stored, goes straight on.
    PlayerPrefs::SetInt("SelectedLanguage", 7);
    fake->Answer(kSettingsUrl, 200, SettingsBody("1.0.0", false));
    w.Load("Bootstrap");
    w.Step();
    bool shown = false;
    // The predicate doubles as a recorder: it notes the panel at each check, so one that opened
    // briefly and closed again is caught too. Looking only at the end would miss it.
    w.RunUntil([&] {
        shown = shown || w.Active(kLanguagePanel);
        return Scene() == "PracticeScene";
    }, 8);
    EXPECT_FALSE(shown);
    EXPECT_EQ(Scene(), "PracticeScene");
}

TEST_F(StartupSequence, AfterLogoutTheLanguageIsAskedAgainAndThePracticeTableFollows) {
    PlayerPrefs::SetInt("SelectedLanguage", 1);
    PlayerPrefs::SetInt("IsRegisteredUser", 1);
    // Removes both keys set above, which is how this test plays a logout. Start-up must then ask
    // for the language again and, with the registration gone as well, lead to the practice table.
    PlayerPrefs::DeleteAll();
    fake->Answer(kSettingsUrl, 200, SettingsBody("1.0.0", false));
    w.Load("Bootstrap");
    ASSERT_TRUE(w.RunUntil([&] { return w.Active(kLanguagePanel); }, 3));
    ASSERT_TRUE(w.Click("Canvas/LanguagePanel/Board/EnglishButton"));
    EXPECT_EQ(PlayerPrefs::GetInt("SelectedLanguage", -1), 0);
    EXPECT_TRUE(RunUntilScene("PracticeScene"));
}

struct RouteCase {
    const char* name;
    int registered;  // -1: no key
    const char* scene;
};

void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class Routing : public StartupSequence, public ::testing::WithParamInterface<RouteCase> {};

// Only the exact value 1 leads to the main menu. The case with 2 tells this comparison apart from
// a plain test for non-zero, and the case without a key shows that the default is not registered.
TEST_P(Routing, RegisteredUsersGoToTheMainMenu) {
    ChooseLanguageEarlier();
    // A negative value leaves the key unset rather than storing -1, so the NoKey case really runs
    // without it.
    if (GetParam().registered >= 0) PlayerPrefs::SetInt("IsRegisteredUser", GetParam().registered);
    fake->Answer(kSettingsUrl, 200, SettingsBody("1.0.0", false));
    w.Load("Bootstrap");
    EXPECT_TRUE(RunUntilScene(GetParam().scene));
}

INSTANTIATE_TEST_SUITE_P(Startup, Routing,
                         ::testing::Values(RouteCase{"Registered", 1, "MainMenu"},
                                           RouteCase{"NotRegistered", 0, "PracticeScene"},
                                           RouteCase{"OtherValue", 2, "PracticeScene"},
                                           RouteCase{"NoKey", -1, "PracticeScene"}),
                         [](const ::testing::TestParamInfo<RouteCase>& info) { return info.param.name; });

}  // namespace
