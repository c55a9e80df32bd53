// Every popup, toast and overlay comes over the panel it was opened from, and the loading
// overlay and the no-internet panel over everything: after each is opened from the real
// scenes' panels, a press at the centre of each of its buttons reaches that button, and one
// that takes no presses (a toast, the loading overlay) is what is drawn at its centre.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Engine/Core/SceneManager.h"
#include "Engine/Core/Time.h"
#include "Engine/Platform/HttpClient.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Scenes/Prefabs/NoInternetPanel.h"
#include "Scenes/Prefabs/TableServices.h"
#include "Scenes/SceneCatalog.h"
#include "Scripts/Core/ConnectionMonitor.h"
#include "Scripts/Core/SceneLoader.h"
#include "Scripts/Multiplayer/MultiplayerGameMenuController.h"
#include "Scripts/Multiplayer/MultiplayerUIManager.h"
#include "Scripts/UI/UIManager.h"
#include "Tests/Scenes/ScreenChecks.h"
#include "Tests/Support/FakeHttpTransport.h"
#include "Tests/Support/TestWorld.h"

namespace zuv::test {
namespace {

// Drives one parameterised test from a table of cases, each naming a scene and a function that
// opens a popup there. The fixture first registers the scenes, fakes the web and sets up the table
// services, since a scene needs them once it loads. The test then loads the scene, waits, runs the
// case's function and makes two separate checks: a raycast for each listed button, and a look at
// the last-drawn graphic for popups that a raycast may not see.
constexpr const char* kShopBuy = "Canvas/ShopPanel/Board/Boards/Tile_royal_board/ActionButton";
constexpr const char* kWalletBuy = "Canvas/WalletPanel/Board/Cards/Tile_classic_card/ActionButton";
// Ends in a slash because button names are appended as they are; kLogout and kPauseBoard do the
// same, while kLanguageChoice names an object itself.
constexpr const char* kShopPopup = "Canvas/ShopConfirmation/Overlay/Board/";
constexpr const char* kLogout = "Canvas/SettingsPanel/ConfirmationOverlay/ConfirmationBoard/";
constexpr const char* kLanguageChoice = "Canvas/SettingsPanel/Board/LanguageDropdown";
constexpr const char* kTablePause = "Canvas/TopBar/PauseButton";
constexpr const char* kPauseBoard = "Canvas/PauseMenuPanel/PauseBoard/";

// The two checks are independent: an empty `buttons` skips the press check and a null `drawnOnTop`
// skips the drawing check, so a case must fill at least one to test anything beyond opening.
struct FrontCase {
    const char* name;
    const char* scene;
    /// Opens the panel, then the popup over it, through the scene's own buttons where it has them.
    std::function<void(TestWorld&)> open;
    /// The popup's buttons; each must take the press at its centre.
    std::vector<std::string> buttons;
    /// A popup without buttons (a toast) must be drawn topmost at its centre instead, or at the
    /// centre of `probe` when that is given.
    const char* drawnOnTop = nullptr;
    const char* probe = nullptr;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const FrontCase& c, std::ostream* os) { *os << c.name; }

// A failed ASSERT returns from this helper only, so the caller's later clicks still run; the test
// body catches that with HasFailure. `settle` is the time in seconds given to whatever the press
// started.
void Click(TestWorld& w, const std::string& path, double settle = 0.6) {
    ASSERT_TRUE(w.Click(path)) << path;
    w.RunFor(settle);
}

// Joins without adding a separator: kShopPopup with "CloseButton" gives
// "Canvas/ShopConfirmation/Overlay/Board/CloseButton".
std::vector<std::string> Under(const std::string& prefix, std::initializer_list<const char*> names) {
    std::vector<std::string> out;
    for (const char* n : names) out.push_back(prefix + n);
    return out;
}

void Pause(TestWorld& w) { Click(w, kTablePause); }

template <class Ui>
Ui* TableUi() {
    // ASSERT can't be used in a function that returns a value, so a missing instance is recorded
    // by EXPECT and still returned as null; callers must test the pointer.
    Ui* ui = Ui::Instance.Get();
    EXPECT_NE(ui, nullptr);
    return ui;
}

const std::vector<FrontCase>& Cases() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // The lambdas run only inside their own test.
    static const std::vector<FrontCase> cases = {
        {"ShopPurchaseOverTheShop", "MainMenu",
         [](TestWorld& w) {
             Click(w, "Canvas/ShopButton");
             Click(w, kShopBuy);
         },
         Under(kShopPopup, {"ConfirmButton", "CancelButton", "CloseButton"})},
        {"ShopPurchaseOverTheWallet", "MainMenu",
         [](TestWorld& w) {
             Click(w, "Canvas/WalletButton");
             Click(w, kWalletBuy);
         },
         Under(kShopPopup, {"ConfirmButton", "CancelButton", "CloseButton"})},
        {"NotEnoughGemsToastOverTheShop",
         "MainMenu",
         [](TestWorld& w) {
             Click(w, "Canvas/ShopButton");
             Click(w, kShopBuy);
             // The drawing check follows directly, so the toast must still be up 0.5 s after this
             // press.
             Click(w, std::string(kShopPopup) + "ConfirmButton", 0.5);
         },
         {},
         "Canvas/Toast"},
        {"LogoutQuestionOverTheSettings", "MainMenu",
         [](TestWorld& w) {
             Click(w, "Canvas/SettingsButton");
             Click(w, "Canvas/SettingsPanel/Board/LogoutButton");
         },
         Under(kLogout, {"YesButton", "NoButton"})},
        {"NoInternetOverAShopPurchase",
         "MainMenu",
         [](TestWorld& w) {
             Click(w, "Canvas/ShopButton");
             Click(w, kShopBuy);
             // The start-up scene normally places the monitor; this case begins at the main menu
             // and builds its own, then steps a frame before using it.
             BuildConnectionMonitor();
             w.Step();
             // Called directly rather than waiting for a periodic check. The panel stops the game
             // clock, which TearDown sets going again.
             ConnectionMonitor::Instance->ShowNoInternet();
             w.RunFor(0.5);
         },
         {"ConnectionMonitor/NoInternetPanel/Board/ReconnectButton"}},
        {"LoadingOverAShopPurchase",
         "MainMenu",
         [](TestWorld& w) {
             Click(w, "Canvas/ShopButton");
             Click(w, kShopBuy);
             ASSERT_TRUE(SceneLoader::Instance);
             SceneLoader::Instance->ShowLoadingScreen();
             w.RunFor(0.6);
         },
         {},
         "SceneLoader/LoadingCanvas/LoadingOverlay"},
        {"LoadingOverAnOpenList",
         "MainMenu",
         [](TestWorld& w) {
             Click(w, "Canvas/SettingsButton");
             Click(w, kLanguageChoice);
             // Without an open list the case would pass while proving nothing about it. The
             // overlay is probed at the list's centre, not its own, because that is where the list
             // could show through.
             ASSERT_TRUE(w.Active(std::string(kLanguageChoice) + "/Dropdown List"));
             ASSERT_TRUE(SceneLoader::Instance);
             SceneLoader::Instance->ShowLoadingScreen();
             w.RunFor(0.6);
         },
         {},
         "SceneLoader/LoadingCanvas/LoadingOverlay",
         "Canvas/SettingsPanel/Board/LanguageDropdown/Dropdown List"},
        {"QuitQuestionOverTheTable", "GameScene",
         [](TestWorld& w) {
             Pause(w);
             Click(w, std::string(kPauseBoard) + "QuitButton");
         },
         Under("Canvas/ConfirmationPanel/ConfirmationBoard/", {"YesButton", "NoButton"})},
        {"LogoutQuestionOverTheTablesSettings", "GameScene",
         [](TestWorld& w) {
             Pause(w);
             Click(w, std::string(kPauseBoard) + "SettingsButton");
             Click(w, "Canvas/SettingsPanel/Board/LogoutButton");
         },
         Under(kLogout, {"YesButton", "NoButton"})},
        {"RoundResultOverThePauseMenu",
         "GameScene",
         [](TestWorld& w) {
             Pause(w);
             if (UIManager* ui = TableUi<UIManager>()) ui->ShowRoundResult("roundwon", "roundwon1", nullptr);
             w.RunFor(0.6);
         },
         {"Canvas/RoundResultPopup/Board/OkayButton"}},
        {"MatchResultOverThePauseMenu", "GameScene",
         [](TestWorld& w) {
             Pause(w);
             if (UIManager* ui = TableUi<UIManager>()) ui->ShowGameResult(true, false);
             w.RunFor(0.8);
         },
         Under("Canvas/GameResultPanel/Board/", {"PlayAgainButton", "HomeButton"})},
        {"LastTrickOverTheTable",
         "GameScene",
         [](TestWorld& w) {
             if (UIManager* ui = TableUi<UIManager>()) ui->OnLastTrickClicked();
             w.RunFor(0.6);
         },
         {"Canvas/LastRoundPopup/Board/CloseButton"}},
        {"OnlineMatchResultOverThePauseMenu",
         "MultiplayerGameScene",
         [](TestWorld& w) {
             Pause(w);
             // Only HomeButton is checked here, whereas the GameScene case with the same panel
             // path also checks PlayAgainButton.
             if (MultiplayerUIManager* ui = TableUi<MultiplayerUIManager>()) ui->ShowGameResult(false, false);
             w.RunFor(0.8);
         },
         {"Canvas/GameResultPanel/Board/HomeButton"}},
        {"OnlineRestartQuestionOverTheTable", "MultiplayerGameScene",
         [](TestWorld& w) {
             Pause(w);
             Click(w, std::string(kPauseBoard) + "RestartButton");
         },
         Under("Canvas/ConfirmationPanel/ConfirmationBoard/", {"YesButton", "NoButton"})},
    };
    return cases;
}

class PopupFrontTest : public ::testing::TestWithParam<FrontCase> {
protected:
    void SetUp() override {
        RegisterAllScenes();
        for (const char* name : {"StandInProvinceSelect", "StandInMatchmaking", "StandInTable"})
            SceneRegistry::Register(name, [] { GameObject::Create("StandIn"); });
        UseFakeTransport(w.world.Service<HttpClient>());
        // A fatal failure in SetUp makes GoogleTest skip the test body, though TearDown still
        // runs.
        ASSERT_NE(EnsureTableServiceStandIns(10), nullptr);
        PlayerPrefs::SetString("Username", "Nimal");
    }
    void TearDown() override {
        // The time scale is static and outlives the fixture; the no-internet case leaves it at 0,
        // which could freeze a later test.
        Time::SetTimeScale(1);
        RegisterAllScenes();
    }

    TestWorld w;
};

TEST_P(PopupFrontTest, APressOnEachOfThePopupsButtonsReachesIt) {
    const FrontCase& c = GetParam();
    w.Load(c.scene);
    w.RunFor(1.2);  // the scene's buttons come in
    c.open(w);
    // Stops here if any step of the opening failed, including those whose ASSERT only left a
    // helper or lambda.
    ASSERT_FALSE(HasFailure());
    for (const std::string& path : c.buttons) {
        GameObject* button = w.Find(path);
        ASSERT_TRUE(button && button->activeInHierarchy()) << path << " is not shown";
        const std::optional<Vec2> centre = UI::ScreenCenter(path);
        ASSERT_TRUE(centre);
        // PressedAt climbs from the raycast hit to the nearest Button, so hitting a label inside
        // the button counts. A covering panel without a button yields its own path and fails.
        // EXPECT lets the remaining buttons be checked too.
        EXPECT_EQ(PathOf(PressedAt(*centre)), PathOf(button)) << "a press at the centre of " << path;
    }
    if (c.drawnOnTop) {
        GameObject* popup = w.Find(c.drawnOnTop);
        ASSERT_TRUE(popup && popup->activeInHierarchy()) << c.drawnOnTop << " is not shown";
        const char* probe = c.probe ? c.probe : c.drawnOnTop;
        const std::optional<Vec2> at = UI::ScreenCenter(probe);
        ASSERT_TRUE(at) << probe;
        GameObject* top = DrawnTopmostAt(*at);
        // The topmost graphic may be the popup or any descendant, such as its text; if nothing is
        // drawn there, `top` is null and the check fails.
        EXPECT_TRUE(IsWithin(top, popup)) << "drawn on top at the centre of " << probe << ": " << PathOf(top);
    }
}

// The case name becomes the test's suffix, so names must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(MenusAndTables, PopupFrontTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FrontCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zuv::test
