// How the game API clients read each kind of answer: bare and object points (white space,
// signs, out of range, empty), asset lists with and without ids, empty bodies, error
// statuses, connection failures and time-outs, the leaderboard's empty, missing and
// unreadable lists, and the order of a submission's total, event and callback. Answers whose
// owner is gone are never handled.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Engine/Platform/PlayerPrefs.h"
#include "Scripts/Core/EconomyAPI.h"
#include "Scripts/Core/JsonHelper.h"
#include "Scripts/Core/LeaderboardAPI.h"
#include "Scripts/Core/PlayerStats.h"
#include "Tests/Scripts/Web/WebFixture.h"
#include "Tests/Support/NestedJson.h"

namespace zuv::test {
namespace {

// Answers are queued under the full URL, query included, so these strings also pin down the
// parameters each client has to send.
const std::string kGems = kFakeBase + "/api/gems/coins?gametype=zuv&platformname=mobile";
const std::string kAssets = kFakeBase + "/api/assets?gametype=zuv&platformname=mobile";
const std::string kPoints = kFakeBase + "/api/users/points/total?gameType=zuv";
const std::string kBuy = kFakeBase + "/api/assets/buy";
const std::string kBoard = kFakeBase + "/api/leaderboard?platformName=mobile&gameType=zuv&limit=50";
const std::string kSubmit = kFakeBase + "/api/leaderboard/points";

// A gem answer of 600,000 bytes.
const std::string kBigGems = R"({"coin":5,"pad":")" + std::string(600000 - 19, 'x') + R"("})";

FakeHttpAnswer Ok(std::string body, long status = 200) { return {status, std::move(body), {}, 1, 0}; }
FakeHttpAnswer Status(long status, std::string body = {}) { return {status, std::move(body), {}, 1, 0}; }
// Status 0 means that no HTTP answer came at all. The error text in the third field then takes the
// place of the status line in what the clients log.
FakeHttpAnswer Down() { return {0, {}, "Couldn't connect to server", 1, 0}; }

/// One answer to an integer read, what reaches the callback, and the line that must be logged.
struct IntCase {
    const char* name;
    FakeHttpAnswer answer;
    // An empty optional means that the callback must not run at all, which is different from being
    // called with 0.
    std::optional<int> reported;
    LogLevel level;
    std::string line;
};

class ApiAnswerTest : public WebTest {
protected:
    // Bound while the fixture is constructed, which is possible because the WebTest base, and the
    // transport it provides, are built first.
    FakeHttpTransport& fake = Fake();
};

// Points may come as a bare number or as an object. White space and a sign are accepted around one
// number, but a second number is not. An object without totalPoints still reports 0, whereas a
// body that cannot be read reports nothing and logs an error. 2147483647 is the last value
// accepted; one more is refused instead of wrapped. The logged body has its control characters
// escaped, so a line break appears as a backslash and an n.
TEST_F(ApiAnswerTest, PointsAnswers) {
    const IntCase cases[] = {
        {"bare", Ok("1234"), 1234, LogLevel::Info, "Points Response: 1234"},
        {"white space around", Ok(" \n 42\t "), 42, LogLevel::Info, "Points Response:  \\n 42\\t "},
        {"minus sign", Ok("-17"), -17, LogLevel::Info, "Points Response: -17"},
        {"plus sign", Ok("+8"), 8, LogLevel::Info, "Points Response: +8"},
        {"largest", Ok("2147483647"), 2147483647, LogLevel::Info, "Points Response: 2147483647"},
        {"out of range", Ok("2147483648"), std::nullopt, LogLevel::Error, "Could not parse Points: 2147483648"},
        {"object", Ok(R"({"userId":3,"totalPoints":300})"), 300, LogLevel::Info,
         R"(Points Response: {"userId":3,"totalPoints":300})"},
        {"object without total", Ok(R"({"userId":3})"), 0, LogLevel::Info, R"(Points Response: {"userId":3})"},
        {"empty", Ok(""), std::nullopt, LogLevel::Error, "Could not parse Points: "},
        {"a word", Ok("lots"), std::nullopt, LogLevel::Error, "Could not parse Points: lots"},
        {"two numbers", Ok("4 2"), std::nullopt, LogLevel::Error, "Could not parse Points: 4 2"},
        {"array", Ok("[5]"), std::nullopt, LogLevel::Error, "Could not parse Points: [5]"},
        {"unauthorised", Status(401), std::nullopt, LogLevel::Error, "Fetch Points Failed: HTTP/1.1 401 Unauthorized"},
        {"no connection", Down(), std::nullopt, LogLevel::Error, "Fetch Points Failed: Couldn't connect to server"},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so a line logged by an earlier answer cannot satisfy this one.
        w.log.Clear();
        fake.Queue(kPoints, c.answer);
        // Declared inside the loop so that it starts empty for each case; a value left from the
        // case before would hide a callback that never ran.
        std::optional<int> got;
        Run(EconomyAPI::FetchUserPoints("zuv", [&](int p) { got = p; }));
        EXPECT_EQ(got, c.reported);
        EXPECT_TRUE(Logged(c.level, c.line));
    }
}

// Gems, unlike points, must come as an object, so a bare 1000 is among the refused bodies below.
// The large answer shows that only the log line is shortened: its JSON closes at the very last
// byte, so it could not yield 5 if the text were cut before it was read. The size noted after the
// excerpt is that of the whole body.
TEST_F(ApiAnswerTest, GemBalanceAnswers) {
    const IntCase cases[] = {
        {"balance", Ok(R"({"userId":3,"coin":1000})"), 1000, LogLevel::Info,
         R"(Gem Response: {"userId":3,"coin":1000})"},
        {"unknown members", Ok(R"({"coin":5,"extra":[1]})"), 5, LogLevel::Info,
         R"(Gem Response: {"coin":5,"extra":[1]})"},
        {"without coin", Ok(R"({"userId":3})"), 0, LogLevel::Info, R"(Gem Response: {"userId":3})"},
        {"a 600 KB answer is logged cut", Ok(kBigGems), 5, LogLevel::Info,
         "Gem Response: " + kBigGems.substr(0, LOG_EXCERPT_BYTES) + "... (600000 bytes)"},
        {"unauthorised", Status(401, R"({"error":"no"})"), std::nullopt, LogLevel::Error,
         "Fetch Gems Failed: HTTP/1.1 401 Unauthorized"},
        {"no connection", Down(), std::nullopt, LogLevel::Error, "Fetch Gems Failed: Couldn't connect to server"},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.name);
        w.log.Clear();
        fake.Queue(kGems, c.answer);
        std::optional<int> got;
        Run(EconomyAPI::FetchGemBalance([&](int g) { got = g; }));
        EXPECT_EQ(got, c.reported);
        EXPECT_TRUE(Logged(c.level, c.line));
    }
    // Bodies the reader refuses or that hold no record report nothing; one nested 60,000 deep
    // or holding 100,000 members is refused while it is read.
    const std::pair<std::string, std::string> refused[] = {
        {"", "the answer was empty"},
        {"1000", "expected an object, found number"},
        {"[]", "expected an object, found array"},
        {"{broken", ""},
        {R"({"coin":"many"})", "member 'coin': expected an integer, found string"},
        {R"({"coin":3000000000})", "member 'coin': integer out of range: 3000000000"},
        {ObjectWithNested(60000, "", "\"coin\":5"), "JSON nested deeper than 64 levels"},
        {"{" + ManyMembers(100000) + ",\"coin\":5}", "JSON object with more than 1000 members"},
    };
    for (const auto& [body, error] : refused) {
        // Some of these bodies are very large, so the trace shows just their first 60 characters.
        SCOPED_TRACE(body.substr(0, 60));
        w.log.Clear();
        fake.Queue(kGems, Ok(body));
        bool called = false;
        Run(EconomyAPI::FetchGemBalance([&](int) { called = true; }));
        EXPECT_FALSE(called);
        // Has to stop the test when the count is wrong, because the next check reads element 0.
        ASSERT_EQ(LinesStartingWith("Gem Parse Error: ").size(), 1u);
        // An empty expected text means that the exact wording is left open, as for the broken
        // JSON; the line count above still applies to it.
        if (!error.empty()) {
            EXPECT_EQ(LinesStartingWith("Gem Parse Error: ")[0], "Gem Parse Error: " + error);
        }
    }
}

// An empty list and no report at all are different results here. An object without assets, or an
// empty body, reports an empty list, though the same empty body is an error for the gem balance. A
// list with one id of the wrong type is refused as a whole. Entries whose id is empty, null or
// missing are merely skipped, and the rest keep their order.
TEST_F(ApiAnswerTest, AssetListAnswers) {
    struct Case {
        const char* name;
        FakeHttpAnswer answer;
        std::optional<std::vector<std::string>> reported;
        std::string errorPrefix;  // empty when none is logged
    };
    using Ids = std::vector<std::string>;
    const Case cases[] = {
        {"ids in the server's order, empty and missing ids left out",
         Ok(R"({"assets":[{"id":1,"assetId":"royal_card","name":"Royal","type":"card","coin":600},)"
            R"({"id":2,"assetId":""},{"id":3},{"id":4,"assetId":null},{"assetId":"green_board"}]})"),
         Ids{"royal_card", "green_board"}, ""},
        {"every entry without an id", Ok(R"({"assets":[{"id":1},{"id":2,"name":"x"}]})"), Ids{}, ""},
        {"no entries", Ok(R"({"assets":[]})"), Ids{}, ""},
        {"no list", Ok(R"({"userId":3})"), Ids{}, ""},
        {"empty body", Ok(""), Ids{}, ""},
        {"a bare list", Ok(R"([{"assetId":"royal_card"}])"), std::nullopt, "Assets Parse Error: "},
        {"an id that is not text", Ok(R"({"assets":[{"assetId":7}]})"), std::nullopt, "Assets Parse Error: "},
        {"nested 60,000 deep", Ok(ObjectWithNested(60000, R"("assets":[{"assetId":"royal_card"}])", "")), std::nullopt,
         "Assets Parse Error: JSON nested deeper than 64 levels"},
        {"server error", Status(500), std::nullopt, "Fetch Assets Failed: HTTP/1.1 500 Internal Server Error"},
        {"no connection", Down(), std::nullopt, "Fetch Assets Failed: Couldn't connect to server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.log.Clear();
        fake.Queue(kAssets, c.answer);
        std::optional<Ids> got;
        Run(EconomyAPI::FetchMyAssets([&](Ids ids) { got = std::move(ids); }));
        EXPECT_EQ(got, c.reported);
        // The raw answer is logged before it is known to be readable, so bodies that then fail to
        // parse count too. Error statuses and failed connections log no such line.
        EXPECT_EQ(LinesStartingWith("Assets Response: ").size(), c.answer.status == 200 ? 1u : 0u);
        if (!c.errorPrefix.empty()) {
            EXPECT_EQ(LinesStartingWith(c.errorPrefix).size(), 1u);
        }
    }
}

// The outcome depends on the status and not on the body: a 200 that carries \"success\":false
// still counts as bought. A failed connection has status 0, which is also below 400, yet it must
// count as a failure, so a test on the number alone would not be enough.
TEST_F(ApiAnswerTest, PurchaseCountsEveryStatusBelow400AsSuccess) {
    struct Case {
        const char* name;
        FakeHttpAnswer answer;
        bool success;
        std::string line;
    };
    const Case cases[] = {
        {"ok with an error message in JSON", Ok(R"({"success":false,"error":"not enough gems"})"), true, ""},
        {"created, no body", Ok("", 201), true, ""},
        {"refused", Status(400, R"({"error":"owned"})"), false, "Asset Buy Failed: HTTP/1.1 400 Bad Request"},
        {"no connection", Down(), false, "Asset Buy Failed: Couldn't connect to server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.log.Clear();
        fake.Queue(kBuy, c.answer);
        // Both callbacks are counted, so a case fails if the wrong one runs, if both run, or if
        // one runs twice.
        int successes = 0, failures = 0;
        Run(EconomyAPI::BuyAsset("royal_card", "card", "Royal Cards", 600, [&] { ++successes; }, [&] { ++failures; }));
        EXPECT_EQ(successes, c.success ? 1 : 0);
        EXPECT_EQ(failures, c.success ? 0 : 1);
        if (!c.line.empty()) {
            EXPECT_TRUE(Logged(LogLevel::Error, c.line));
        }
    }
}

// There are three ways out. A readable answer calls onSuccess, even with no rows; an HTTP or
// connection error calls onFailure; and a body that cannot be parsed calls neither and just logs,
// so a caller waiting for one of the two hears nothing. The warning separates a missing or null
// list from one that is present but empty. In the first case the row with 10 points stays ahead of
// the one with 900, so the client does not sort.
TEST_F(ApiAnswerTest, LeaderboardAnswers) {
    constexpr const char* kWarning = "JSON parsed but 'leaderboard' field was null or empty.";
    struct Case {
        const char* name;
        FakeHttpAnswer answer;
        std::optional<std::vector<std::string>> names;  // what reaches onSuccess
        std::optional<std::string> failure;            // what reaches onFailure
        bool warned;
        std::string errorLine;  // exact, or a prefix ending in ": "
    };
    using Names = std::vector<std::string>;
    const Case cases[] = {
        {"rows in the server's order",
         Ok(R"({"leaderboard":[{"placement":1,"userId":4,"points":10,"username":"Low","country":"LK"},)"
            R"({"placement":2,"userId":5,"points":900,"username":"High","country":"LK"}]})"),
         Names{"Low", "High"}, std::nullopt, false, ""},
        {"an empty list", Ok(R"({"leaderboard":[]})"), Names{}, std::nullopt, false, ""},
        {"no list", Ok(R"({"rows":[]})"), Names{}, std::nullopt, true, ""},
        {"a null list", Ok(R"({"leaderboard":null})"), Names{}, std::nullopt, true, ""},
        {"empty body", Ok(""), Names{}, std::nullopt, true, ""},
        {"a bare list", Ok(R"([{"username":"x"}])"), std::nullopt, std::nullopt, false, "Leaderboard Parse Error: "},
        {"not JSON", Ok("<html>busy</html>"), std::nullopt, std::nullopt, false, "Leaderboard Parse Error: "},
        {"nested 60,000 deep", Ok(ObjectWithNested(60000, R"("leaderboard":[])", "")), std::nullopt, std::nullopt,
         false, "Leaderboard Parse Error: JSON nested deeper than 64 levels"},
        {"server error with a body", Status(500, "oops"), std::nullopt, "HTTP/1.1 500 Internal Server Error", false,
         "Leaderboard Fetch Error: HTTP/1.1 500 Internal Server Error | oops"},
        {"no connection, so no body", Down(), std::nullopt, "Couldn't connect to server", false,
         "Leaderboard Fetch Error: Couldn't connect to server | "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.log.Clear();
        fake.Queue(kBoard, c.answer);
        std::optional<Names> names;
        std::optional<std::string> failure;
        Run(LeaderboardAPI::FetchLeaderboard(
            [&](std::vector<LeaderboardAPI::LeaderboardEntryAPI> rows) {
                // Makes the optional hold a list before any row is added. Without it, a success
                // with no rows would look the same as a callback that never ran.
                names.emplace();
                for (const auto& r : rows) names->push_back(r.username);
            },
            [&](std::string error) { failure = std::move(error); }));
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(failure, c.failure);
        // Compares in both directions: the warning must also be absent where it is not expected,
        // as with the list that is present but empty.
        EXPECT_EQ(Logged(LogLevel::Warning, kWarning), c.warned);
        // Lines ending in \": \" are prefixes whose remainder is left open. The line for the
        // failed connection ends in \"| \" instead, so it is matched exactly and proves that the
        // part for the body is empty.
        if (c.errorLine.ends_with(": ")) {
            EXPECT_EQ(LinesStartingWith(c.errorLine).size(), 1u);
        } else if (!c.errorLine.empty()) {
            EXPECT_TRUE(Logged(LogLevel::Error, c.errorLine));
        }
    }
}

// The stored 120 plus 50 gives 170, and both entries must show it. The listener receives the new
// total first, and the callback, which reads the total for itself, finds it already stored.
TEST_F(ApiAnswerTest, ASubmissionRaisesTheStoredTotalAndAnnouncesItBeforeItsCallback) {
    PlayerPrefs::SetInt(PlayerStats::PREF_TOTAL_SCORE, 120);
    PlayerPrefs::SetInt("UserId", 7);
    std::vector<std::string> order;
    // OnScoreChanged outlives the test, and this listener refers to the local list, so it must be
    // removed by its id before the test returns.
    const uint32_t id = PlayerStats::OnScoreChanged.AddListener([&](int total) { order.push_back("changed " + std::to_string(total)); });
    fake.Queue(kSubmit, Ok(R"({"success":true})"));
    Run(LeaderboardAPI::SubmitScore(50, [&] { order.push_back("success " + std::to_string(PlayerStats::TotalScore())); },
                                    [&] { order.push_back("failure"); }));
    EXPECT_EQ(order, (std::vector<std::string>{"changed 170", "success 170"}));
    EXPECT_TRUE(Logged(LogLevel::Info, "Score Submitted! (ID: 7, Points: 50)"));

    // A failed submission leaves the total alone; no user id submits 0 and still raises it.
    order.clear();
    fake.Queue(kSubmit, Status(403));
    Run(LeaderboardAPI::SubmitScore(50, [&] { order.push_back("success"); }, [&] { order.push_back("failure"); }));
    // The listener is still attached, so a list holding nothing but \"failure\" also proves that
    // no change was announced.
    EXPECT_EQ(order, std::vector<std::string>{"failure"});
    EXPECT_EQ(PlayerStats::TotalScore(), 170);
    EXPECT_TRUE(Logged(LogLevel::Error, "Score Submit Error: HTTP/1.1 403 Forbidden"));

    PlayerPrefs::DeleteKey("UserId");
    fake.Queue(kSubmit, Ok(""));
    // Both callbacks may be left empty, and a 200 without a body is enough for the points to
    // count: 170 becomes 180.
    Run(LeaderboardAPI::SubmitScore(10, {}, {}));
    EXPECT_EQ(fake.Sent().back().body, R"({"userId":0,"points":10,"platformName":"mobile","gameType":"zuv"})");
    EXPECT_EQ(PlayerStats::TotalScore(), 180);
    PlayerStats::OnScoreChanged.RemoveListener(id);
}

// 2147483600 plus 100 would be 53 past the largest int, so the total is held at 2147483647. A
// plain int addition would overflow here, which is undefined in C++.
TEST_F(ApiAnswerTest, TheTotalStopsAtTheEndOfItsRangeInsteadOfWrapping) {
    PlayerPrefs::SetInt(PlayerStats::PREF_TOTAL_SCORE, 2147483600);
    fake.Queue(kSubmit, Ok(""));
    Run(LeaderboardAPI::SubmitScore(100, {}, {}));
    EXPECT_EQ(PlayerStats::TotalScore(), 2147483647);
}

// No answers are queued, so all six requests stay open side by side and share one clock. They are
// checked just before the limit, at 29.9 s, and just after it, at 30.1 s.
TEST_F(ApiAnswerTest, EveryRequestThatGetsNoAnswerFailsAfter30Seconds) {
    int failures = 0;
    std::optional<std::string> boardFailure;
    host->StartCoroutine(EconomyAPI::FetchGemBalance([&](int) { ++failures; }));
    host->StartCoroutine(EconomyAPI::FetchMyAssets([&](auto) { ++failures; }));
    host->StartCoroutine(EconomyAPI::FetchUserPoints("zuv", [&](int) { ++failures; }));
    host->StartCoroutine(EconomyAPI::BuyAsset("a", "card", "a", 1, {}, [&] { ++failures; }));
    host->StartCoroutine(LeaderboardAPI::FetchLeaderboard({}, [&](std::string e) { boardFailure = e; }));
    host->StartCoroutine(LeaderboardAPI::SubmitScore(5, {}, [&] { ++failures; }));
    w.RunFor(29.9);
    EXPECT_EQ(HttpClient::Current().InFlight(), 6u);
    // The prefix covers the gem, asset and point fetches, which must not have reported a failure
    // this early.
    EXPECT_EQ(LinesStartingWith("Fetch").size(), 0u);
    w.RunFor(0.2);
    EXPECT_EQ(HttpClient::Current().InFlight(), 0u);
    // The three fetch callbacks raise the same counter, so exactly 2 also shows that none of them
    // was called with a made-up value after the time-out.
    EXPECT_EQ(failures, 2);  // the purchase's and the submission's failure callbacks
    EXPECT_EQ(boardFailure, "Request timeout");
    for (const char* line : {"Fetch Gems Failed: Request timeout", "Fetch Assets Failed: Request timeout",
                             "Fetch Points Failed: Request timeout", "Asset Buy Failed: Request timeout",
                             "Leaderboard Fetch Error: Request timeout | ", "Score Submit Error: Request timeout"})
        EXPECT_TRUE(Logged(LogLevel::Error, line)) << line;
}

// A request runs as a coroutine of the component that started it. When that object is destroyed or
// switched off, the request has to be dropped along with it: no callback, no event, no change to
// the total and no log line, even though a successful answer was on its way.
TEST_F(ApiAnswerTest, AnAnswerWhoseOwnerIsGoneIsNeverHandled) {
    struct Case {
        const char* name;
        std::function<void(GameObject*)> leave;
    };
    const Case cases[] = {
        {"destroyed", [](GameObject* g) { Destroy(g); }},
        {"deactivated", [](GameObject* g) { g->SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerPrefs::SetInt(PlayerStats::PREF_TOTAL_SCORE, 120);
        // Uses a host of its own, because the case destroys or deactivates it and the fixture's
        // host must survive for the next one.
        auto* owner = GameObject::Create("Table")->AddComponent<RequestHost>();
        // The fourth value is 5 where the helpers above use 1, which keeps the answer outstanding
        // through the single frame stepped before the owner leaves.
        fake.Queue(kSubmit, {200, "", {}, 5, 0});
        // The transport's count keeps growing from case to case, so the check compares it with the
        // value before this request.
        const size_t cancelledBefore = fake.Cancelled();
        int events = 0, callbacks = 0;
        const uint32_t id = PlayerStats::OnScoreChanged.AddListener([&](int) { ++events; });
        w.log.Clear();
        owner->StartCoroutine(LeaderboardAPI::SubmitScore(50, [&] { ++callbacks; }, [&] { ++callbacks; }));
        w.Step();
        c.leave(owner->gameObject());
        // Runs well past the moment the answer would have been delivered, so a late delivery would
        // show up in the checks below.
        w.RunFor(0.5);
        EXPECT_EQ(fake.Cancelled(), cancelledBefore + 1) << "the request is released";
        EXPECT_EQ(HttpClient::Current().InFlight(), 0u);
        EXPECT_EQ(callbacks, 0);
        EXPECT_EQ(events, 0);
        EXPECT_EQ(PlayerStats::TotalScore(), 120);
        EXPECT_TRUE(w.log.Lines().empty());
        PlayerStats::OnScoreChanged.RemoveListener(id);
    }
}

// A small record for reading JSON: the macro below names the members to be read, and they match
// the keys in the test's text. The second row there has no points and is still accepted.
struct Entry {
    std::string username;
    int points = 0;
};
ZUV_JSON_RECORD(Entry, username, points)

TEST_F(ApiAnswerTest, JsonHelperReadsATopLevelArray) {
    EXPECT_TRUE(JsonHelper::FromJson<Entry>("[]").empty());
    const auto rows = JsonHelper::FromJson<Entry>(R"([{"username":"A","points":3},{"username":"B"}])");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].points, 3);
    EXPECT_EQ(rows[1].username, "B");
    // A top-level object and an array that breaks off are both errors rather than empty lists. The
    // kind of exception is left open.
    EXPECT_ANY_THROW(JsonHelper::FromJson<Entry>("{\"username\":\"A\"}"));
    EXPECT_ANY_THROW(JsonHelper::FromJson<Entry>("[1,"));
}

}  // namespace
}  // namespace zuv::test
