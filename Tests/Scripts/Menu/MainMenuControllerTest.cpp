// The main menu controller on a bare canvas: the intro's running delay as the optional buttons
// are left out, and the exit hint going to the log when the scene has no toast.
#include <gtest/gtest.h>

#include <map>

#include "Engine/Platform/Application.h"
#include "Scripts/UI/MainMenuController.h"
#include "Tests/Scripts/Menu/MenuFixture.h"

namespace zuv::test {
namespace {

// Builds a main menu with a chosen set of optional buttons and measures, frame by frame, when each
// button starts to grow from zero scale. Build fills the `buttons` map that GrowthTimes reads, so
// a test that builds again must first destroy the old objects and clear the map. The exit test
// uses the same builder but drives the Escape key and reads the log and the application's quit
// request.
class MenuControllerTest : public MenuFixture {
protected:
    /// A controller with the five required buttons and the optional ones named in `optional`.
    MainMenuController* Build(std::initializer_list<const char*> optional) {
        // The scope lasts until the return, so the button fields are set before the controller
        // wakes.
        SceneBuild build(w.world);
        auto* menu = GameObject::Create("MainMenu")->AddComponent<MainMenuController>();
        // Each call to `add` moves on by 110 first, so the buttons stand at -390, -280 and so on.
        float x = -500;
        auto add = [&](const char* name) {
            Button* b = MakeButton(name, {x += 110, 0});
            buttons[name] = b;
            return b;
        };
        menu->playButton = add("Play");
        menu->quickPlayButton = add("QuickPlay");
        menu->multiplayerButton = add("Multiplayer");
        menu->friendsButton = add("Friends");
        menu->settingsButton = add("Settings");
        for (const std::string name : optional) {
            if (name == "Wallet") menu->walletButton = add("Wallet");
            if (name == "Shop") menu->shopButton = add("Shop");
            if (name == "Leaderboard") menu->leaderboardButton = add("Leaderboard");
        }
        return menu;
    }
    /// Seconds after the menu's first frame at which each button first grows.
    std::map<std::string, double> GrowthTimes() {
        // The intro starts in this step, so times are counted from its end.
        w.Step();
        const double started = w.world.clock.time;
        std::map<std::string, double> grown;
        // One second leaves ample room after the longest expected delay of 0.5 s. A button that
        // never grows is missing from the result, which the size check then catches.
        while (w.world.clock.time - started < 1.0) {
            w.Step();
            for (auto& [name, b] : buttons)
                if (!grown.count(name) && b->transform().localScale.x > 0) grown[name] = w.world.clock.time - started;
        }
        return grown;
    }
    std::map<std::string, Button*> buttons;
};

TEST_F(MenuControllerTest, TheRunningDelayGrowsOnlyWithTheOptionalButtonsPlaced) {
    struct Case {
        std::initializer_list<const char*> optional;
        std::map<std::string, double> delays;
    };
    // The delay rises by 0.05 s for each button present, with Settings last. With only Shop added,
    // Friends has 0.3, Shop takes 0.35 and Settings moves to 0.4; without any optional button
    // Settings itself gets 0.35.
    const Case cases[] = {
        {{}, {{"Settings", 0.35}}},
        {{"Shop"}, {{"Shop", 0.35}, {"Settings", 0.4}}},
        {{"Wallet", "Leaderboard"}, {{"Wallet", 0.35}, {"Leaderboard", 0.4}, {"Settings", 0.45}}},
        {{"Wallet", "Shop", "Leaderboard"}, {{"Wallet", 0.35}, {"Shop", 0.4}, {"Leaderboard", 0.45}, {"Settings", 0.5}}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        // The world is shared by all cases, so the previous menu and its buttons go first, and the
        // step below lets their removal take effect before the next build.
        for (auto& [name, b] : buttons) Destroy(b->gameObject());
        buttons.clear();
        if (MainMenuController* old = w.world.FindObjectOfType<MainMenuController>()) Destroy(old->gameObject());
        w.Step();
        Build(cases[i].optional);
        const auto grown = GrowthTimes();
        std::map<std::string, double> expected = cases[i].delays;
        expected.insert({{"Play", 0.15}, {"QuickPlay", 0.2}, {"Multiplayer", 0.25}, {"Friends", 0.3}});
        ASSERT_EQ(grown.size(), expected.size());
        for (const auto& [name, delay] : expected) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(grown.count(name));
            // Growth shows in the first frame past the delay, so the time lies above it by at most
            // one step; the 1e-6 absorbs rounding in the summed clock.
            EXPECT_GT(grown.at(name), delay);
            EXPECT_LE(grown.at(name), delay + w.dt() + 1e-6);
        }
    }
}

TEST_F(MenuControllerTest, WithoutAToastTheExitHintGoesToTheLog) {
    // The quit request is static and outlives a test, so it is cleared before and after.
    Application::ClearQuitRequest();
    Build({});
    w.Step();
    w.PressKey(KeyCode::Escape);
    EXPECT_TRUE(w.log.ContainsExact("Press Back again to exit"));
    EXPECT_FALSE(Application::quitRequested()) << "the first press only warns, even within 2 s of the clock's start";
    w.PressKey(KeyCode::Escape);
    EXPECT_TRUE(Application::quitRequested());
    Application::ClearQuitRequest();
}

}  // namespace
}  // namespace zuv::test
