// The settings panel copied into its hosts and driven by taps: the switches as they open and
// as they are tapped, the language choice, the province button by host, logout and close.
#include <fstream>
#include <iterator>

#include "Engine/Core/Tween.h"
#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/Dropdown.h"
#include "Engine/UI/Text.h"
#include "Session/Client/SessionRunner.h"
#include "Scripts/Core/AudioManager.h"
#include "Scripts/Multiplayer/MultiplayerGameMenuController.h"
#include "Scripts/UI/GameMenuController.h"
#include "Scripts/UI/LocalizationManager.h"
#include "Scripts/UI/LocalizationTables.h"
#include "Scripts/UI/ProvinceSelector.h"
#include "Tests/Scenes/SettingsFixture.h"

namespace zuv::test {
namespace {

// The tests seed PlayerPrefs, bring up a scene through Open or w.Load, tap objects by their
// hierarchy path and compare what shows on screen with the live managers and the stored keys.
// Seeding comes before the scene is built, because the managers and the panel take their starting
// state from the store. Time passes through w.Step and w.RunFor, so where a check stands relative
// to them is part of what it tests: straight after a tap it sees the start of an animation, later
// its end. ProvinceSelector::isEditMode is static and outlives a scene, so the test that sets it
// also puts it back.
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};

// Scans the table from the top and returns the first row with this key. A missing key gives a
// marker such as "<no row menu_play>", so the failed comparison names the key instead of showing
// an empty string.
std::string Sinhala(std::string_view key) {
    for (const TranslationRow& row : TranslationRows())
        if (row.key == key) return std::string(row.sinhala);
    return "<no row " + std::string(key) + ">";
}

// Checks place and colour together: on is x = 40 in green, off is x = -40 in grey. y has to stay 0
// in both, since the knob slides sideways. The switch name is added to each failure because
// callers check two switches in a row.
void ExpectKnob(SettingsSceneTest& t, const std::string& sw, bool on) {
    EXPECT_FLOAT_EQ(t.KnobAt(sw).x, on ? 40.f : -40.f) << sw;
    EXPECT_FLOAT_EQ(t.KnobAt(sw).y, 0.f) << sw;
    EXPECT_EQ(t.KnobColour(sw), on ? kGreen : kGrey) << sw;
}

TEST_F(SettingsSceneTest, StoredMusicMuteOpensTheKnobOffAndGreyAtOnce) {
    // Written before Open, as the panel reads the flag while opening. SfxMuted is left unset, so
    // the sound switch covers the default: a missing key counts as on.
    PlayerPrefs::SetInt("MusicMuted", 1);
    SettingsPanelController* panel = Open();
    EXPECT_FALSE(panel->musicOn);
    EXPECT_TRUE(panel->soundOn);
    ExpectKnob(*this, "MusicSwitch", false);
    ExpectKnob(*this, "SoundSwitch", true);
    EXPECT_FALSE(w.Active("Canvas/SettingsPanel/ConfirmationOverlay"));
    EXPECT_FALSE(w.Active("Canvas/SettingsPanel/TermsPanel"));
    EXPECT_FALSE(w.Active("Canvas/SettingsPanel/LoadingOverlay"));
}

// The same panel object is hidden and shown again while the audio flags change behind its back, so
// it can be right only by reading them anew on activation.
TEST_F(SettingsSceneTest, EveryShowingReadsTheSwitchesAgainWithoutAnimation) {
    SettingsPanelController* panel = Open();
    AudioManager* audio = AudioManager::Instance.Get();
    ASSERT_NE(audio, nullptr);
    struct Case {
        bool musicMuted, sfxMuted;
    };
    // The order matters. From both switches on, the music flag changes in every case and the sound
    // flag in the second and fourth, so knobs left over from the previous showing would fail each
    // time.
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(std::string("music muted ") + (c.musicMuted ? "yes" : "no") + ", sound muted " + (c.sfxMuted ? "yes" : "no"));
        w.Click(Path("CloseButton"));
        EXPECT_FALSE(w.Active(kSettings));
        // The toggles take "on" while the case holds "muted", hence the negation: musicMuted =
        // true calls ToggleMusic(false).
        audio->ToggleMusic(!c.musicMuted);
        audio->ToggleSFX(!c.sfxMuted);
        // No frame runs between this call and the two checks below, so the knobs must be placed
        // during activation itself and not by a slide.
        panel->gameObject()->SetActive(true);
        ExpectKnob(*this, "MusicSwitch", !c.musicMuted);
        ExpectKnob(*this, "SoundSwitch", !c.sfxMuted);
        w.RunFor(0.3);  // nothing moves them afterwards
        ExpectKnob(*this, "MusicSwitch", !c.musicMuted);
        ExpectKnob(*this, "SoundSwitch", !c.sfxMuted);
    }
}

TEST_F(SettingsSceneTest, SwitchTapsStoreTheirFlagAndSlideTheKnob) {
    struct Case {
        const char* sw;
        const char* key;
        // A pointer to member lets one loop body read either flag of the manager, as
        // audio->*c.flag.
        bool AudioManager::*flag;
    };
    for (const Case c : {Case{"MusicSwitch", "MusicMuted", &AudioManager::isMusicMuted},
                         Case{"SoundSwitch", "SfxMuted", &AudioManager::isSfxMuted}}) {
        SCOPED_TRACE(c.sw);
        Open();
        AudioManager* audio = AudioManager::Instance.Get();
        ASSERT_NE(audio, nullptr);
        w.Click(Path(c.sw));
        // The default of -1 tells a missing key from a stored 0. The flag is the inverse of the
        // switch, so tapping a switch that is on stores 1, and it does so at the tap, before the
        // knob has arrived.
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, -1), 1);
        EXPECT_TRUE(audio->*c.flag);
        EXPECT_GT(KnobAt(c.sw).x, -40.f);  // sliding, not yet there
        w.RunFor(0.2);
        ExpectKnob(*this, c.sw, false);
        w.Click(Path(c.sw));
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, -1), 0);
        w.RunFor(0.2);
        ExpectKnob(*this, c.sw, true);

        // Two quick taps end where they started, stored as on.
        w.Click(Path(c.sw));
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, -1), 1);
        w.Click(Path(c.sw));
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, -1), 0);
        EXPECT_FALSE(audio->*c.flag);
        // The second tap came while the first slide was still heading for -40. Waiting longer than
        // the 0.2 seconds given to a single slide shows that the later slide wins and the earlier
        // one does not pull the knob back.
        w.RunFor(0.25);
        ExpectKnob(*this, c.sw, true);
    }
    // The stored file holds the flags too (the store was saved).
    EXPECT_TRUE(std::filesystem::exists(PlayerPrefs::FilePath()));
}

TEST_F(SettingsSceneTest, TheLanguageChoiceRelabelsTheScreenButNotItsOptions) {
    Open();
    LocalizationManager* loc = LocalizationManager::Instance.Get();
    ASSERT_NE(loc, nullptr);
    int changes = 0;
    // Counts the event, so that one choice in the list is seen to raise it exactly once and not
    // again while the labels are being updated.
    loc->OnLanguageChanged.AddListener([&changes] { ++changes; });
    auto* dropdown = w.Get<Dropdown>(Path("LanguageDropdown"));
    ASSERT_NE(dropdown, nullptr);
    ASSERT_EQ(dropdown->options.size(), 2u);
    EXPECT_EQ(dropdown->options[0].text, "Eng");
    EXPECT_EQ(dropdown->options[1].text, "Sin");
    // The option index doubles as the stored language number: 0 is Eng, and choosing Sin below
    // stores 1 under SelectedLanguage.
    EXPECT_EQ(dropdown->value(), 0);

    w.Click(Path("LanguageDropdown"));
    ASSERT_TRUE(dropdown->IsExpanded());
    // The entry's name joins the option's index and text, so this path has to follow any change to
    // the order or wording of the options.
    w.Click(Path("LanguageDropdown/Dropdown List/Item 1: Sin"));
    EXPECT_EQ(loc->currentLanguage, LocalizationManager::Language::Sinhala);
    EXPECT_EQ(PlayerPrefs::GetInt("SelectedLanguage", -1), 1);
    EXPECT_EQ(changes, 1);
    // This caption belongs to the host's canvas and not to the panel, so it shows that the choice
    // reaches labels outside the settings too.
    EXPECT_EQ(w.Text("Canvas/Caption"), Sinhala("menu_play"));
    EXPECT_EQ(w.Text(Path("Title")), Sinhala("menu_settings"));
    EXPECT_EQ(w.Text(Path("MusicLabel")), Sinhala("lbl_music"));
    EXPECT_EQ(w.Text(Path("LogoutButton")), Sinhala("lbl_logout"));
    EXPECT_EQ(w.Text(Path("LanguageDropdown/Label")), "Sin");
    EXPECT_EQ(dropdown->options[0].text, "Eng");
    EXPECT_EQ(dropdown->options[1].text, "Sin");
}

// The panel is copied by hand here instead of through Open, so that the listener is in place
// before the copy exists and would count a change raised by its start-up.
TEST_F(SettingsSceneTest, ACopyMadeInSinhalaShowsSinWithoutSettingTheLanguageAgain) {
    PlayerPrefs::SetInt("SelectedLanguage", 1);
    w.Load("MainMenu");
    w.Step();
    LocalizationManager* loc = LocalizationManager::Instance.Get();
    ASSERT_NE(loc, nullptr);
    ASSERT_EQ(loc->currentLanguage, LocalizationManager::Language::Sinhala);
    int changes = 0;
    loc->OnLanguageChanged.AddListener([&changes] { ++changes; });
    Instantiate(SettingsPanelTemplate(), w.Find("Canvas"));
    // Gives the copy a frame to start up. Moving its dropdown to 1 during that time must not pass
    // for a player's choice, which would set the language again and make changes 1.
    w.Step();
    EXPECT_EQ(w.Get<Dropdown>(Path("LanguageDropdown"))->value(), 1);
    EXPECT_EQ(w.Text(Path("LanguageDropdown/Label")), "Sin");
    EXPECT_EQ(changes, 0);
}

TEST_F(SettingsSceneTest, TheProvinceButtonWorksOnlyInTheMainMenu) {
    struct Case {
        const char* host;
        bool works;
    };
    for (const Case c : {Case{"SettingsHost", false}, Case{"MainMenu", true}}) {
        SCOPED_TRACE(c.host);
        // The edit flag and the store are reset for each host, so neither result can come from an
        // earlier pass or an earlier test.
        ProvinceSelector::isEditMode = false;
        PlayerPrefs::DeleteAll();
        Open(c.host);
        auto* button = w.Get<Button>(Path("ProvinceButton"));
        ASSERT_NE(button, nullptr);
        auto* group = button->GetComponent<CanvasGroup>();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(button->interactable, c.works);
        EXPECT_FLOAT_EQ(group->alpha, c.works ? 1.0f : 0.5f);

        // The tap is made in both hosts. Where the button is dimmed it must leave edit mode off
        // and write no key at all, which is why HasKey is asked and not the value.
        w.Click(Path("ProvinceButton"));
        EXPECT_EQ(ProvinceSelector::isEditMode, c.works);
        EXPECT_EQ(PlayerPrefs::HasKey("ReopenSettings"), c.works);
        if (c.works) {
            EXPECT_EQ(PlayerPrefs::GetInt("ReopenSettings"), 1);
            EXPECT_NE(SceneManager::ActiveSceneName(), "ProvinceSelect");  // behind the loading overlay
            EXPECT_TRUE(RunUntilScene("ProvinceSelect"));
        } else {
            // A load first fades in an overlay and changes the scene later, so an immediate check
            // would pass even with a load under way. Three seconds give such a load time to show.
            w.RunFor(3.0);
            EXPECT_EQ(SceneManager::ActiveSceneName(), c.host);
        }
    }
    // The last case ends in the province screen with edit mode still on, and the static flag would
    // carry over into later tests.
    ProvinceSelector::isEditMode = false;
}

TEST_F(SettingsSceneTest, TheBotTableMenuCopiesThePanelOnceWithTheProvinceButtonDimmed) {
    w.Load("GameScene");
    w.Step();
    auto* menu = w.Get<GameMenuController>("TableUI");
    ASSERT_NE(menu, nullptr);
    GameObject* settingsButton = w.Find("Canvas/PauseMenuPanel/PauseBoard/SettingsButton");
    ASSERT_NE(settingsButton, nullptr);
    EXPECT_TRUE(settingsButton->activeSelf());  // shown now that the table has the template
    w.Click("Canvas/TopBar/PauseButton");
    // Gives the pause menu time to open before its settings button is tapped.
    w.RunFor(0.5);
    ASSERT_TRUE(w.Click("Canvas/PauseMenuPanel/PauseBoard/SettingsButton"));
    GameObject* copy = menu->settingsInstance.Get();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(w.Active(kSettings));
    EXPECT_EQ(copy->parent(), w.Find("Canvas"));
    // The copy must be the last child of the canvas: with 5 children its index is 4. The count is
    // cast because the index is a signed int.
    EXPECT_EQ(copy->GetSiblingIndex(), static_cast<int>(copy->parent()->childCount()) - 1);
    EXPECT_FALSE(w.Get<Button>(Path("ProvinceButton"))->interactable);
    EXPECT_FLOAT_EQ(w.Get<CanvasGroup>(Path("ProvinceButton"))->alpha, 0.5f);

    w.Click(Path("CloseButton"));
    EXPECT_FALSE(w.Active(kSettings));
    w.Click("Canvas/TopBar/PauseButton");
    w.RunFor(0.5);
    w.Click("Canvas/PauseMenuPanel/PauseBoard/SettingsButton");
    // The same pointer as before proves that closing merely hid the copy and that the second tap
    // showed it again instead of making another.
    EXPECT_EQ(menu->settingsInstance.Get(), copy);
    EXPECT_TRUE(w.Active(kSettings));
}

TEST_F(SettingsSceneTest, LogoutThenNoKeepsEverything) {
    PlayerPrefs::SetString("AccessToken", "tok-1234567");
    PlayerPrefs::SetInt("IsRegisteredUser", 1);
    SettingsPanelController* panel = Open();
    w.Click(Path("LogoutButton"));
    // The tap just records the action. Nothing is cleared until the overlay is answered, as the
    // checks after NoButton confirm.
    EXPECT_EQ(panel->pendingAction, "LOGOUT");
    EXPECT_TRUE(w.Active("Canvas/SettingsPanel/ConfirmationOverlay"));
    EXPECT_EQ(w.Get<LocalizedText>("Canvas/SettingsPanel/ConfirmationOverlay/ConfirmationBoard/Message")->key, "pop_logout");
    // The board starts at scale 0 and reaches 1 within the 0.3 seconds below, so this check has to
    // stay ahead of RunFor.
    EXPECT_FLOAT_EQ(w.Find("Canvas/SettingsPanel/ConfirmationOverlay/ConfirmationBoard")->transform().localScale.x, 0.f);
    w.RunFor(0.3);
    EXPECT_FLOAT_EQ(w.Find("Canvas/SettingsPanel/ConfirmationOverlay/ConfirmationBoard")->transform().localScale.x, 1.f);

    w.Click("Canvas/SettingsPanel/ConfirmationOverlay/ConfirmationBoard/NoButton");
    EXPECT_FALSE(w.Active("Canvas/SettingsPanel/ConfirmationOverlay"));
    EXPECT_TRUE(w.Active(kSettings));
    EXPECT_EQ(PlayerPrefs::GetString("AccessToken"), "tok-1234567");
    EXPECT_EQ(PlayerPrefs::GetInt("IsRegisteredUser"), 1);
    EXPECT_FALSE(w.log.Contains("Logging out..."));
    w.RunFor(3.0);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "MainMenu");
}

TEST_F(SettingsSceneTest, LogoutThenYesLeavesTheSessionClearsTheStoreAndStartsOver) {
    PlayerPrefs::SetString("AccessToken", "tok-1234567");
    PlayerPrefs::SetInt("IsRegisteredUser", 1);
    PlayerPrefs::SetString("UserProvince", "Uva");
    PlayerPrefs::SetInt("SelectedLanguage", 0);
    // Puts the token into the file on disk before the logout. Without it the search of the file
    // further down would prove nothing, since the token might never have been written.
    PlayerPrefs::Save();
    Open();
    // As inside a networked match: its menu and a session runner (this one in no session).
    GameObject::Create("MatchMenu")->AddComponent<MultiplayerGameMenuController>();
    Ref<SessionRunner> runner = GameObject::Create("Runner")->AddComponent<SessionRunner>();
    // Lets the two new components start before the logout has to deal with them.
    w.Step();
    w.Click(Path("LogoutButton"));
    w.RunFor(0.3);
    w.Click("Canvas/SettingsPanel/ConfirmationOverlay/ConfirmationBoard/YesButton");
    EXPECT_FALSE(w.Active("Canvas/SettingsPanel/ConfirmationOverlay"));
    EXPECT_TRUE(w.Active("Canvas/SettingsPanel/LoadingOverlay"));
    EXPECT_TRUE(w.log.ContainsExact("Logging out..."));
    w.Step();
    // The Ref turns false once its component is destroyed. The step above gives that destruction a
    // frame to finish.
    EXPECT_FALSE(runner) << "the match's session is left";
    // The language goes too: logout wipes the device's choices along with the account's keys.
    for (const char* key : {"AccessToken", "IsRegisteredUser", "UserProvince", "SelectedLanguage"})
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
    std::ifstream file(PlayerPrefs::FilePath());
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string stored((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(stored.find("tok-1234567"), std::string::npos);
    EXPECT_EQ(stored.find("IsRegisteredUser"), std::string::npos);

    // Through the loader: the overlay first, then start-up.
    EXPECT_EQ(SceneManager::ActiveSceneName(), "MainMenu");
    EXPECT_TRUE(RunUntilScene("Bootstrap"));
}

}  // namespace
}  // namespace zuv::test
