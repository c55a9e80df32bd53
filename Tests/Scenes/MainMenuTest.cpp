// The main menu scene: its intro, name and home-screen events, the buttons' punch before they
// act, the routes to the tables and lobbies, the one-shot requests of other scenes, the back
// key's ladder from the open panel to quitting, the toast and the backdrop.
#include <gtest/gtest.h>

#include "Engine/Gfx/Graphics.h"
#include "Engine/Gfx/Texture.h"
#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/RawImage.h"
#include "Scripts/Core/SceneLoader.h"
#include "Scripts/Core/ScoreManager.h"
#include "Scripts/UI/QuickPlayController.h"
#include "Scripts/UI/ToastManager.h"
#include "Tests/Scenes/MainMenuFixture.h"

namespace zuv::test {
namespace {

// Watches each button's scale frame by frame to find when it first leaves zero, then compares that
// moment with the button's own delay.
TEST_F(MainMenuTest, ButtonsComeInOneAfterAnotherAtTheirDelays) {
    struct Entry {
        const char* button;
        double delay;
        // Negative means not yet seen growing, so only the first frame with a scale above zero is
        // recorded.
        double grownAt = -1;
    };
    Entry entries[] = {{"PlayButton", 0.15},   {"QuickPlayButton", 0.2}, {"MultiplayerButton", 0.25},
                       {"FriendsButton", 0.3}, {"WalletButton", 0.35},   {"ShopButton", 0.4},
                       {"LeaderboardButton", 0.45}, {"SettingsButton", 0.5}};
    Open();
    // Taken after the first frame has run, so the delays below count from there.
    const double started = w.world.clock.time;
    for (const Entry& e : entries) EXPECT_FLOAT_EQ(Scale(std::string("Canvas/") + e.button), 0) << e.button;
    while (w.world.clock.time - started < 1.2) {
        w.Step();
        for (Entry& e : entries)
            if (e.grownAt < 0 && Scale(std::string("Canvas/") + e.button) > 0) e.grownAt = w.world.clock.time - started;
    }
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.button);
        EXPECT_GT(e.grownAt, e.delay);
        // Growth can only show up in the first frame past the delay. PlayButton, at 0.15, must
        // appear after 0.15 and no later than 0.15 plus one frame; the 1e-6 absorbs rounding in
        // the summed clock.
        EXPECT_LE(e.grownAt, e.delay + w.dt() + 1e-6);
        EXPECT_FLOAT_EQ(Scale(std::string("Canvas/") + e.button), 1);
    }
}

TEST_F(MainMenuTest, EveryLoadLogsTheHomeScreenAndShowsTheStoredName) {
    Open();
    // No name has been stored yet, so the label falls back to "Player".
    EXPECT_EQ(w.Text("Canvas/PlayerBar/Username"), "Player");
    // One load makes two records, under the kinds "event" and "app_event". The log is cleared only
    // in SetUp, so the second load below brings each count to 2 and not back to 1.
    EXPECT_EQ(Recorded("event", "home_screen_shown"), 1);
    EXPECT_EQ(Recorded("app_event", "home_screen_shown"), 1);
    PlayerPrefs::SetString("Username", "Nimal");
    Open();
    EXPECT_EQ(w.Text("Canvas/PlayerBar/Username"), "Nimal");
    EXPECT_EQ(Recorded("event", "home_screen_shown"), 2);
    EXPECT_EQ(Recorded("app_event", "home_screen_shown"), 2);
}

TEST_F(MainMenuTest, PanelsStartHidden) {
    Open();
    // The settings panel is missing from this list because it is copied from a template when first
    // opened.
    for (const char* panel : {"Canvas/LeaderboardPanel", "Canvas/WalletPanel", "Canvas/ShopPanel", "Canvas/QuickPlayPanel"})
        EXPECT_FALSE(w.Active(panel)) << panel;
}

TEST_F(MainMenuTest, PlayStoresTheWagerAndSetsUpTheTallyBeforeTheTableLoads) {
    OpenAndSettle();
    ScoreManager* tally = ScoreManager::Instance.Get();
    ASSERT_NE(tally, nullptr);
    // The tally starts at 3 and the wager at 4, both different from the 10 expected later, so the
    // checks can only pass if Play wrote the values.
    tally->SetupGame(3);
    PlayerPrefs::SetInt("CurrentWager", 4);
    // Clicked without ClickAndPunch, which would run past the punch and hide the moment before the
    // button acts.
    ASSERT_TRUE(w.Click("Canvas/PlayButton"));
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentWager"), 4) << "nothing acts before the punch completes";
    w.RunFor(0.2);
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentWager"), 10);
    EXPECT_EQ(tally->team1Tokens, 10);
    EXPECT_EQ(tally->team2Tokens, 10);
    EXPECT_EQ(tally->startingTokenCount, 10);
    EXPECT_EQ(Scene(), "MainMenu") << "the table loads behind the overlay";
    EXPECT_TRUE(RunUntilScene("GameScene"));
}

// A missing key and an empty string count alike as no province; any of the stored names here, with
// or without a space, goes straight to matchmaking.
TEST_F(MainMenuTest, MultiplayerGoesThroughTheProvinceChoiceOnlyWithoutAStoredProvince) {
    struct Case {
        const char* name;
        bool store;
        const char* province;
        const char* scene;
    };
    for (const Case& c : {Case{"no key", false, "", "StandInProvinceSelect"}, Case{"empty", true, "", "StandInProvinceSelect"},
                          Case{"Western", true, "Western", "StandInMatchmaking"},
                          Case{"North Central", true, "North Central", "StandInMatchmaking"}}) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case stored, so "no key" really has none and no case depends
        // on the order.
        PlayerPrefs::DeleteKey("UserProvince");
        if (c.store) PlayerPrefs::SetString("UserProvince", c.province);
        OpenAndSettle();
        EXPECT_EQ(menu()->provinceSelectSceneName, "ProvinceSelect");
        EXPECT_EQ(menu()->matchmakingSceneName, "Matchmaking");
        menu()->provinceSelectSceneName = "StandInProvinceSelect";
        menu()->matchmakingSceneName = "StandInMatchmaking";
        ClickAndPunch("Canvas/MultiplayerButton");
        EXPECT_TRUE(RunUntilScene(c.scene));
    }
}

TEST_F(MainMenuTest, FriendsOpensTheLobby) {
    // Replaces the real lobby under the same name, as the route uses it directly; TearDown
    // registers every scene again.
    SceneRegistry::Register("LobbyScene", [] { GameObject::Create("LobbyStandIn"); });
    OpenAndSettle();
    ClickAndPunch("Canvas/FriendsButton");
    EXPECT_TRUE(RunUntilScene("LobbyScene"));
}

TEST_F(MainMenuTest, ASceneThisBuildLacksIsLoggedAndTheMenuStays) {
    OpenAndSettle();
    menu()->singlePlayerScene = "NoSuchScene";
    ClickAndPunch("Canvas/PlayButton");
    EXPECT_TRUE(w.log.Contains("The scene 'NoSuchScene' is not part of this build"));
    // Long enough for a load to have shown itself, had one been started.
    w.RunFor(3.0);
    EXPECT_EQ(Scene(), "MainMenu");
    ASSERT_TRUE(SceneLoader::Instance);
    EXPECT_FALSE(SceneLoader::Instance->loadingCanvasGroup->blocksRaycasts) << "the overlay never came up";
}

TEST_F(MainMenuTest, PanelButtonsOpenTheirPanelsAfterThePunchAndBringThemToTheFront) {
    OpenAndSettle();
    for (const char* name : {"Leaderboard", "Wallet", "Shop"}) {
        SCOPED_TRACE(name);
        const std::string panel = std::string("Canvas/") + name + "Panel";
        // A plain click, so the panel can be seen still closed before the punch has run its
        // course.
        ASSERT_TRUE(w.Click(std::string("Canvas/") + name + "Button"));
        EXPECT_FALSE(w.Active(panel));
        w.RunFor(0.2);
        EXPECT_TRUE(w.Active(panel));
        GameObject* g = w.Find(panel);
        // Later siblings are drawn over earlier ones, so the front is the last index: with 12
        // children, 11.
        EXPECT_EQ(g->GetSiblingIndex(), static_cast<int>(g->parent()->childCount()) - 1);
        // Hidden again so that it does not cover the button clicked in the next round.
        g->SetActive(false);
    }
}

TEST_F(MainMenuTest, QuickPlayOpensItsPanelAtTheDefaultCount) {
    OpenAndSettle();
    ClickAndPunch("Canvas/QuickPlayButton");
    w.RunFor(0.5);
    EXPECT_TRUE(w.Active("Canvas/QuickPlayPanel"));
    // The panel opens on a count of 2 without any input.
    EXPECT_EQ(w.Text("Canvas/QuickPlayPanel/Board/Count"), "2");
}

TEST_F(MainMenuTest, BackClosesOneOpenPanelAtATimeThenWarnsThenQuits) {
    OpenAndSettle();
    // Each panel covers the buttons, so the later ones are pressed through their handlers.
    ClickAndPunch("Canvas/QuickPlayButton");
    // Wallet and then leaderboard open on top of the quick play panel, so three are open at once
    // when the back presses begin.
    menu()->OnWalletClicked();
    menu()->OnLeaderboardClicked();
    w.RunFor(0.5);
    // The panels close in the reverse of the order they were opened in here, one for each press.
    for (const char* closes : {"Canvas/LeaderboardPanel", "Canvas/WalletPanel", "Canvas/QuickPlayPanel"}) {
        SCOPED_TRACE(closes);
        ASSERT_TRUE(w.Active(closes));
        Back();
        EXPECT_FALSE(w.Active(closes));
        // The exit hint must not appear while a press still had a panel to close; otherwise the
        // next press could quit the game.
        EXPECT_FALSE(w.Active(kToast));
    }
    Back();
    EXPECT_TRUE(w.Active(kToast));
    EXPECT_EQ(w.Text(kToast), "Press Back again to exit");
    EXPECT_FALSE(Application::quitRequested());
    // Just inside the two-second window, leaving room for the frames the key presses take.
    w.RunFor(1.9);
    Back();
    EXPECT_TRUE(Application::quitRequested());
}

TEST_F(MainMenuTest, TheExitWindowIsTwoSecondsOfGameTime) {
    OpenAndSettle();
    Back();
    // Past the window, so the next press counts as a first one: it shows the hint and opens a new
    // window. The press 1.9 seconds after that one quits, although about 4.4 seconds have gone by
    // since the very first.
    w.RunFor(2.5);
    Back();
    EXPECT_FALSE(Application::quitRequested()) << "2.5 s later the hint shows again";
    EXPECT_TRUE(w.Active(kToast));
    w.RunFor(1.9);
    Back();
    EXPECT_TRUE(Application::quitRequested());
}

TEST_F(MainMenuTest, TheExitWindowStandsStillWhileTheTimeScaleIsZero) {
    OpenAndSettle();
    Back();
    Time::SetTimeScale(0);
    // Five seconds of frames add nothing to game time at scale zero, so the second press still
    // falls inside the window.
    w.RunFor(5.0);
    Back();
    EXPECT_TRUE(Application::quitRequested());
}

TEST_F(MainMenuTest, TheExitToastHidesAfterTwoPointOneSeconds) {
    OpenAndSettle();
    Back();
    ASSERT_TRUE(w.Active(kToast));
    // The two checks, at 2.0 and 2.15 seconds, bracket the 2.1 seconds; the toast thus outlasts
    // the exit window slightly.
    w.RunFor(2.0);
    EXPECT_TRUE(w.Active(kToast));
    w.RunFor(0.15);
    EXPECT_FALSE(w.Active(kToast));
}

TEST_F(MainMenuTest, OpenShopOnLoadOpensTheShopOnceAfterARealTimeDelayAndThePunch) {
    PlayerPrefs::SetInt("OpenShopOnLoad", 1);
    Open();
    // The request is cleared during the load or its first frame, before the shop has opened.
    EXPECT_EQ(PlayerPrefs::GetInt("OpenShopOnLoad"), 0);
    // Under a time scale of 0 the real-time delay still runs out, while the punch stands still.
    Time::SetTimeScale(0);
    w.RunFor(0.05);
    // The button's intro delay is 0.4 seconds of game time, so it has not begun to grow when the
    // request is handled.
    EXPECT_FLOAT_EQ(Scale("Canvas/ShopButton"), 0) << "still waiting for its intro";
    w.RunFor(0.1);
    // The real-time delay is over by now, but the punch that must finish before the panel opens
    // cannot advance at scale zero.
    EXPECT_FALSE(w.Active("Canvas/ShopPanel"));
    Time::SetTimeScale(1);
    w.RunFor(0.25);
    EXPECT_TRUE(w.Active("Canvas/ShopPanel"));

    // A second load with the flag already cleared; a full second is more than the first one
    // needed.
    Open();
    w.RunFor(1.0);
    EXPECT_FALSE(w.Active("Canvas/ShopPanel")) << "the flag acts on one load only";
}

TEST_F(MainMenuTest, ReopenSettingsIsClearedWhenRead) {
    PlayerPrefs::SetInt("ReopenSettings", 1);
    Open();
    EXPECT_EQ(PlayerPrefs::GetInt("ReopenSettings"), 0);
    w.RunFor(0.3);
    // Without a template no panel can be made, and the test then covers only the clearing of the
    // flag.
    if (menu()->settingsPanelTemplate) {
        ASSERT_TRUE(menu()->settingsInstance);
        EXPECT_TRUE(menu()->settingsInstance->activeInHierarchy());
    }
}

TEST_F(MainMenuTest, SettingsIsCopiedOnceAndBackClosesItFirst) {
    OpenAndSettle();
    if (!menu()->settingsPanelTemplate) GTEST_SKIP() << "the settings template is not in this build";
    ClickAndPunch("Canvas/WalletButton");
    // Called through its handler because the open wallet panel covers the settings button.
    menu()->OnSettingsClicked();
    w.RunFor(0.25);
    GameObject* copy = menu()->settingsInstance.Get();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->activeSelf());
    // Settings is on top of the wallet, so the first press hides only the copy and the second
    // reaches the wallet.
    Back();
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_TRUE(w.Active("Canvas/WalletPanel"));
    Back();
    EXPECT_FALSE(w.Active("Canvas/WalletPanel"));
    ClickAndPunch("Canvas/SettingsButton");
    // The same object is compared by address: closing merely deactivates the copy, and opening
    // again must not create another.
    EXPECT_EQ(menu()->settingsInstance.Get(), copy) << "made once, then shown again";
    EXPECT_TRUE(copy->activeSelf());
}

// A free function because the options go to the base constructor, which builds the test world
// before the derived class's own body runs. The size equals that of the window opened in the test
// below.
TestWorldOptions WithWindow() {
    TestWorldOptions o;
    o.screen = {540, 960};
    return o;
}

class MainMenuDrawnTest : public MainMenuTest {
protected:
    MainMenuDrawnTest() : MainMenuTest(WithWindow()) {}
};

TEST_F(MainMenuDrawnTest, TheLeaderboardShowsTheScreenBehindItReducedEightTimes) {
    Graphics& gfx = w.world.Service<Graphics>();
    ASSERT_TRUE(gfx.Open({"main-menu", 540, 960, false, true}));
    OpenAndSettle();
    auto* backdrop = w.Get<RawImage>("Canvas/LeaderboardPanel/Backdrop");
    ASSERT_NE(backdrop, nullptr);
    // Empty until the panel opens, so the texture found later must come from the capture.
    EXPECT_EQ(backdrop->texture, nullptr);
    ASSERT_TRUE(w.Click("Canvas/LeaderboardButton"));
    ASSERT_TRUE(w.RunUntil([&] { return w.Active("Canvas/LeaderboardPanel"); }, 1.0));
    // Captured at the end of the frame in which the panel opened.
    ASSERT_NE(backdrop->texture, nullptr);
    // Integer division, as in the expected width: 540 / 8 gives 67, with the half pixel dropped,
    // and 960 / 8 gives 120.
    EXPECT_EQ(backdrop->texture->width(), 540 / 8);
    EXPECT_EQ(backdrop->texture->height(), 960 / 8);
    EXPECT_FLOAT_EQ(w.Get<CanvasGroup>("Canvas/LeaderboardPanel")->alpha, 1);
    Back();
    EXPECT_EQ(backdrop->texture, nullptr) << "handed back when the panel closes";
}

}  // namespace
}  // namespace zuv::test
