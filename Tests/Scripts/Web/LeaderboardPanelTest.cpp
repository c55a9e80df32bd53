// The leaderboard panel built from its scene data in a small test scene: server rows in the
// server's order with medals, two-digit ranks and grouped points, generated rows, the scroll
// range, the staggered scale-in, and drag scrolling with its stops, half-speed pull and glide.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Core/Input.h"
#include "Engine/Core/Tween.h"
#include "Engine/Gfx/Sprite.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Scenes/Prefabs/LeaderboardPanel.h"
#include "Scripts/UI/LeaderboardController.h"
#include "Scripts/UI/LeaderboardRowUI.h"
#include "Tests/Scripts/Web/WebFixture.h"

namespace zuv::test {
namespace {

// The answers are set for this exact address, so a change to the limit or to the order of the
// query in the client must be made here too.
const std::string kBoard = kFakeBase + "/api/leaderboard?platformName=mobile&gameType=zuv&limit=50";
constexpr const char* kContent = "Canvas/LeaderboardPanel/Board/Viewport/Content";
constexpr const char* kTestScene = "LeaderboardTestScene";

std::string Entry(int placement, const std::string& name, int points) {
    return R"({"placement":)" + std::to_string(placement) + R"(,"userId":)" + std::to_string(100 + placement) +
           R"(,"points":)" + std::to_string(points) + R"(,"username":")" + name + R"(","country":"LK"})";
}

// Loads the panel into a scene of its own and drives it in two ways: by calling its drag methods
// directly with made-up pointer events, or through Input with screen positions. The scene is
// loaded again for each panel, so rows and scroll position start afresh.
class LeaderboardPanelTest : public WebTest {
protected:
    void SetUp() override {
        WebTest::SetUp();
        SceneRegistry::Register(kTestScene, [] {
            GameObject* canvas = CreateUIObject("Canvas", nullptr);
            canvas->AddComponent<Canvas>();
            canvas->AddComponent<CanvasScaler>();
            BuildLeaderboardPanel(canvas);
        });
    }

    /// Loads the test scene; the panel fills itself in the first frame.
    LeaderboardController* LoadPanel() {
        // No frame has run when this returns, so the caller can still change useFakeData,
        // rowHeight or visibleRows before the panel fills itself.
        w.Load(kTestScene);
        return w.Get<LeaderboardController>("Canvas/LeaderboardPanel");
    }
    /// Runs the first frame, which sends the request, and waits for its answer.
    void FirstFrameAndAnswer() {
        w.Step();
        Settle();
    }
    GameObject* Content() { return w.Find(kContent); }
    // The scroll position is the content's own height offset: 0 shows the top of the list, and
    // larger values show rows nearer the end.
    float ScrollY() { return Content()->transform().localPosition.y; }
    GameObject* Row(size_t i) { return Content()->GetChild(i); }
    LeaderboardRowUI* RowUI(size_t i) { return Row(i)->GetComponent<LeaderboardRowUI>(); }

    // The x position is fixed because scrolling uses only the vertical movement.
    static PointerEventData At(float y) {
        PointerEventData e;
        e.canvasPosition = {500, y};
        return e;
    }

    FakeHttpTransport& fake = Fake();
};

TEST_F(LeaderboardPanelTest, ServerRowsKeepTheServersOrderWithMedalsRanksAndGroupedPoints) {
    // The points are deliberately not in falling order: 40 comes before 1234567. Rows sorted again
    // on the client would fail the name checks below.
    fake.Answer(kBoard, 200,
                R"({"leaderboard":[)" + Entry(1, "Nimal", 40) + "," + Entry(2, "Sunil", 1234567) + "," +
                    Entry(3, "Silva", 900) + "," + Entry(4, "Kamal", 5) + "," + Entry(5, "Saman", 77) + "]}");
    LeaderboardController* board = LoadPanel();
    ASSERT_NE(board, nullptr);
    EXPECT_FALSE(board->useFakeData) << "the scene asks the game API";
    FirstFrameAndAnswer();
    ASSERT_EQ(fake.Sent().size(), 1u);
    ASSERT_EQ(Content()->childCount(), 5u);
    ASSERT_EQ(board->spawnedRows.size(), 5u);
    const char* names[] = {"Nimal", "Sunil", "Silva", "Kamal", "Saman"};
    const char* points[] = {"40", "1,234,567", "900", "5", "77"};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(RowUI(i)->nameText->text, names[i]);
        EXPECT_EQ(RowUI(i)->scoreText->text, points[i]);
        // Indexes 0 to 2 are places 1 to 3. A medal row hides its rank number and shows the
        // highlight; the other rows do the opposite.
        const bool medal = i < 3;
        EXPECT_EQ(RowUI(i)->rankBackground->enabled(), medal);
        EXPECT_EQ(RowUI(i)->rankText->gameObject()->activeSelf(), !medal);
        EXPECT_EQ(Row(i)->Find("Highlight")->activeSelf(), medal);
    }
    EXPECT_EQ(RowUI(3)->rankText->text, "04");
    EXPECT_EQ(RowUI(4)->rankText->text, "05");
    EXPECT_EQ(board->maxY, 0.0f) << "five rows fit in the view";

    // The close button hides the panel.
    w.RunFor(1.0);
    ASSERT_TRUE(w.Click("Canvas/LeaderboardPanel/Board/CloseButton"));
    EXPECT_FALSE(w.Active("Canvas/LeaderboardPanel"));
}

TEST_F(LeaderboardPanelTest, NamesFromTheServerAreShownWithoutLayoutControls) {
    fake.Answer(kBoard, 200,
                R"({"leaderboard":[)" + Entry(1, R"(\u202Egnp.exe\u2066)", 40) + "," +
                    Entry(2, R"(Ni\nmal\u001b[2J\u0085)", 30) + "," + Entry(3, R"(\u200F\u2028)", 20) + "]}");
    LoadPanel();
    FirstFrameAndAnswer();
    ASSERT_EQ(Content()->childCount(), 3u);
    EXPECT_EQ(RowUI(0)->nameText->text, "gnp.exe");
    // Only the control characters are removed. The line break, the escape character and U+0085 go,
    // while the printable [2J that followed the escape stays.
    EXPECT_EQ(RowUI(1)->nameText->text, "Nimal[2J");
    // A name made up only of such characters becomes empty, but its row is still shown.
    EXPECT_EQ(RowUI(2)->nameText->text, "");
}

TEST_F(LeaderboardPanelTest, ARowShowsAMedalForTheTopThreeAndTwoDigitRanksBelow) {
    // Three separate sprites let the test tell by address which medal the row has chosen.
    Sprite gold, silver, bronze;
    gold.name = "gold";
    silver.name = "silver";
    bronze.name = "bronze";
    GameObject* row = Instantiate(LeaderboardRowTemplate());
    auto* ui = row->GetComponent<LeaderboardRowUI>();
    ui->goldSprite = &gold;
    ui->silverSprite = &silver;
    ui->bronzeSprite = &bronze;
    GameObject* empty = nullptr;
    ui->topRankDecorations.push_back(empty);  // an empty entry is skipped
    struct Case {
        int rank;
        const Sprite* medal;  // null: none
        std::string rankText;
    };
    // One row is reused for all cases, so it must undo what the previous rank set. The final rank
    // 2 after 100 checks the way back from a number to a medal. Ranks are padded to two digits and
    // not cut: 4 gives 04, and 100 stays 100.
    const Case cases[] = {{1, &gold, ""}, {2, &silver, ""}, {3, &bronze, ""}, {4, nullptr, "04"},
                          {12, nullptr, "12"}, {50, nullptr, "50"}, {100, nullptr, "100"}, {2, &silver, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rank);
        ui->Setup(c.rank, "Kasun", 1234567);
        EXPECT_EQ(ui->nameText->text, "Kasun");
        EXPECT_EQ(ui->scoreText->text, "1,234,567");
        EXPECT_EQ(ui->rankBackground->enabled(), c.medal != nullptr);
        if (c.medal) {
            EXPECT_EQ(ui->rankBackground->sprite, c.medal);
        }
        EXPECT_EQ(ui->rankText->gameObject()->activeSelf(), c.medal == nullptr);
        if (!c.medal) {
            EXPECT_EQ(ui->rankText->text, c.rankText);
        }
        EXPECT_EQ(row->Find("Highlight")->activeSelf(), c.medal != nullptr);
    }
}

TEST_F(LeaderboardPanelTest, FailuresAndEmptyAnswersShowNoRows) {
    struct Case {
        const char* name;
        FakeHttpAnswer answer;
        bool warned;
    };
    const Case cases[] = {
        {"server error", {503, "", {}, 1, 0}, true},
        {"empty list", {200, R"({"leaderboard":[]})", {}, 1, 0}, false},
        {"no list", {200, "{}", {}, 1, 0}, false},
        {"not JSON", {200, "<html>", {}, 1, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.Queue(kBoard, c.answer);
        LeaderboardController* board = LoadPanel();
        // Cleared for each case, so the warning from the server error cannot be mistaken for one
        // raised by a later case.
        w.log.Clear();
        FirstFrameAndAnswer();
        EXPECT_EQ(Content()->childCount(), 0u);
        EXPECT_EQ(board->minY, 0.0f);
        EXPECT_EQ(board->maxY, 0.0f);
        // Compares in both directions: the 503 must log the warning, and the answers with status
        // 200 must not, even when the body holds no readable list.
        EXPECT_EQ(Logged(LogLevel::Warning, "Failed to load leaderboard. Showing cached/fake data?"), c.warned);
    }
}

TEST_F(LeaderboardPanelTest, GeneratedRowsAreSortedAndScaleInOneAfterAnother) {
    LeaderboardController* board = LoadPanel();
    board->useFakeData = true;  // before its first frame
    board->rowHeight = 120;
    board->visibleRows = 6;
    w.Step();
    EXPECT_TRUE(fake.Sent().empty());
    ASSERT_EQ(Content()->childCount(), 20u);
    EXPECT_EQ(board->minY, 0.0f);
    // The range is the rows that do not fit: (20 - 6) * 120 = 1680.
    EXPECT_EQ(board->maxY, 1680.0f);
    const std::vector<std::string> pool = {"Kamal", "Nimal", "Sunil", "Perera", "Silva", "Bandara", "John", "Sarah", "Mike", "Bot_01"};
    // Larger than the highest allowed score of 9999, so the first row passes the order check.
    // Equal neighbouring scores pass as well.
    int previous = 1 << 30;
    for (size_t i = 0; i < 20; ++i) {
        const std::string shown = RowUI(i)->nameText->text;
        const size_t blank = shown.find(' ');
        ASSERT_NE(blank, std::string::npos) << shown;
        EXPECT_NE(std::find(pool.begin(), pool.end(), shown.substr(0, blank)), pool.end()) << shown;
        const int suffix = std::stoi(shown.substr(blank + 1));
        // The size check demands exactly two characters after the blank, so a name looks like
        // Kamal 42.
        EXPECT_TRUE(suffix >= 10 && suffix <= 98 && shown.size() == blank + 3) << shown;
        std::string digits = RowUI(i)->scoreText->text;
        // The grouping commas must go before the conversion, since std::stoi stops at the first
        // one and would read 1,234 as 1.
        std::erase(digits, ',');
        const int score = std::stoi(digits);
        EXPECT_GE(score, 100);
        EXPECT_LE(score, 9999);
        EXPECT_LE(score, previous);
        previous = score;
    }
    // The twentieth row starts 0.95 s after the first; each takes 0.4 s.
    w.RunFor(0.9);
    EXPECT_GT(Row(0)->transform().localScale.x, 0.99f);
    // Rows start 0.05 s apart, so the twentieth waits 19 * 0.05 = 0.95 s and keeps a scale of
    // exactly 0 until then. It has started by about 1.0 s and is finished after 1.35 s.
    EXPECT_EQ(Row(19)->transform().localScale.x, 0.0f);
    w.RunFor(0.1);
    EXPECT_GT(Row(19)->transform().localScale.x, 0.0f);
    w.RunFor(0.4);
    EXPECT_FLOAT_EQ(Row(19)->transform().localScale.x, 1.0f);

    // A new fill replaces the rows.
    board->PopulateUI({{"A", 1}, {"B", 2}});
    // The frame lets the old rows leave the content, so the child count afterwards is 2 and not
    // 22.
    w.Step();
    EXPECT_EQ(Content()->childCount(), 2u);
    EXPECT_EQ(board->spawnedRows.size(), 2u);
}

TEST_F(LeaderboardPanelTest, DraggingStopsAtTheTopPullsHalfSpeedPastTheEndAndGlides) {
    struct Case {
        const char* name;
        int rows;
        float scrollSpeed;
        float startY;
        std::vector<float> moves;  // pointer y steps in canvas units, y up
        float draggedY;
        float glideTarget;
    };
    // A pointer step is multiplied by scrollSpeed, and the whole step is halved if it would pass
    // the end. From 1670 with an end of 1680, a step of 20 would reach 1690, so it counts 10 and
    // gives 1680; the next one gives 1690. The glide adds 15 times the last scaled step and is
    // held within the range: 1560 + 15 * 60 = 2460 becomes 1680.
    const Case cases[] = {
        {"a short list pulled up moves half as far and glides back", 3, 1.5f, 0, {40}, 30, 0},
        {"a short list pulled down stops at the top", 3, 1.5f, 0, {-40}, 0, 0},
        {"within the range", 20, 1.5f, 0, {20, 20}, 60, 60 + 15 * 30},
        {"a fast final movement of 40 glides 600 further", 20, 1.0f, 0, {10, 40}, 50, 650},
        {"the glide never passes the end", 20, 1.5f, 1500, {40}, 1560, 1680},
        {"past the end each step counts half", 20, 1.0f, 1670, {20, 20}, 1690, 1680},
        {"down past the top", 20, 1.5f, 100, {-100}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LeaderboardController* board = LoadPanel();
        board->useFakeData = true;
        board->testEntryCount = c.rows;
        board->rowHeight = 120;
        board->visibleRows = 6;
        board->scrollSpeed = c.scrollSpeed;
        w.Step();
        // Set after the frame that fills the rows, so the range is already known when the drag
        // begins.
        Content()->transform().localPosition.y = c.startY;

        float pointer = 300;
        PointerEventData e = At(pointer);
        board->OnBeginDrag(e);
        // The steps are sent one at a time because the length of the glide depends on the last one
        // alone: moves of 10 and 40 at speed 1 end at 50 and glide 15 * 40 = 600 further.
        for (float step : c.moves) {
            pointer += step;
            e = At(pointer);
            board->OnDrag(e);
        }
        EXPECT_FLOAT_EQ(ScrollY(), c.draggedY);
        EXPECT_FLOAT_EQ(Content()->transform().localPosition.x, 0.0f);
        board->OnEndDrag(e);
        // The glide eases out (cubic) over 0.5 s: seven eighths of the way at half time.
        w.RunFor(0.25);
        // A cubic ease-out at half time has covered 1 - 0.5 * 0.5 * 0.5 = 0.875 of the way. The
        // tolerance grows with the distance because time advances in whole frames: for 50 to 650
        // the expected value is 575, give or take 18.5.
        EXPECT_NEAR(ScrollY(), c.draggedY + 0.875f * (c.glideTarget - c.draggedY), 0.5f + std::abs(c.glideTarget - c.draggedY) * 0.03f);
        // Brings the total to 0.55 s, just past the end of the glide, so the target must be met
        // exactly.
        w.RunFor(0.3);
        EXPECT_FLOAT_EQ(ScrollY(), c.glideTarget);
    }
}

TEST_F(LeaderboardPanelTest, AFingerMovingUpScrollsTowardsTheEndAndANewDragStopsTheGlide) {
    LeaderboardController* board = LoadPanel();
    board->useFakeData = true;
    w.RunFor(2.0);  // rows in place
    // The test screen is 540 x 960 pixels: one pixel is two canvas units.
    const Vec2 start = *UI::ScreenCenter("Canvas/LeaderboardPanel/Board/Viewport");
    Input::PointerMove(start);
    Input::PointerDown(start);
    w.Step();
    // Screen y grows downwards, so a negative step is a finger moving up.
    Input::PointerMove(start + Vec2{0, -20});  // begins the drag
    w.Step();
    Input::PointerMove(start + Vec2{0, -120});
    w.Step();
    // The 20 pixels that began the drag do not scroll. The next 100 pixels are 200 canvas units,
    // which the speed of 1.5 turns into 300.
    EXPECT_FLOAT_EQ(ScrollY(), 1.5f * 200);
    Input::PointerUp(start + Vec2{0, -120});
    w.Step();
    w.RunFor(0.1);
    const float gliding = ScrollY();
    // The position has moved past the 300 where the finger let go, which shows that the glide is
    // running before the next drag interrupts it.
    EXPECT_GT(gliding, 300.0f);

    // A drag start ends the glide where it is.
    const Vec2 again = start + Vec2{0, -120};
    Input::PointerDown(again);
    w.Step();
    Input::PointerMove(again + Vec2{0, 15});
    w.Step();
    const float held = ScrollY();
    // As long as a whole glide, so one that was still running would have moved the content by now.
    // The pointer stays down throughout, so no new glide can start.
    w.RunFor(0.5);
    EXPECT_FLOAT_EQ(ScrollY(), held);
    Input::PointerUp(again + Vec2{0, 15});
    w.Step();
}

}  // namespace
}  // namespace zuv::test
