// The match display and its menu and popups: the round result keys from the local side's view,
// and the online table loaded without a session (a peer without a seat, so team 2's view and
// seat numbers for places): counts and tokens, the highlight, the trump icons, the round popup
// that closes itself in real time, the last-trick popup, the result panel and the pause menu.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/Input.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Core/Time.h"
#include "Engine/Gfx/Sprite.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Scenes/Prefabs/TableServices.h"
#include "Scenes/SceneCatalog.h"
#include "Scripts/Multiplayer/MultiplayerGameManager.h"
#include "Scripts/Multiplayer/MultiplayerGameMenuController.h"
#include "Scripts/Multiplayer/MultiplayerGameResultPanel.h"
#include "Scripts/Multiplayer/MultiplayerUIManager.h"
#include "Scripts/UI/LocalizedText.h"
#include "Tests/Support/TestWorld.h"

namespace zuv::test {
namespace {

// Drives the match display directly and reads the result back from the scene by object path:
// texts, localization keys, sprites, scales and active flags. The choice of round result keys is
// checked first as a plain function of its arguments, without a scene. The other tests share a
// fixture that loads the online table with no seat taken, so the local side counts as team 2 and
// its values appear in the places named Team1. Panels pop in over time, so the tests let time run
// before they compare a finished scale.
TEST(MatchDisplay, RoundKeysFollowTheLocalTeamAndWhoChoseTrump) {
    struct Case {
        const char* name;
        bool t1Won, draw, kapothi;
        int localSeat, selector;
        const char* title;
        const char* message;
    };
    // The side comes from the seat, 0 and 2 being team 1. The digit tells who chose trump: 1 for
    // the opponents, 2 for the own team. Seat 2 with team 1 beaten and seat 1 choosing gives
    // "roundlost1". With seat -1, team 1 winning and seat 3 choosing, the local side is team 2,
    // which lost after its own choice: "roundlost2". Draw and Kapothi keys carry no digit, and a
    // draw is decided before Kapothi.
    const Case cases[] = {
        {"a draw wins over the Kapothi flag", false, true, true, 0, 1, "round_Draw", "roundDraw_msg"},
        {"Kapothi lost, own team chose", true, false, true, 1, 3, "KapothiLost", "KapothiLostMsg"},
        {"Kapothi won, opponents chose", true, false, true, 2, 1, "KapothiWon", "KapothiWonMsg"},
        {"seat 2 lost, seat 1 chose", false, false, false, 2, 1, "roundlost", "roundlost1"},
        {"seat 0 lost, seat 2 chose", false, false, false, 0, 2, "roundlost", "roundlost2"},
        {"seat 1 won, seat 0 chose", false, false, false, 1, 0, "roundwon", "roundwon2"},
        {"seat 3 won, seat 1 chose", false, false, false, 3, 1, "roundwon", "roundwon1"},
        {"no seat counts as team 2", true, false, false, -1, 3, "roundlost", "roundlost2"},
    };
    for (const Case& c : cases) {
        const auto keys = MultiplayerUIManager::RoundResultKeys(c.t1Won, c.draw, c.kapothi, c.localSeat, c.selector);
        // Wrapped in std::string so that the characters are compared and not the addresses of two
        // literals.
        EXPECT_EQ(std::string(keys.title), c.title) << c.name;
        EXPECT_EQ(std::string(keys.message), c.message) << c.name;
    }
}

constexpr const char* kPause = "Canvas/PauseMenuPanel";
constexpr const char* kPauseBoard = "Canvas/PauseMenuPanel/PauseBoard";
constexpr const char* kConfirm = "Canvas/ConfirmationPanel";
constexpr const char* kConfirmBoard = "Canvas/ConfirmationPanel/ConfirmationBoard";
constexpr const char* kLast = "Canvas/LastRoundPopup";
constexpr const char* kRound = "Canvas/RoundResultPopup";
constexpr const char* kResult = "Canvas/GameResultPanel";

/// The online table without a session: its objects are built and their behaviours run, no seat is taken.
class MatchSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllScenes();
        ASSERT_NE(EnsureTableServiceStandIns(10), nullptr);
        w.Load("MultiplayerGameScene");
        // The first step lets the scene's behaviours start, after which the display's Instance can
        // be relied on.
        w.Step();
        ASSERT_NE(ui(), nullptr);
        // The swapped team places and the use of seat numbers as places below all rest on this -1.
        ASSERT_EQ(MultiplayerGameManager::Instance->GetLocalPlayerSeatIndex(), -1);
    }
    // The time scale is global and one test sets it to 0. Resetting it here also covers a test
    // that stops at a failed ASSERT, so the next one does not begin with frozen time.
    void TearDown() override { Time::SetTimeScale(1); }

    MultiplayerUIManager* ui() { return MultiplayerUIManager::Instance.Get(); }
    MultiplayerGameMenuController* menu() { return w.Get<MultiplayerGameMenuController>("MatchUI"); }
    // Counts the children's own flags, so icons are counted even if a parent is hidden. The row
    // must exist, as the result of Find is used unchecked.
    int ActiveIcons(const char* row) {
        const GameObject* parent = w.Find(row);
        int n = 0;
        for (size_t i = 0; i < parent->childCount(); ++i) n += parent->GetChild(i)->activeSelf() ? 1 : 0;
        return n;
    }
    std::string SpriteOf(std::string_view path) {
        const Image* image = w.Get<Image>(path);
        return image && image->sprite ? image->sprite->name : "<none>";
    }
    // Reads the key and not the shown text, so the expectations do not depend on the language or
    // on the table's wording.
    std::string Key(std::string_view path) {
        const LocalizedText* label = w.Get<LocalizedText>(path);
        return label ? label->key : "<no label>";
    }
    float Scale(std::string_view path) { return w.Find(path)->transform().localScale.x; }
    // The key press is handled in the frame that follows it, hence the step.
    void Back() {
        w.PressKey(KeyCode::Escape);
        w.Step();
    }

    TestWorld w;
};

TEST_F(MatchSceneTest, ANoSeatPeerShowsTeamTwoFirstAndReusesItsTokenIcons) {
    // Team 1 has 3 and team 2 has 5. The local side goes first, so the place named Team1Score
    // shows 5.
    ui()->UpdateScores(3, 5);
    EXPECT_EQ(w.Text("Canvas/TopBar/Team1Score"), "5");
    EXPECT_EQ(w.Text("Canvas/TopBar/Team2Score"), "3");

    ui()->UpdateTokens(10, 7);
    w.Step();
    EXPECT_EQ(ActiveIcons("Canvas/TopBar/Team1Tokens"), 7);
    EXPECT_EQ(ActiveIcons("Canvas/TopBar/Team2Tokens"), 10);
    EXPECT_EQ(w.Text("Canvas/TopBar/Team1TokenCount"), "7");
    EXPECT_EQ(w.Text("Canvas/TopBar/Team2TokenCount"), "10");

    // Fewer tokens hide the surplus; more show the same icons again.
    ui()->UpdateTokens(4, 10);
    w.Step();
    EXPECT_EQ(ActiveIcons("Canvas/TopBar/Team1Tokens"), 10);
    EXPECT_EQ(ActiveIcons("Canvas/TopBar/Team2Tokens"), 4);
    // Still ten children with four shown: the six surplus icons were hidden, not destroyed, and
    // the next update can use them again.
    EXPECT_EQ(w.Find("Canvas/TopBar/Team2Tokens")->childCount(), 10u);
    ui()->UpdateTokens(7, 10);
    w.Step();
    EXPECT_EQ(ActiveIcons("Canvas/TopBar/Team2Tokens"), 7);
    EXPECT_EQ(w.Find("Canvas/TopBar/Team2Tokens")->childCount(), 10u);

    // A forged count makes no more icons than a match starts with; the text shows it as it is.
    ui()->UpdateTokens(5000, -3);
    w.Step();
    // The -3 belongs to team 2 and so lands in the first row, where it shows no icons. Team 1's
    // 5000 lands in the second row, which stops at ten icons while its text keeps the full number.
    EXPECT_EQ(w.Find("Canvas/TopBar/Team1Tokens")->childCount(), 10u);
    EXPECT_EQ(ActiveIcons("Canvas/TopBar/Team1Tokens"), 0);
    EXPECT_EQ(ActiveIcons("Canvas/TopBar/Team2Tokens"), 10);
    EXPECT_EQ(w.Text("Canvas/TopBar/Team2TokenCount"), "5000");
}

TEST_F(MatchSceneTest, TheHighlightAndTheTrumpIconsGoBySeatNumberWithoutASeat) {
    ui()->HighlightCurrentPlayer(1);
    // Gives the scaling of the name time to finish before its size is compared.
    w.RunFor(0.35);
    for (int label = 0; label < 4; ++label) {
        const Text* name = ui()->playerNames[static_cast<size_t>(label)].Get();
        // Without a seat no rotation applies, so seat 1 lights up label 1 and the other three keep
        // the idle colour and size.
        const bool turn = label == 1;
        EXPECT_EQ(name->color, turn ? ui()->activeTurnColor : ui()->inactiveTurnColor) << label;
        EXPECT_NEAR(name->transform().localScale.x, turn ? 1.2f : 1.0f, 1e-4) << label;
    }

    ui()->UpdateTrumpUI(2);
    EXPECT_EQ(SpriteOf("Canvas/TopBar/TopTrumpIcon"), "suit_Spades");
    EXPECT_EQ(SpriteOf("Canvas/BottomBar/BottomTrumpIcon"), "suit_Spades");
    // Suits run from 0 to 3. A number outside that range leaves the last icon in place.
    for (int bad : {-1, 4, 99}) {
        ui()->UpdateTrumpUI(bad);
        EXPECT_EQ(SpriteOf("Canvas/TopBar/TopTrumpIcon"), "suit_Spades") << bad;
    }
}

TEST_F(MatchSceneTest, TheRoundResultHidesItsOkayAndClosesAfterThreeAndAHalfRealSeconds) {
    // With scaled time stopped, the popup can only close if it counts real time.
    Time::SetTimeScale(0);
    ui()->ShowRoundResult(3, 5, 1, true, false, false);
    EXPECT_TRUE(w.Active(kRound));
    EXPECT_FALSE(w.Active(std::string(kRound) + "/Board/OkayButton"));
    EXPECT_EQ(Key(std::string(kRound) + "/Board/Title"), "roundlost");
    EXPECT_EQ(Key(std::string(kRound) + "/Board/Message"), "roundlost1");  // seat 0 chose: the opponents
    // The two waits bracket the limit: still open after 3.4 seconds, closed after 3.6.
    w.RunFor(3.4);
    EXPECT_TRUE(w.Active(kRound));
    w.RunFor(0.2);
    EXPECT_FALSE(w.Active(kRound));
}

TEST_F(MatchSceneTest, TheLastTrickPopupTogglesAndNamesTheWinnerFromTheLocalTeam) {
    ui()->OnLastTrickClicked();
    ASSERT_TRUE(w.Active(kLast));
    EXPECT_EQ(w.Text(std::string(kLast) + "/Board/Title"), "No previous trick.");
    // With no trick recorded, all four card images are switched off.
    for (int v = 0; v < 4; ++v) EXPECT_FALSE(w.Get<Image>(std::string(kLast) + "/Board/Slot" + std::to_string(v))->enabled());
    // The same handler closes the popup when it is already open.
    ui()->OnLastTrickClicked();
    EXPECT_FALSE(w.Active(kLast));

    MultiplayerGameManager* game = MultiplayerGameManager::Instance.Get();
    struct Case {
        int winner;
        const char* title;
        Color color;
    };
    // Without a seat the local team is team 2 (seats 1 and 3).
    for (const Case& c : {Case{3, "You Won Last Trick", Color{0, 1, 0, 1}}, Case{2, "Opponent Won Last Trick", Color{1, 0, 0, 1}}}) {
        // The history is written straight into the game manager, where the popup reads it when it
        // opens, so no trick has to be played.
        game->LastTrickHistory.winnerIndex = c.winner;
        game->LastTrickHistory.playedCardIndices = std::vector<int>{0, 9, -1, 27};
        ui()->OnLastTrickClicked();
        ASSERT_TRUE(w.Active(kLast));
        EXPECT_EQ(w.Text(std::string(kLast) + "/Board/Title"), c.title);
        EXPECT_EQ(w.Get<Text>(std::string(kLast) + "/Board/Title")->color, c.color);
        // Card indices run in blocks of eight per suit, starting at the Seven: 0 is the Clubs
        // Seven, 9 is 8 + 1 and so the Diamonds Eight, and 27 is 24 + 3, the Hearts Ten. The -1 is
        // a seat without a card, and its slot is switched off.
        EXPECT_EQ(SpriteOf(std::string(kLast) + "/Board/Slot0"), "Clubs_Seven");
        EXPECT_EQ(SpriteOf(std::string(kLast) + "/Board/Slot1"), "Diamonds_Eight");
        EXPECT_FALSE(w.Get<Image>(std::string(kLast) + "/Board/Slot2")->enabled());
        EXPECT_TRUE(w.Get<Image>(std::string(kLast) + "/Board/Slot3")->enabled());
        EXPECT_EQ(SpriteOf(std::string(kLast) + "/Board/Slot3"), "Hearts_Ten");
        // The popup must be closed here, or the click at the start of the next round of the loop
        // would close it instead of opening it.
        w.Click(std::string(kLast) + "/Board/CloseButton");
        EXPECT_FALSE(w.Active(kLast));
    }
}

TEST_F(MatchSceneTest, TheResultPanelShowsWonOrLostAndHomeWithoutASessionLoadsTheMainMenu) {
    auto* panel = w.Get<MultiplayerGameResultPanel>(kResult);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Key(std::string(kResult) + "/Board/HomeButton/Label"), "game_home");
    struct Case {
        bool win;
        const char* title;
        const char* subtitle;
        const char* medal;
    };
    // The panel is not closed between the two cases, so the second call must replace every text
    // and image and start the pop-in again from a small scale.
    for (const Case& c : {Case{false, "game_lost", "game_lost_msg", "medal_bronze"}, Case{true, "game_won", "game_won_msg", "medal_gold"}}) {
        ui()->ShowGameResult(c.win, true);
        EXPECT_TRUE(w.Active(kResult));
        EXPECT_LT(Scale(kResult), 0.5f);
        w.RunFor(0.5);
        EXPECT_FLOAT_EQ(Scale(kResult), 1.0f);
        EXPECT_EQ(Key(std::string(kResult) + "/Board/Title"), c.title);
        EXPECT_EQ(Key(std::string(kResult) + "/Board/Subtitle"), c.subtitle);
        EXPECT_EQ(SpriteOf(std::string(kResult) + "/Board/ResultImage"), c.medal);
    }
    w.Click(std::string(kResult) + "/Board/HomeButton");
    ASSERT_TRUE(w.RunUntil([] { return SceneManager::ActiveSceneName() == "MainMenu"; }, 10));
}

TEST_F(MatchSceneTest, TheBackKeyWalksThePanelsAndNoReturnsToThePauseMenu) {
    using Action = MultiplayerGameMenuController::ConfirmAction;
    EXPECT_FALSE(w.Active(kPause));
    EXPECT_FALSE(w.Active(kConfirm));
    // With no panel open, the back key opens the pause menu.
    Back();
    EXPECT_TRUE(w.Active(kPause));
    w.RunFor(0.5);
    EXPECT_FLOAT_EQ(Scale(kPauseBoard), 1.0f);

    // Restart asks the same question as Quit; the back key on it returns to the pause menu.
    w.Click(std::string(kPauseBoard) + "/RestartButton");
    // Both buttons show the same message, so only pendingAction tells which one was pressed.
    EXPECT_EQ(menu()->pendingAction, Action::Restart);
    EXPECT_EQ(Key(std::string(kConfirmBoard) + "/Message"), "pop_quit");
    EXPECT_FALSE(w.Active(kPause));
    w.RunFor(0.5);
    Back();
    EXPECT_FALSE(w.Active(kConfirm));
    EXPECT_TRUE(w.Active(kPause));
    // The pause board is small again, so coming back from the question replays its pop-in, and the
    // pending action is dropped.
    EXPECT_LT(Scale(kPauseBoard), 0.5f);
    EXPECT_EQ(menu()->pendingAction, Action::None);
    w.RunFor(0.5);

    // No after Quit returns to the pause menu as well.
    w.Click(std::string(kPauseBoard) + "/QuitButton");
    EXPECT_EQ(menu()->pendingAction, Action::Quit);
    w.RunFor(0.5);
    w.Click(std::string(kConfirmBoard) + "/NoButton");
    EXPECT_TRUE(w.Active(kPause));
    EXPECT_FALSE(w.Active(kConfirm));
    w.RunFor(0.5);

    // The settings copy gives way to the pause menu without its pop-in; closing hides the copy.
    w.Click(std::string(kPauseBoard) + "/SettingsButton");
    ASSERT_TRUE(menu()->settingsInstance);
    EXPECT_TRUE(menu()->settingsInstance->activeSelf());
    EXPECT_FALSE(w.Active(kPause));
    Back();
    EXPECT_FALSE(menu()->settingsInstance->activeSelf());
    EXPECT_TRUE(w.Active(kPause));
    // Full size straight after the key press, with no time run: unlike the return from the
    // question, this one is not animated.
    EXPECT_FLOAT_EQ(Scale(kPauseBoard), 1.0f);
    // Opens the settings again from the pause menu, so that CloseAllPanels has the copy to hide
    // and must not bring the pause menu back.
    menu()->OnSettingsClicked();
    menu()->CloseAllPanels();
    EXPECT_FALSE(menu()->settingsInstance->activeSelf());
    EXPECT_FALSE(w.Active(kPause));
}

TEST_F(MatchSceneTest, YesWithoutASessionStoresTheSelectorResetAndStaysAtTheTable) {
    // Starts from a value other than 0, so the 0 read later must have been written by the Yes
    // button. The default of -1 tells a missing entry apart from a stored 0.
    PlayerPrefs::SetInt("TrumpSelectorIndex", 3);
    w.Click("Canvas/TopBar/QuitButton");
    w.RunFor(0.5);
    w.Click(std::string(kConfirmBoard) + "/YesButton");
    EXPECT_EQ(PlayerPrefs::GetInt("TrumpSelectorIndex", -1), 0);
    // Leaves time for a scene change to happen, so that staying at the table means something.
    w.RunFor(1.0);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "MultiplayerGameScene");
}

}  // namespace
}  // namespace zuv::test
