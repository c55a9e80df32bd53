// The "Matchmaking" scene's offline staged search through taps and keys on a 0.02 s clock:
// the pickers and the local slot, the timed show from Find Players to the table request at
// 4.9 s, the stored wager, a second tap during the shrink, the back key before and during
// the search, the sound switch, and each slot's province list whole on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Core/Input.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Core/Time.h"
#include "Engine/Gfx/Resources.h"
#include "Engine/Platform/AppConfig.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Dropdown.h"
#include "Engine/UI/Image.h"
#include "Scenes/Prefabs/ProvinceList.h"
#include "Scenes/Prefabs/TableServices.h"
#include "Scenes/SceneCatalog.h"
#include "Scripts/Core/AudioManager.h"
#include "Scripts/Core/ScoreManager.h"
#include "Scripts/UI/LobbySlot.h"
#include "Scripts/UI/MultiplayerLobbyController.h"
#include "Tests/Scenes/ScreenChecks.h"
#include "Tests/Support/SceneStandIns.h"
#include "Tests/Support/TestWorld.h"

namespace zuv::test {
namespace {

constexpr const char* kScreen = "Canvas/OfflineSearch";
constexpr const char* kFind = "Canvas/OfflineSearch/FindPlayersButton";
constexpr const char* kTable = "MatchmakingTestTable";
constexpr const char* kMenu = "MatchmakingTestMenu";
// The test times are whole numbers of these frames: 1.5 s is 75 frames and 4.9 s is 245.
constexpr double kDt = 0.02;

// Slots count from 1, so SlotPath(2) gives "Canvas/OfflineSearch/Slot2".
std::string SlotPath(int i) { return std::string(kScreen) + "/Slot" + std::to_string(i); }

class MatchmakingSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The current config is shared beyond this test, so it is kept here and put back in
        // TearDown, which gtest runs even when an assertion in SetUp fails.
        savedConfig_ = AppConfig::Current();
        AppConfig config = savedConfig_;
        config.matchmaking_screen = "offline";
        AppConfig::SetCurrent(config);
        RegisterAllScenes();
        // Counting the loads, and not just checking the active scene, lets a test notice a table
        // that was opened twice.
        standIns.Set(kTable, [this] {
            ++tableLoads;
            GameObject::Create("TableStandIn");
        });
        standIns.Set(kMenu, [this] {
            ++menuLoads;
            GameObject::Create("MenuStandIn");
        });
        // The tally starts at 10 tokens, so a test can tell whether the search has written its own
        // amount yet.
        tally = EnsureTableServiceStandIns(10);
        ASSERT_NE(tally, nullptr);
    }
    void TearDown() override { AppConfig::SetCurrent(savedConfig_); }

    /// Loads the screen with `province` stored, aimed at the stand-in table and menu; `edit`
    /// changes the scene data before the screen starts.
    void Open(const std::string& province = "Southern", const std::function<void()>& edit = {}) {
        PlayerPrefs::SetString("UserProvince", province);
        w.Load("Matchmaking");
        search = w.Get<MultiplayerLobbyController>(kScreen);
        ASSERT_NE(search, nullptr);
        // The scene names and the edit must be in place before the step below, which starts the
        // screen.
        search->gameSceneName = kTable;
        search->backSceneName = kMenu;
        if (edit) edit();
        w.Step();
    }

    LobbySlot* Slot(int i) { return w.Get<LobbySlot>(SlotPath(i)); }
    // The name must be one the list holds, because the found index is used directly.
    const ProvinceData& Province(const std::string& name) {
        const ProvinceLibrary* list = ProvinceDB();
        return list->allProvinces[static_cast<size_t>(list->FindProvinceIndex(name))];
    }
    // Stops on the first frame at or after the given time and does nothing if that time has
    // passed. The small margin absorbs rounding in the summed 0.02 s steps, which could otherwise
    // cost one extra frame and break the frame-exact checks.
    void RunTo(double time) {
        while (Time::time() + 1e-9 < time) w.Step();
    }

    TestWorld w{{.dt = kDt}};
    MultiplayerLobbyController* search = nullptr;
    ScoreManager* tally = nullptr;
    int tableLoads = 0;
    int menuLoads = 0;
    SceneStandIns standIns;

private:
    AppConfig savedConfig_;
};

// The stored name matches whatever its letter case, while an empty or unknown one falls back to
// Western.
TEST_F(MatchmakingSearchTest, OpensOnThePickersWithTheLocalPlayersProvince) {
    struct Case {
        const char* stored;
        const char* shown;
    };
    for (const Case& c : {Case{"sOUTHERN", "Southern"}, Case{"", "Western"}, Case{"Atlantis", "Western"}}) {
        SCOPED_TRACE(c.stored);
        Open(c.stored);
        EXPECT_EQ(w.Text(std::string(kScreen) + "/PlayerSlot/Avatar/Name"), "You");
        EXPECT_EQ(w.Get<Image>(std::string(kScreen) + "/PlayerSlot/Avatar/Picture")->sprite, search->avatarLibrary.front());
        EXPECT_EQ(w.Get<Image>(std::string(kScreen) + "/PlayerSlot/Avatar/Badge")->sprite, Province(c.shown).provinceBadge);
        EXPECT_TRUE(w.Active(std::string(kScreen) + "/PlayerSlot/Avatar/Badge"));
    }
    const std::vector<std::string> names = ProvinceDB()->GetProvinceNames();
    ASSERT_EQ(names.size(), 9u);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(w.Active(SlotPath(i) + "/SelectProvince"));
        EXPECT_EQ(w.Text(SlotPath(i) + "/Avatar/Name"), "Waiting...");
        EXPECT_FALSE(w.Active(SlotPath(i) + "/Avatar/Badge"));
        // Half grey marks a slot that is still waiting; starting the search brings the colour back
        // to 1.
        EXPECT_EQ(w.Get<Image>(SlotPath(i) + "/Avatar/Picture")->color.r, 0.5f);
        Dropdown* choice = Slot(i)->provinceDropdown.Get();
        ASSERT_NE(choice, nullptr);
        ASSERT_EQ(choice->options.size(), names.size());
        for (size_t k = 0; k < names.size(); ++k) EXPECT_EQ(choice->options[k].text, names[k]);
        EXPECT_EQ(choice->value(), 0);
    }
    EXPECT_EQ(w.Text(std::string(kScreen) + "/Status"), "");
}

// The lower slots' lists would run off the bottom of the screen: every province must be
// inside the view, where a press at its centre picks it.
TEST_F(MatchmakingSearchTest, EverySlotsProvinceListOpensWholeOnScreen) {
    Open();
    const Vec2 view = UIScreen::Size();
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        Dropdown* choice = Slot(i)->provinceDropdown.Get();
        ASSERT_NE(choice, nullptr);
        ASSERT_TRUE(w.Click(SlotPath(i) + "/SelectProvince/Province"));
        ASSERT_TRUE(choice->IsExpanded());
        // Two separate checks: the item's rectangle lies inside the view, and a press at its
        // centre reaches that item and not something drawn over it.
        for (size_t k = 0; k < choice->list()->childCount(); ++k) {
            GameObject* item = choice->list()->GetChild(k);
            const UIRect r = RectTransform::Of(item)->screenRect();
            EXPECT_TRUE(InsideView(r, view)) << item->name << " at " << r.x << "," << r.y << " " << r.width << "x"
                                             << r.height << " in " << view.x << "x" << view.y;
            EXPECT_EQ(PressedAt(r.center()), item) << item->name << " reached " << PathOf(PressedAt(r.center()));
        }
        GameObject* last = choice->list()->GetChild(choice->list()->childCount() - 1);
        // Sends raw pointer events at a screen position, so the hit test itself must find the
        // item. The step between them gives the press and the release a frame each.
        Input::PointerDown(RectTransform::Of(last)->screenCenter());
        w.Step();
        Input::PointerUp(RectTransform::Of(last)->screenCenter());
        w.Step();
        EXPECT_FALSE(choice->IsExpanded());
        EXPECT_EQ(choice->value(), static_cast<int>(choice->options.size()) - 1);
    }
}

// Measured from the tap, the button is gone at 0.3 s, the slots lock at 1.5, 2.3 and 3.1 s, and
// the table is requested at 4.9 s.
TEST_F(MatchmakingSearchTest, TheStagedSearchLocksEachSlotAndAsksForTheTableAt4point9Seconds) {
    Open();
    // Differs from the tally's starting 10, so the write at 4.9 s can be seen.
    search->defaultTokens = 7;
    // Two slots ask for the same province, the third for the last one, picked in its list.
    Slot(1)->provinceDropdown->SetValue(2);
    Slot(2)->provinceDropdown->SetValue(2);
    ASSERT_TRUE(w.Click(SlotPath(3) + "/SelectProvince/Province"));
    ASSERT_TRUE(Slot(3)->provinceDropdown->IsExpanded());
    GameObject* last = Slot(3)->provinceDropdown->list()->GetChild(8);
    ASSERT_TRUE(w.Click(std::string(kScreen) + "/Slot3/SelectProvince/Province/Dropdown List/" + last->name));
    ASSERT_EQ(Slot(3)->GetSelectedIndex(), 8);

    ASSERT_TRUE(w.Click(kFind));
    const double tap = Time::time();
    // The wager is stored at the tap and stays 10 although defaultTokens is 7, so the two amounts
    // are independent.
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentWager"), 10);
    EXPECT_EQ(w.Text(std::string(kScreen) + "/Status"), "Searching for opponents...");
    EXPECT_FALSE(search->backBtn->interactable);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(Slot(i)->isRolling);
        EXPECT_FALSE(w.Active(SlotPath(i) + "/SelectProvince"));
        EXPECT_EQ(w.Text(SlotPath(i) + "/Avatar/Name"), "Searching...");
        EXPECT_EQ(w.Get<Image>(SlotPath(i) + "/Avatar/Picture")->color.r, 1.0f);
    }
    RunTo(tap + 0.3);
    EXPECT_NEAR(w.Find(kFind)->transform().localScale.x, 0.0f, 1e-4);

    // Option 2 is Southern and option 8 is Sabaragamuwa. The first two slots show that a province
    // may be used twice.
    const char* targets[] = {"Southern", "Southern", "Sabaragamuwa"};
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const double lockAt = tap + 1.5 + 0.8 * (i - 1);
        // Checks the frame before and the frame of the lock. For slot 1 that is still rolling at
        // 1.48 s and locked at 1.50 s, so a shift of one frame either way fails.
        RunTo(lockAt - kDt);
        EXPECT_TRUE(Slot(i)->isRolling);
        w.Step();
        EXPECT_FALSE(Slot(i)->isRolling);
        EXPECT_TRUE(w.Active(SlotPath(i) + "/Avatar/Badge"));
        EXPECT_EQ(w.Get<Image>(SlotPath(i) + "/Avatar/Badge")->sprite, Province(targets[i - 1]).provinceBadge);
        const std::string name = w.Text(SlotPath(i) + "/Avatar/Name");
        // Any library name passes, since the test does not fix which one a slot gets.
        EXPECT_NE(std::find(search->nameLibrary.begin(), search->nameLibrary.end(), name), search->nameLibrary.end());
    }

    // The same one-frame bracket: the tokens are still 10 at 4.88 s and become 7 at 4.90 s.
    RunTo(tap + 4.9 - kDt);
    EXPECT_EQ(tally->team1Tokens, 10);
    w.Step();
    EXPECT_EQ(tally->team1Tokens, 7);
    EXPECT_EQ(tally->team2Tokens, 7);
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentWager"), 10);
    ASSERT_TRUE(w.RunUntil([] { return SceneManager::ActiveSceneName() == kTable; }, 5.0));
    // Runs on after the table opens so that a late second request would still be counted.
    w.RunFor(5.0);
    EXPECT_EQ(tableLoads, 1);
    EXPECT_EQ(menuLoads, 0);
}

TEST_F(MatchmakingSearchTest, ASecondTapDuringTheShrinkStartsNothing) {
    Open();
    ASSERT_TRUE(w.Click(kFind));
    w.RunFor(0.1);
    // At 0.1 s the button is still shrinking and can be hit, so the click must land and yet have
    // no effect.
    ASSERT_TRUE(w.Click(kFind));
    ASSERT_TRUE(w.RunUntil([] { return SceneManager::ActiveSceneName() == kTable; }, 10.0));
    // A second show begun by that tap would end about 0.1 s after the first, well inside this
    // wait.
    w.RunFor(6.0);
    EXPECT_EQ(tableLoads, 1);
}

TEST_F(MatchmakingSearchTest, TheBackKeyDuringTheSearchStopsItBeforeGoingBack) {
    Open();
    ASSERT_TRUE(w.Click(kFind));
    // Late in the show: every slot has locked, the table is not asked for yet, and the
    // menu's load takes longer than the show has left.
    w.RunFor(4.0);
    // These two checks confirm the moment: 4.0 s is past the last lock at 3.1 s and before the
    // request at 4.9 s.
    ASSERT_FALSE(Slot(3)->isRolling);
    ASSERT_EQ(tally->team1Tokens, 10);
    // The back button is disabled during the search, but the key still works.
    w.PressKey(KeyCode::Escape);
    ASSERT_TRUE(w.RunUntil([] { return SceneManager::ActiveSceneName() == kMenu; }, 5.0));
    // Only about 0.9 s of the show was left, so a search that kept running would have asked for
    // the table by now.
    w.RunFor(8.0);
    EXPECT_EQ(SceneManager::ActiveSceneName(), kMenu);
    EXPECT_EQ(tableLoads, 0);
    EXPECT_EQ(menuLoads, 1);
    EXPECT_EQ(tally->team1Tokens, 10);
}

TEST_F(MatchmakingSearchTest, BackBeforeTheSearchLeavesAndAFindTapAfterItStartsNothing) {
    for (const char* how : {"key", "button"}) {
        SCOPED_TRACE(how);
        Open();
        if (std::string(how) == "key")
            w.PressKey(KeyCode::Escape);
        else
            ASSERT_TRUE(w.Click(std::string(kScreen) + "/BackButton"));
        // The tap comes before the menu has loaded, so the button is still there to hit. The
        // missing wager key shows that no search began, as a search stores it at once.
        ASSERT_TRUE(w.Click(kFind));
        EXPECT_FALSE(PlayerPrefs::HasKey("CurrentWager"));
        ASSERT_TRUE(w.RunUntil([] { return SceneManager::ActiveSceneName() == kMenu; }, 5.0));
        w.RunFor(6.0);
        EXPECT_EQ(tableLoads, 0);
    }
    // One menu load from each pass of the loop, as both share the fixture's counter.
    EXPECT_EQ(menuLoads, 2);
}

TEST_F(MatchmakingSearchTest, EmptyLibrariesAreSkippedWithALogLineAndTheTableStillOpens) {
    // The screen keeps a pointer to this list, so it must live until the test ends.
    const ProvinceLibrary none;
    Open("Southern", [&] {
        search->provinceDB = &none;
        search->avatarLibrary.clear();
        search->nameLibrary.clear();
    });
    // Already logged once the screen has started, while the avatar and name lines are checked
    // after the search has run.
    EXPECT_TRUE(w.log.Contains("The province list is empty"));
    ASSERT_TRUE(w.Click(kFind));
    ASSERT_TRUE(w.RunUntil([] { return SceneManager::ActiveSceneName() == kTable; }, 10.0));
    EXPECT_TRUE(w.log.Contains("The avatar library is empty"));
    EXPECT_TRUE(w.log.Contains("The name library is empty"));
    EXPECT_EQ(tableLoads, 1);
}

TEST_F(MatchmakingSearchTest, TheSoundSwitchShowsTheMusicState) {
    Open();
    AudioManager* audio = AudioManager::Instance.Get();
    ASSERT_NE(audio, nullptr);
    Image* icon = search->soundIcon.Get();
    ASSERT_NE(search->soundOnSprite, nullptr);
    ASSERT_NE(search->soundOffSprite, nullptr);
    // If both sprites were the same, the icon checks below would pass without the icon changing.
    EXPECT_NE(search->soundOnSprite, search->soundOffSprite);
    EXPECT_NE(w.Get<Image>(std::string(kScreen) + "/BackButton/Icon")->sprite, nullptr);
    // Compares against the current mute state, so the test works whether the music starts on or
    // off.
    EXPECT_EQ(icon->sprite, audio->isMusicMuted ? search->soundOffSprite : search->soundOnSprite);
    const bool before = audio->isMusicMuted;
    ASSERT_TRUE(w.Click(std::string(kScreen) + "/MuteButton"));
    EXPECT_NE(audio->isMusicMuted, before);
    EXPECT_EQ(icon->sprite, audio->isMusicMuted ? search->soundOffSprite : search->soundOnSprite);
}

}  // namespace
}  // namespace zuv::test
