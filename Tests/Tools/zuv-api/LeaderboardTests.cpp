/*
 * Runs the points and leaderboard requests against a live server, checking which submissions count
 * and how the resulting ranking is listed. Each test logs players in first, because the token from
 * the login decides whose total a submission raises. Totals are then read back through a separate
 * request, so a refusal that still changed the stored points would be noticed. The server and
 * database come fresh from the fixture for each test, which is why exact totals and placements can
 * be expected.
 */
#include "Tests/Tools/zuv-api/ApiFixture.h"

namespace ZuvApiTest {
namespace {

using LeaderboardTest = ApiFixture;

TEST_F(LeaderboardTest, SubmittedPointsRaiseTheTotal)
{
    const Account account = Client().Login("Nimal");
    // The whole object is compared, so an extra field fails as well as a wrong total. A new player
    // has a total of 0, not an error.
    EXPECT_EQ(Client().Get(POINTS_PATH, &account.token).Parsed(), (Json{{"userId", account.id}, {"totalPoints", 0}}));

    const Answer first = Client().SubmitPoints(account, 50, account.id);
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.Parsed()["totalPoints"], 50);
    ASSERT_EQ(Client().SubmitPoints(account, 10, 0).status, 200) << "a client without a stored id sends 0";
    // 50 + 10: the submission with user id 0 was credited to the owner of the token.
    EXPECT_EQ(Client().TotalPoints(account), 60);
}

TEST_F(LeaderboardTest, RefusesSubmissionsThatAreNotTheSendersOwn)
{
    const Account account = Client().Login("Nimal");
    const Account other = Client().Login("Kamala", "0777654321");
    // Leaves room for just 47 more points below 2147483647. The 100 points tried below are
    // therefore a valid amount by themselves and fail only because of the sum.
    ASSERT_EQ(Client().SubmitPoints(account, 2147483600, account.id).status, 200);

    struct Case {
        const char* what;
        long long points;
        long long userId;
        int status;
    };
    const std::vector<Case> cases = {
        {"points for another user", 50, other.id, 403},
        {"negative points", -10, account.id, 400},
        {"total past the 32-bit range", 100, account.id, 400},
        {"points far past the 32-bit range", 9223372036854775807LL, account.id, 400},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Client().SubmitPoints(account, c.points, c.userId).status, c.status) << c.what;
    }
    // Raw bodies, since SubmitPoints takes integers and could not send these: points as a string,
    // as a fraction, a missing gameType, a missing userId, and 2^64 - 1, which fits only an
    // unsigned 64-bit number and would turn into -1 if read as signed.
    const std::vector<std::string> bodies = {
        R"({"userId":0,"points":"50","platformName":"mobile","gameType":"zuv"})",
        R"({"userId":0,"points":5.5,"platformName":"mobile","gameType":"zuv"})",
        R"({"userId":0,"points":50,"platformName":"mobile"})",
        R"({"points":50,"platformName":"mobile","gameType":"zuv"})",
        R"({"userId":0,"points":18446744073709551615,"platformName":"mobile","gameType":"zuv"})",
    };
    for (const std::string& body : bodies) {
        EXPECT_EQ(Client().Post("/api/leaderboard/points", body, &account.token).status, 400) << body;
    }
    // Read after all the refusals, so none of them may have changed either total, including that
    // of the player named in the 403 case.
    EXPECT_EQ(Client().TotalPoints(account), 2147483600);
    EXPECT_EQ(Client().TotalPoints(other), 0);
}

TEST_F(LeaderboardTest, ListsPlayersWithPointsByPlaceNameAndPointsOnly) {
    // Submitted in neither rising nor falling order, so a list in order of arrival cannot pass for
    // a sorted one.
    const std::vector<std::pair<std::string, int>> players = {{"Low", 30}, {"High", 70}, {"Middle", 50}};
    for (size_t i = 0; i < players.size(); ++i) {
        const Account account = Client().Login(players[i].first, "07700000" + std::to_string(10 + i));
        ASSERT_EQ(Client().SubmitPoints(account, players[i].second, account.id).status, 200);
    }
    const Account viewer = Client().Login("Viewer");

    const Answer answer = Client().Get(LEADERBOARD_PATH, &viewer.token);
    ASSERT_EQ(answer.status, 200) << answer.body;
    const Json rows = answer.Parsed()["leaderboard"];
    // A player without points is not listed; no row tells a user id or a country.
    const Json expected = Json::parse(R"([
        {"placement":1,"username":"High","points":70},
        {"placement":2,"username":"Middle","points":50},
        {"placement":3,"username":"Low","points":30}])");
    // Compares complete rows, so any added field fails the test.
    EXPECT_EQ(rows, expected);
}

TEST_F(LeaderboardTest, FollowsEverySubmissionAndStillChecksTheToken) {
    const Account first = Client().Login("First", "0771111111");
    const Account second = Client().Login("Second", "0772222222");
    const std::string wrong(64, '0');
    struct Step {
        // A reference, so the accounts must outlive the steps; both are declared above in the same
        // test.
        const Account& submitter;
        int points;
        std::vector<std::string> order;
    };
    // The totals run 10 for First, then 20 for Second, then 10 + 15 = 25 for First, so the second
    // and third steps each change who leads.
    const std::vector<Step> steps = {
        {first, 10, {"First"}},
        {second, 20, {"Second", "First"}},
        {first, 15, {"First", "Second"}},
    };
    for (const Step& step : steps) {
        ASSERT_EQ(Client().SubmitPoints(step.submitter, step.points, step.submitter.id).status, 200);
        // The second read has no submission in between and must give the same order as the first.
        for (int read = 0; read < 2; ++read) {
            std::vector<std::string> order;
            // Kept in a variable because the loop walks a part of it; looping over a temporary's
            // element would leave the rows dangling.
            const Json answer = Client().Get(LEADERBOARD_PATH, &second.token).Parsed();
            for (const Json& row : answer["leaderboard"]) {
                order.push_back(row["username"]);
            }
            EXPECT_EQ(order, step.order) << "after " << step.submitter.username << " +" << step.points;
            // Asked straight after a valid read of the same path, so an answer kept from that read
            // must not be handed out without checking the token.
            EXPECT_EQ(Client().Get(LEADERBOARD_PATH, &wrong).status, 401);
            EXPECT_EQ(Client().Get(LEADERBOARD_PATH, nullptr).status, 401);
        }
    }
}

TEST_F(LeaderboardTest, ShowsTheTopFiftyAtMost)
{
    Account last;
    // Player0 has 1 point and Player54 has 55. The top fifty therefore end at 6 points, and the
    // five players with 1 to 5 are cut off.
    for (int i = 0; i < 55; ++i) {
        last = Client().Login("Player" + std::to_string(i), "0771" + std::to_string(100000 + i));
        ASSERT_EQ(Client().SubmitPoints(last, i + 1, last.id).status, 200);
    }
    const Json rows = Client().Get(LEADERBOARD_PATH, &last.token).Parsed()["leaderboard"];
    ASSERT_EQ(rows.size(), 50u);
    EXPECT_EQ(rows.front()["username"], "Player54");
    EXPECT_EQ(rows.back()["points"], 6);

    // A limit above fifty is lowered to fifty rather than refused, while a smaller one is
    // followed.
    const std::string pastLimit = "/api/leaderboard?platformName=mobile&gameType=zuv&limit=500";
    EXPECT_EQ(Client().Get(pastLimit, &last.token).Parsed()["leaderboard"].size(), 50u);
    const std::string smaller = "/api/leaderboard?platformName=mobile&gameType=zuv&limit=3";
    EXPECT_EQ(Client().Get(smaller, &last.token).Parsed()["leaderboard"].size(), 3u);
}

} // namespace
} // namespace ZuvApiTest
