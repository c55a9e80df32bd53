#pragma once
// Every screen a player meets, as a scene and, for a panel, the button that opens it over the
// scene and the panel itself; and the world those screens are opened in.
#include <gtest/gtest.h>

#include "Engine/Core/Time.h"
#include "Engine/Gfx/Graphics.h"
#include "Engine/Platform/AppConfig.h"
#include "Engine/Platform/HttpClient.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Scenes/Launcher.h"
#include "Scenes/Prefabs/TableServices.h"
#include "Scenes/SceneCatalog.h"
#include "Scripts/Core/PrefKeys.h"
#include "Tests/Support/FakeHttpTransport.h"
#include "Tests/Support/TestWorld.h"

namespace zuv::test {

struct Screen {
    const char* name;
    const char* scene;
    /// Opens a panel over the scene, where the screen is one (empty: the scene as it opens).
    const char* opener = "";
    /// The panel whose buttons must take presses (empty: every button shown).
    const char* front = "";
};

inline constexpr const Screen kScreens[] = {
    {"Startup", "Bootstrap", "", "Canvas/LanguagePanel"},
    {"MainMenu", "MainMenu"},
    {"QuickPlay", "MainMenu", "Canvas/QuickPlayButton", "Canvas/QuickPlayPanel"},
    {"Shop", "MainMenu", "Canvas/ShopButton", "Canvas/ShopPanel"},
    {"Wallet", "MainMenu", "Canvas/WalletButton", "Canvas/WalletPanel"},
    {"Settings", "MainMenu", "Canvas/SettingsButton", "Canvas/SettingsPanel"},
    {"Leaderboard", "MainMenu", "Canvas/LeaderboardButton", "Canvas/LeaderboardPanel"},
    {"Table", "GameScene"},
    {"TablePause", "GameScene", "Canvas/TopBar/PauseButton", "Canvas/PauseMenuPanel"},
    {"Practice", "PracticeScene"},
    {"OnlineTable", "MultiplayerGameScene"},
    {"FriendsRoom", "LobbyScene"},
    {"Matchmaking", "Matchmaking"},
    {"ProvinceSelect", "ProvinceSelect"},
};

/// What a registered player ("Nimal") meets on a machine that cannot reach the settings
/// service: start-up's request for the settings fails, and with no language stored it asks for
/// one; the tables' services stand in. Undone when it goes.
class RegisteredPlayerOffline {
public:
    explicit RegisteredPlayerOffline(TestWorld& w) : saved_(AppConfig::Current()) {
        AppConfig config = saved_;
        config.reachability = "any";
        config.settings_api_base = "http://127.0.0.1:9/api/";
        AppConfig::SetCurrent(config);
        RegisterAllScenes();
        UseFakeTransport(w.world.Service<HttpClient>())
            .Answer("http://127.0.0.1:9/api/apps/settings/by-token", 500, "");
        ready_ = EnsureTableServiceStandIns(10) != nullptr;
        PlayerPrefs::DeleteKey(PrefKeys::SELECTED_LANGUAGE);
        PlayerPrefs::SetString(PrefKeys::USERNAME, "Nimal");
    }
    ~RegisteredPlayerOffline() {
        RegisterAllScenes();
        AppConfig::SetCurrent(saved_);
    }
    RegisteredPlayerOffline(const RegisteredPlayerOffline&) = delete;
    RegisteredPlayerOffline& operator=(const RegisteredPlayerOffline&) = delete;
    bool ready() const { return ready_; }

private:
    AppConfig saved_;
    bool ready_ = false;
};

/// A test over screens, each opened for the registered player offline in a headless window
/// with the game's portrait view.
template <class Param>
class ScreenInWindowTest : public ::testing::TestWithParam<Param> {
protected:
    void OpenWindow(int width, int height) {
        ASSERT_TRUE(player_.ready());
        WindowOptions options{"screen", width, height, true, true};
        options.viewAspect = kPortraitAspect;
        ASSERT_TRUE(w.world.Service<Graphics>().Open(options));
    }
    void TearDown() override { Time::SetTimeScale(1); }
    /// Loads the screen's scene and lets its buttons (and start-up's language question) come in;
    /// for a panel, presses its opener and lets it open.
    void OpenScreen(const Screen& screen) {
        w.Load(screen.scene);
        w.RunFor(2.0);
        if (*screen.opener) {
            ASSERT_TRUE(w.Click(screen.opener)) << screen.opener;
            w.RunFor(1.0);
        }
    }

    TestWorld w;

private:
    RegisteredPlayerOffline player_{w};
};

}  // namespace zuv::test
