// The table's pause menu through taps and the back key: the back-key cycle, the settings copy,
// Restart and Quit behind the confirmation, and the sound switch.
#include "Engine/Core/Input.h"
#include "Engine/Gfx/Sprite.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/RectTransform.h"
#include "Scripts/Core/AudioManager.h"
#include "Tests/Scenes/TableSceneFixture.h"

namespace zuv::test {
namespace {

constexpr const char* kPause = "Canvas/PauseMenuPanel";
// The panel is what gets switched on and off, while the board inside it is what scales up as it
// opens.
constexpr const char* kPauseBoard = "Canvas/PauseMenuPanel/PauseBoard";
constexpr const char* kConfirm = "Canvas/ConfirmationPanel";
constexpr const char* kConfirmBoard = "Canvas/ConfirmationPanel/ConfirmationBoard";

using Action = GameMenuController::ConfirmAction;

class TableMenuTest : public TableSceneTest {
protected:
    // The step after the key press lets the menu react, so tests can check the result straight
    // after this call.
    void Back() {
        w.PressKey(KeyCode::Escape);
        w.Step();
    }
    /// A settings panel to copy: a named box under the canvas.
    static Template SettingsTemplate() {
        return {"SettingsPanel", [](GameObject& g) { RectTransform::Of(&g)->sizeDelta = {600, 600}; }};
    }
};

TEST_F(TableMenuTest, TheBackKeyOpensAndClosesThePauseMenu) {
    Open();
    EXPECT_FALSE(w.Active(kPause));
    EXPECT_FALSE(w.Active(kConfirm));
    Back();
    EXPECT_TRUE(w.Active(kPause));
    // Checked one step after opening, while the board is still small; 0.4 s later it must have
    // settled at exactly full size.
    EXPECT_LT(Scale(kPauseBoard), 0.5f);  // popping in from nothing
    w.RunFor(0.4);
    EXPECT_FLOAT_EQ(Scale(kPauseBoard), 1.0f);
    Back();
    EXPECT_FALSE(w.Active(kPause));
}

TEST_F(TableMenuTest, TheBackKeyClosesTheConfirmationAndForgetsItsAction) {
    Open();
    w.Click("Canvas/TopBar/QuitButton");
    EXPECT_TRUE(w.Active(kConfirm));
    // Opening the confirmation only records what is to be done; nothing is carried out until Yes
    // is tapped. The message is compared by its text key, so the check does not depend on the
    // language.
    EXPECT_EQ(menu()->pendingAction, Action::Quit);
    EXPECT_EQ(Key(std::string(kConfirmBoard) + "/Message"), "pop_quit");
    Back();
    EXPECT_FALSE(w.Active(kConfirm));
    // One press does one thing: the press that closes the confirmation must not also open the
    // pause menu.
    EXPECT_FALSE(w.Active(kPause));
    EXPECT_EQ(menu()->pendingAction, Action::None);
}

TEST_F(TableMenuTest, FromTheSettingsCopyTheBackKeyReturnsToThePauseMenu) {
    Open();
    // Has to be set before the first OnSettingsClicked, because that call makes the copy from the
    // template.
    menu()->settingsPanelTemplate = SettingsTemplate();
    Back();
    menu()->OnSettingsClicked();
    ASSERT_TRUE(menu()->settingsInstance);
    GameObject* settings = menu()->settingsInstance.Get();
    EXPECT_EQ(settings->parent(), w.Find("Canvas"));
    // The last child of the canvas is drawn over its siblings, so the copy must have the highest
    // index: with eight children, 7.
    EXPECT_EQ(settings->GetSiblingIndex(), static_cast<int>(w.Find("Canvas")->childCount()) - 1);
    EXPECT_TRUE(settings->activeSelf());
    EXPECT_FALSE(w.Active(kPause));

    // The back key undoes one level at a time: settings to pause menu, then pause menu to table.
    Back();
    EXPECT_FALSE(settings->activeSelf());
    EXPECT_TRUE(w.Active(kPause));
    Back();
    EXPECT_FALSE(w.Active(kPause));

    // The copy is made once and shown again.
    Back();
    menu()->OnSettingsClicked();
    EXPECT_EQ(menu()->settingsInstance.Get(), settings);
    EXPECT_TRUE(settings->activeSelf());
}

// Sets no template of its own, so the tap has to work with the one the table scene supplies.
TEST_F(TableMenuTest, ThePauseMenusSettingsButtonOpensTheTablesSettingsPanel) {
    Open();
    Back();
    // Lets the board finish popping in, so that the button is at its full size and final place
    // when it is tapped.
    w.RunFor(0.5);
    w.Click(std::string(kPauseBoard) + "/SettingsButton");
    ASSERT_TRUE(menu()->settingsInstance);
    EXPECT_TRUE(menu()->settingsInstance->activeSelf());
    EXPECT_EQ(menu()->settingsInstance->parent(), w.Find("Canvas"));
    EXPECT_FALSE(w.Active(kPause));
}

TEST_F(TableMenuTest, NoAndResumeCloseEverything) {
    Open();
    w.Click("Canvas/TopBar/PauseButton");
    w.RunFor(0.5);
    w.Click(std::string(kPauseBoard) + "/RestartButton");
    EXPECT_EQ(menu()->pendingAction, Action::Restart);
    EXPECT_EQ(Key(std::string(kConfirmBoard) + "/Message"), "pop_restart");
    // The confirmation replaces the pause menu rather than lying over it, so No leads straight
    // back to the table.
    EXPECT_FALSE(w.Active(kPause));
    w.RunFor(0.5);
    w.Click(std::string(kConfirmBoard) + "/NoButton");
    EXPECT_FALSE(w.Active(kConfirm));
    EXPECT_EQ(menu()->pendingAction, Action::None);

    w.Click("Canvas/TopBar/PauseButton");
    w.RunFor(0.5);
    w.Click(std::string(kPauseBoard) + "/ResumeButton");
    EXPECT_FALSE(w.Active(kPause));
}

TEST_F(TableMenuTest, RestartDealsAgainWithSeatZeroChoosingAndTheSameTokens) {
    // Stored before the table opens, because the game manager takes its selector from this key;
    // the check after Open confirms that 2 was read, so the later 0 is a real change.
    PlayerPrefs::SetInt("TrumpSelectorIndex", 2);
    tally->team1Tokens = 6;
    tally->team2Tokens = 4;
    Open();
    EXPECT_EQ(GameManager::Instance->trumpSelectorIndex, 2);
    // The scene is named "GameScene" before and after a restart, so its name cannot show that the
    // reload is done. A game manager other than this one can.
    Ref<GameManager> before = GameManager::Instance;
    w.Click("Canvas/TopBar/PauseButton");
    w.RunFor(0.5);
    w.Click(std::string(kPauseBoard) + "/RestartButton");
    w.RunFor(0.5);
    w.Click(std::string(kConfirmBoard) + "/YesButton");
    // The key is reset as soon as Yes is tapped, ahead of the reload, so the new table already
    // finds seat 0.
    EXPECT_EQ(PlayerPrefs::GetInt("TrumpSelectorIndex", -1), 0);
    ASSERT_TRUE(w.RunUntil([&] { return GameManager::Instance && GameManager::Instance.Get() != before.Get(); }, 10));
    w.Step();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "GameScene");
    EXPECT_EQ(GameManager::Instance->trumpSelectorIndex, 0);
    EXPECT_EQ(tally->team1Tokens, 6);
    EXPECT_EQ(tally->team2Tokens, 4);
}

TEST_F(TableMenuTest, QuitGoesToTheMainMenuKeepingTokensAndBotNames) {
    PlayerPrefs::SetInt("TrumpSelectorIndex", 3);
    tally->team1Tokens = 5;
    Open();
    // Read while the table is still loaded; the label is gone once the main menu takes over.
    const std::string bot = w.Text("Canvas/Names/Name1");
    w.Click("Canvas/TopBar/QuitButton");
    w.RunFor(0.5);
    w.Click(std::string(kConfirmBoard) + "/YesButton");
    EXPECT_EQ(PlayerPrefs::GetInt("TrumpSelectorIndex", -1), 0);
    ASSERT_TRUE(RunUntilScene("MainMenu"));
    EXPECT_EQ(tally->team1Tokens, 5);
    // Never changed here, so it still holds the ten tokens given by the fixture's SetUp.
    EXPECT_EQ(tally->team2Tokens, 10);
    EXPECT_EQ(PlayerPrefs::GetString("CurrentMatch_BotName_1"), bot);
}

TEST_F(TableMenuTest, TheSoundSwitchMutesAndItsIconFollowsTheMusicFlag) {
    // Opening the table is not relied on to provide an audio manager, so one is created when none
    // exists yet.
    if (!AudioManager::Instance) {
        SceneBuild build;
        GameObject::Create("AudioManager")->AddComponent<AudioManager>();
    }
    AudioManager* audio = AudioManager::Instance.Get();
    ASSERT_NE(audio, nullptr);
    // Starts from the audible state whatever was stored before. This comes before Open so that the
    // icon's first look is checked against a known flag.
    if (audio->isMusicMuted) audio->ToggleMute();
    Open();
    auto* icon = w.Get<Image>("Canvas/TopBar/SoundButton/Icon");
    EXPECT_EQ(icon->sprite->name, "icon_sound_on");
    w.Click("Canvas/TopBar/SoundButton");
    EXPECT_TRUE(audio->isMusicMuted);
    EXPECT_EQ(icon->sprite->name, "icon_sound_off");
    EXPECT_EQ(PlayerPrefs::GetInt("MusicMuted"), 1);
    w.Click("Canvas/TopBar/SoundButton");
    EXPECT_FALSE(audio->isMusicMuted);
    EXPECT_EQ(icon->sprite->name, "icon_sound_on");
}

}  // namespace
}  // namespace zuv::test
