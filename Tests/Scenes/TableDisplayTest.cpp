// The table display on the real table scene: names, turn highlight, trick counts, trump
// icons, token rows and the hand-off of round results.
#include <algorithm>
#include <set>

#include "Engine/Gfx/Sprite.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Scripts/UI/TokenDisplayUI.h"
#include "Tests/Scenes/TableSceneFixture.h"

namespace zuv::test {
namespace {

// Indexed by seat: 0 is the human player, 1 to 3 are the bots.
constexpr const char* kNames[4] = {"Canvas/Names/Name0", "Canvas/Names/Name1", "Canvas/Names/Name2",
                                   "Canvas/Names/Name3"};

bool InPool(const std::string& name) {
    return std::find(UIManager::BOT_NAMES.begin(), UIManager::BOT_NAMES.end(), name) != UIManager::BOT_NAMES.end();
}

TEST_F(TableSceneTest, BotNamesAreDrawnOnceAndReusedByLaterRounds) {
    Open();
    std::set<std::string> drawn;
    for (int seat = 1; seat <= 3; ++seat) {
        const std::string name = w.Text(kNames[seat]);
        EXPECT_TRUE(InPool(name)) << name;
        // The preference key is the prefix followed by the seat number, as in
        // "CurrentMatch_BotName_2".
        EXPECT_EQ(PlayerPrefs::GetString(UIManager::PREF_BOT_NAME + std::to_string(seat)), name);
        drawn.insert(name);
    }
    // A set drops duplicates, so three entries mean three different names.
    EXPECT_EQ(drawn.size(), 3u);

    // Copies of the texts, taken before the scene is opened again and its labels are replaced.
    const std::string before[3] = {w.Text(kNames[1]), w.Text(kNames[2]), w.Text(kNames[3])};
    Open();
    for (int seat = 1; seat <= 3; ++seat) EXPECT_EQ(w.Text(kNames[seat]), before[seat - 1]);
}

TEST_F(TableSceneTest, AStoredNameOutsideThePoolIsShownAndTheOthersStayDistinct) {
    // Stored before Open, as the display picks its names while the scene starts; only seats 1 and
    // 3 are left to draw.
    PlayerPrefs::SetString("CurrentMatch_BotName_2", "Kasun");
    Open();
    EXPECT_EQ(w.Text(kNames[2]), "Kasun");
    EXPECT_NE(w.Text(kNames[1]), "Kasun");
    EXPECT_NE(w.Text(kNames[3]), "Kasun");
    EXPECT_NE(w.Text(kNames[1]), w.Text(kNames[3]));
}

TEST_F(TableSceneTest, TheHumanSeatShowsTheStoredUserNameOrYou) {
    struct Case {
        const char* stored;
        const char* shown;
    };
    // The case without a name deletes the key, so no name stored earlier can be shown in place of
    // "You".
    for (const Case& c : {Case{nullptr, "You"}, Case{"Nadeesha", "Nadeesha"}}) {
        if (c.stored)
            PlayerPrefs::SetString("Username", c.stored);
        else
            PlayerPrefs::DeleteKey("Username");
        Open();
        EXPECT_EQ(w.Text(kNames[0]), c.shown);
    }
}

TEST_F(TableSceneTest, TheTurnHighlightColoursAndGrowsOnlyThatSeat) {
    Open();
    // Seat 0 is first brought to its full highlight, so the switch to seat 3 has to shrink one
    // label while the other grows.
    ui()->HighlightCurrentPlayer(0);
    w.RunFor(0.5);
    ui()->HighlightCurrentPlayer(3);
    // Stops partway through the change: seat 3 has left 1.0 and seat 0 has left 1.2. The further
    // 0.2 s let both reach their end values, which are then compared exactly.
    w.RunFor(0.15);
    EXPECT_GT(Scale(kNames[3]), 1.0f);
    EXPECT_LT(Scale(kNames[0]), 1.2f);
    w.RunFor(0.2);
    const Color yellow{1, 0.92156863f, 0.015686275f, 1};
    for (int seat = 0; seat < 4; ++seat) {
        EXPECT_EQ(w.Get<Text>(kNames[seat])->color, seat == 3 ? yellow : Color::White()) << seat;
        EXPECT_FLOAT_EQ(Scale(kNames[seat]), seat == 3 ? 1.2f : 1.0f) << seat;
    }
}

TEST_F(TableSceneTest, TrickCountsAndTrumpIcons) {
    Open();
    EXPECT_EQ(w.Text("Canvas/TopBar/Team1Score"), "0");
    ui()->UpdateScoreUI(5, 2);
    EXPECT_EQ(w.Text("Canvas/TopBar/Team1Score"), "5");
    EXPECT_EQ(w.Text("Canvas/TopBar/Team2Score"), "2");

    auto* top = w.Get<Image>("Canvas/TopBar/TopTrumpIcon");
    auto* bottom = w.Get<Image>("Canvas/BottomBar/BottomTrumpIcon");
    EXPECT_FALSE(top->enabled());
    ui()->UpdateTrumpUI(Suit::Hearts);
    for (Image* icon : {top, bottom}) {
        ASSERT_NE(icon->sprite, nullptr);
        EXPECT_EQ(icon->sprite->name, "suit_Hearts");
        EXPECT_TRUE(icon->enabled());
    }
    // Values beyond either end of the four suits must be ignored. Hearts is set first so that a
    // wrong change or a cleared icon would be seen.
    ui()->UpdateTrumpUI(static_cast<Suit>(4));
    ui()->UpdateTrumpUI(static_cast<Suit>(-1));
    EXPECT_EQ(top->sprite->name, "suit_Hearts");
    EXPECT_EQ(bottom->sprite->name, "suit_Hearts");
}

TEST_F(TableSceneTest, TheLastTrickButtonStartsDisabled) {
    Open();
    EXPECT_FALSE(w.Get<Button>("Canvas/TopBar/LastTrickButton")->interactable);
}

// Counts only active children, whereas childCount includes hidden ones; the token test needs both
// numbers.
int ShownIcons(GameObject* row) {
    int n = 0;
    for (size_t i = 0; i < row->childCount(); ++i) n += row->GetChild(i)->activeSelf() ? 1 : 0;
    return n;
}

TEST_F(TableSceneTest, TokenRowsHideLostTokensAndTheNextRoundRebuildsThem) {
    Open();
    GameObject* row1 = w.Find("Canvas/TopBar/Team1Tokens");
    GameObject* row2 = w.Find("Canvas/TopBar/Team2Tokens");
    EXPECT_EQ(row1->childCount(), 10u);
    EXPECT_EQ(ShownIcons(row2), 10);
    EXPECT_EQ(w.Text("Canvas/TopBar/Team2TokenCount"), "10");

    // Team 2 goes from 10 to 7. The running scene keeps its 10 icons and hides three, so the row
    // still has 10 children with 7 shown.
    tally->ResolveRound(8, 0, 0);  // team 2 loses three
    w.Get<TokenDisplayUI>("TableUI")->UpdateTokenDisplay();
    w.Step();
    EXPECT_EQ(row2->childCount(), 10u);
    EXPECT_EQ(ShownIcons(row2), 7);
    EXPECT_EQ(ShownIcons(row1), 10);
    EXPECT_EQ(w.Text("Canvas/TopBar/Team2TokenCount"), "7");

    Open();
    // Looked up afresh, since row2 belongs to the scene before this Open. The rebuilt row has just
    // 7 children, with none hidden.
    EXPECT_EQ(w.Find("Canvas/TopBar/Team2Tokens")->childCount(), 7u);
}

TEST_F(TableSceneTest, TokenIconsAreClampedToTheMatchStart) {
    struct Case {
        int tokens;
        int icons;
        const char* count;
    };
    // Icons are held between 0 and the match start of 10, so 1000000 gives 10 and -4 gives none,
    // while the label prints the number as it is.
    for (const Case& c : {Case{1000000, 10, "1000000"}, Case{-4, 0, "-4"}, Case{0, 0, "0"}}) {
        // The match is set up first and the count overridden after it, both before Open, because
        // the rows are built as the scene starts.
        tally->SetupGame(10);
        tally->team1Tokens = c.tokens;
        Open();
        GameObject* row = w.Find("Canvas/TopBar/Team1Tokens");
        EXPECT_EQ(row->childCount(), static_cast<size_t>(c.icons)) << c.tokens;
        EXPECT_EQ(ShownIcons(row), c.icons) << c.tokens;
        EXPECT_EQ(w.Text("Canvas/TopBar/Team1TokenCount"), c.count);
    }
}

TEST_F(TableSceneTest, WithoutARoundPopupTheRoundMovesOnAtOnce) {
    Open("PracticeScene");
    int calls = 0;
    ui()->ShowRoundResult("roundwon", "roundwon1", [&] { ++calls; });
    // No step is run in between, so the callback has to fire inside ShowRoundResult itself.
    EXPECT_EQ(calls, 1);
    // An empty callback must be accepted. The unchanged count below also shows that the earlier
    // callback was not kept and run again.
    ui()->ShowRoundResult("roundwon", "roundwon1", nullptr);
    ui()->ShowGameResult(true, false);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace zuv::test
