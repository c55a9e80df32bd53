/*
 * Checks which requests the server lets through and what it logs about them. The tests share one
 * endpoint table and send each entry through a small helper, first with a token from a fresh login
 * and then with a range of missing or wrong credentials. Further tests bypass the client to send
 * malformed headers, vary the query strings and path spellings, and compare the captured log with
 * the requests made. Refusals are also checked for side effects, by reading the gems and points
 * back afterwards.
 */
#include "Tests/Tools/zuv-api/ApiFixture.h"

#include <algorithm>

namespace ZuvApiTest {
namespace {

using AccessTest = ApiFixture;

struct Endpoint {
    std::string method;
    std::string path;
    std::string body;
};

// Each entry must succeed for a newly registered user. The purchase costs 600 of the 1000 starting
// gems, and userId 0 is accepted in place of the sender's own id.
const std::vector<Endpoint> AUTHORISED_ENDPOINTS = {
    {"GET", GEMS_PATH, ""},
    {"GET", ASSETS_PATH, ""},
    {"GET", POINTS_PATH, ""},
    {"GET", LEADERBOARD_PATH, ""},
    {"POST", "/api/assets/buy", R"({"type":"card","name":"royal_card","id":"royal_card","coin":600,"gametype":"zuv"})"},
    {"POST", "/api/leaderboard/points", R"({"userId":0,"points":50,"platformName":"mobile","gameType":"zuv"})"},
};

// Any method other than GET is sent as a POST, and the body is used only then. A null token sends
// no Authorization header.
Answer Send(const ApiClient& client, const Endpoint& endpoint, const std::string* token)
{
    return endpoint.method == "GET" ? client.Get(endpoint.path, token) : client.Post(endpoint.path, endpoint.body, token);
}

TEST_F(AccessTest, EveryEndpointAnswersItsOwner)
{
    const Account account = Client().Login("Nimal");
    for (const Endpoint& endpoint : AUTHORISED_ENDPOINTS) {
        const Answer answer = Send(Client(), endpoint, &account.token);
        EXPECT_EQ(answer.status, 200) << endpoint.method << " " << endpoint.path << ": " << answer.body;
        EXPECT_TRUE(answer.Parsed().is_object()) << answer.body;
    }
    EXPECT_EQ(Client().Get("/ping", nullptr).status, 200);
}

TEST_F(AccessTest, RefusesRequestsWithoutAValidBearerToken)
{
    const Account account = Client().Login("Nimal");
    std::string altered = account.token;
    // Changes exactly one character and keeps the length: a final '0' becomes '1', anything else
    // becomes '0', so the result differs from the real token in every case.
    altered.back() = altered.back() == '0' ? '1' : '0';
    const std::string empty;
    const std::string wrong = "not-a-token";
    const std::string settingsToken = "local-settings-token";

    struct Credential {
        const char* what;
        const std::string* token;
    };
    // A null pointer leaves the header out, while the empty string still sends the scheme with
    // nothing after it, so these are two separate cases.
    const std::vector<Credential> credentials = {
        {"missing", nullptr}, {"empty", &empty}, {"wrong", &wrong}, {"one digit off", &altered},
        {"the settings credential", &settingsToken},
    };
    for (const Endpoint& endpoint : AUTHORISED_ENDPOINTS) {
        for (const Credential& credential : credentials) {
            const Answer answer = Send(Client(), endpoint, credential.token);
            EXPECT_EQ(answer.status, 401) << endpoint.path << " with a " << credential.what << " token";
        }
    }
    // Nothing the refused requests asked for happened.
    EXPECT_EQ(Client().Gems(account), 1000);
    EXPECT_EQ(Client().TotalPoints(account), 0);
}

TEST_F(AccessTest, ARawHeaderWithoutTheBearerSchemeIsRefused)
{
    const Account account = Client().Login("Nimal");
    // In turn: the token with no scheme, a different scheme, and the right scheme without the
    // space that must follow it.
    for (const std::string& header : {account.token, "Basic " + account.token, "Bearer" + account.token}) {
        // ApiClient puts "Bearer " in front of every token, so these headers need a plain HTTP
        // client.
        httplib::Client raw("127.0.0.1", Port());
        const auto result = raw.Get(GEMS_PATH, {{"Authorization", header}});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 401) << header.substr(0, 8);
    }
}

TEST_F(AccessTest, AnswersOnlyTheQueryTheClientSends)
{
    const Account account = Client().Login("Nimal");
    // Parameter names are case-sensitive and their spelling differs by endpoint: gems and assets
    // take gametype, points and leaderboard take gameType. The list also covers absent parameters,
    // another platform, and a limit that is missing, not a number or zero.
    const std::vector<std::string> paths = {
        "/api/gems/coins?gameType=zuv&platformName=mobile",
        "/api/gems/coins",
        "/api/assets?gametype=zuv&platformname=desktop",
        "/api/users/points/total?gametype=zuv",
        "/api/leaderboard?platformname=mobile&gametype=zuv&limit=50",
        "/api/leaderboard?platformName=mobile&gameType=zuv",
        "/api/leaderboard?platformName=mobile&gameType=zuv&limit=fifty",
        "/api/leaderboard?platformName=mobile&gameType=zuv&limit=0",
    };
    for (const std::string& path : paths) {
        EXPECT_EQ(Client().Get(path, &account.token).status, 400) << path;
    }
    // Paths must match exactly, so a change of case or a trailing slash gives 404 instead of
    // reaching registration.
    for (const char* path : {"/API/users", "/api/Users", "/api/users/"}) {
        EXPECT_EQ(Client().Post(path, R"({"username":"A","phoneNumber":"1"})", nullptr).status, 404) << path;
    }
}

TEST_F(AccessTest, LogsEachRequestWithoutItsCredentials)
{
    const Account account = Client().Login("Nimal");
    Client().Get(GEMS_PATH, &account.token);
    const std::string settingsToken = "local-settings-token";
    Client().Get(SETTINGS_PATH, &settingsToken);
    Client().Get("/nowhere", nullptr);
    StopServer();

    // Worker threads write their line after answering, so lines of back-to-back requests
    // may swap places: compare them as a set.
    std::vector<std::string> lines = LogLines();
    // The logged path has no query string: the request for GEMS_PATH appears as "GET
    // /api/gems/coins 200". The login is logged as 201 because it creates the user.
    std::vector<std::string> expected = {
        "POST /api/users 201", "GET /api/gems/coins 200", "GET /api/apps/settings/by-token 200", "GET /nowhere 404"};
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(account.token), std::string::npos) << line;
        EXPECT_EQ(line.find(settingsToken), std::string::npos) << line;
    }
}

} // namespace
} // namespace ZuvApiTest
