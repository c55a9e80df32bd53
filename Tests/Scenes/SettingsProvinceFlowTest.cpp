// The province change from the main menu's settings, through the real scenes: the province
// button opens the province screen in edit mode, saving there stores the choice and returns
// to the main menu, which reopens the settings panel and clears its one-shot flag.
#include "Scripts/UI/ProvinceSelector.h"
#include "Tests/Scenes/SettingsFixture.h"

namespace zuv::test {
namespace {

TEST_F(SettingsSceneTest, TheProvinceChangeReturnsToTheMainMenuWithTheSettingsReopened) {
    RegisterAllScenes();  // the real main menu and province screen, not the fixture's stand-ins
    ASSERT_TRUE(SceneRegistry::Has("MainMenu"));
    PlayerPrefs::SetInt("IsRegisteredUser", 1);
    PlayerPrefs::SetString("UserProvince", "Western");
    w.Load("MainMenu");
    w.RunFor(1.0);
    ASSERT_TRUE(w.Click("Canvas/SettingsButton"));
    w.RunFor(0.5);
    ASSERT_TRUE(w.Active(kSettings));

    ASSERT_TRUE(w.Click(Path("ProvinceButton")));
    EXPECT_TRUE(ProvinceSelector::isEditMode);
    ASSERT_TRUE(RunUntilScene("ProvinceSelect"));
    w.RunFor(1.0);  // the overlay fades out
    EXPECT_EQ(w.Get<LocalizedText>("Canvas/SaveButton/Label")->key, "btn_save");
    w.Click("Canvas/RightButton");
    w.Click("Canvas/RightButton");
    w.Click("Canvas/SaveButton");
    EXPECT_EQ(PlayerPrefs::GetString("UserProvince"), "Southern");

    ASSERT_TRUE(RunUntilScene("MainMenu"));
    EXPECT_FALSE(ProvinceSelector::isEditMode);
    EXPECT_TRUE(w.RunUntil([this] { return w.Active(kSettings); }, 2.0));
    EXPECT_EQ(PlayerPrefs::GetInt("ReopenSettings", -1), 0);
}

}  // namespace
}  // namespace zuv::test
