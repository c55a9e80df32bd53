// The shop button of other scenes: elsewhere it leaves the one-shot flag and loads the main
// menu behind the loading overlay, where the shop panel opens; in the main menu it opens the
// shop there without a load.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Engine/Core/World.h"
#include "Scripts/Core/SceneLoader.h"
#include "Scripts/UI/MainMenuController.h"
#include "Scripts/UI/ShopRedirectButton.h"
#include "Tests/Scenes/ShopFixture.h"

namespace zuv::test {
namespace {

// Follows a tap on the shop button from a scene without a shop to the main menu's panel. Outside
// the main menu the tap stores PREF_OPEN_SHOP and starts a load; the menu clears the flag on
// arrival and shows the panel a little later. Inside it, the tap goes to the running controller.
// ShopOpen is polled with RunUntil because the panel does not appear in the frame of the tap or
// load.
constexpr const char* kElsewhere = "ShopRedirectTestScene";

class ShopRedirectTest : public ShopTest {
protected:
    void SetUp() override {
        // Runs first, as it points the configuration at the test address, switches to the fake
        // transport and registers the real scenes.
        ShopTest::SetUp();
        // This scene has no shop panel of its own, so a panel found open later must be the main
        // menu's.
        SceneRegistry::Register(kElsewhere, [] {
            BuildTableServices();
            GameObject* canvas = GameObject::Create("Canvas");
            RectTransform::Of(canvas);
            canvas->AddComponent<Canvas>();
            canvas->AddComponent<CanvasScaler>();
            BuildShopRedirectButton(canvas, {{1, 1}, {-200, -100}, {300, 110}});
        });
    }

    MainMenuController* Menu() { return w.world.FindObjectOfType<MainMenuController>(); }
    // Looks the menu up anew on each call and gives false while there is no menu or panel, so it
    // can be polled across a load.
    bool ShopOpen() {
        MainMenuController* menu = Menu();
        return menu && menu->shopPanel && menu->shopPanel->activeInHierarchy();
    }
    // Reads the file on disk and not the values in memory, to show that the flag was saved. A
    // missing file gives an empty string.
    static std::string StoredFile() {
        std::ifstream in(PlayerPrefs::FilePath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(ShopRedirectTest, ElsewhereItLoadsTheMainMenuBehindTheOverlayAndTheShopOpensThere) {
    ASSERT_TRUE(SceneRegistry::Has("MainMenu"));
    w.Load(kElsewhere);
    w.Step();
    ASSERT_TRUE(w.Click("Canvas/ShopRedirectButton"));
    EXPECT_EQ(PlayerPrefs::GetInt(ShopRedirectButton::PREF_OPEN_SHOP), 1);
    EXPECT_NE(StoredFile().find(ShopRedirectButton::PREF_OPEN_SHOP), std::string::npos);

    // The loader fades its overlay in first, so the scene stays for a while.
    w.RunFor(0.4);
    EXPECT_EQ(SceneManager::ActiveSceneName(), kElsewhere);
    ASSERT_TRUE(w.RunUntil([] { return SceneManager::ActiveSceneName() == "MainMenu"; }, 5.0));
    ASSERT_NE(Menu(), nullptr);
    w.Step();
    // The flag is used up before the panel shows, so it cannot open the shop again on a later
    // visit.
    EXPECT_EQ(PlayerPrefs::GetInt(ShopRedirectButton::PREF_OPEN_SHOP), 0);
    EXPECT_FALSE(ShopOpen());
    EXPECT_TRUE(w.RunUntil([this] { return ShopOpen(); }, 1.0));
}

TEST_F(ShopRedirectTest, InTheMainMenuItOpensTheShopWithoutALoad) {
    ASSERT_TRUE(SceneRegistry::Has("MainMenu"));
    w.Load("MainMenu");
    w.RunFor(1.0);
    MainMenuController* menu = Menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->mainCanvas);
    ASSERT_FALSE(ShopOpen());
    BuildShopRedirectButton(menu->mainCanvas->gameObject(), {{0, 0}, {200, 100}, {300, 110}});
    w.Step();
    // Built from the canvas's actual name, which the real main menu chooses.
    const std::string path = menu->mainCanvas->gameObject()->name + "/ShopRedirectButton";
    ASSERT_TRUE(w.Click(path));
    EXPECT_TRUE(w.RunUntil([this] { return ShopOpen(); }, 1.0));
    w.RunFor(3.0);
    // A reload would end in a scene of the same name, so the name alone proves little; the
    // unchanged controller pointer shows that the menu was never rebuilt.
    EXPECT_EQ(Menu(), menu);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "MainMenu");
    EXPECT_EQ(PlayerPrefs::GetInt(ShopRedirectButton::PREF_OPEN_SHOP), 0);
}

TEST_F(ShopRedirectTest, AMainMenuWithoutItsControllerOpensNothing) {
    w.Load(kElsewhere);
    w.Step();
    // Names the current scene as the main menu, so the button takes the path without a load and
    // finds no controller there.
    w.Get<ShopRedirectButton>("Canvas/ShopRedirectButton")->mainMenuSceneName = kElsewhere;
    ASSERT_TRUE(w.Click("Canvas/ShopRedirectButton"));
    EXPECT_TRUE(w.log.ContainsExact("Could not find MainMenuController to open shop!"));
    // No flag may stay behind, or the shop would open unasked at the next visit to the main menu.
    EXPECT_FALSE(PlayerPrefs::HasKey(ShopRedirectButton::PREF_OPEN_SHOP));
    w.RunFor(3.0);
    EXPECT_EQ(SceneManager::ActiveSceneName(), kElsewhere);
}

}  // namespace
}  // namespace zuv::test
