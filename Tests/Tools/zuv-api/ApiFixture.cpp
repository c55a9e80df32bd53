/*
 * Runs a real server for each test and gives the tests a typed HTTP client for it. Setup starts
 * the server on a free port over a database in a temporary directory, then connects a client to
 * the port it got. The request helpers build JSON bodies, attach the bearer token and turn every
 * outcome into a status and body. Log lines arrive from server threads and are collected under a
 * mutex.
 */
#include "Tests/Tools/zuv-api/ApiFixture.h"

#include <cstdlib>

namespace ZuvApiTest {

TempDir::TempDir()
{
    // mkdtemp overwrites the X characters in place, so it needs a writable string, and the final
    // name is read back from that string.
    std::string pattern = (std::filesystem::temp_directory_path() / "zuv-api-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    path = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload reports failure without throwing, which matters inside a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

ApiClient::ApiClient(int port) : client("127.0.0.1", port)
{
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
}

namespace {

Answer ToAnswer(const httplib::Result& result)
{
    // A request that got no reply becomes status 0 with the error text as its body, so tests can
    // compare statuses without a separate transport check.
    if (!result) {
        return {0, "transport error: " + httplib::to_string(result.error())};
    }
    return {result->status, result->body};
}

httplib::Headers AuthHeaders(const std::string* token)
{
    httplib::Headers headers;
    if (token) {
        headers.emplace("Authorization", "Bearer " + *token);
    }
    return headers;
}

} // namespace

Answer ApiClient::Get(const std::string& path, const std::string* token) const
{
    return ToAnswer(client.Get(path, AuthHeaders(token)));
}

Answer ApiClient::Post(const std::string& path, const std::string& body, const std::string* token,
    const std::string& contentType) const
{
    return ToAnswer(client.Post(path, AuthHeaders(token), body, contentType));
}

Answer ApiClient::Register(const std::string& username, const std::string& phone) const
{
    const Json body = {{"username", username}, {"phoneNumber", phone}, {"countryCode", "+94"}, {"country", "LKR"},
        {"platformName", "mobile"}, {"email", "filler"}};
    return Post("/api/users", body.dump(), nullptr);
}

Account ApiClient::Login(const std::string& username, const std::string& phone) const
{
    const Answer answer = Register(username, phone);
    // Both 201 for a new user and 200 for a known one count as a login.
    EXPECT_LT(answer.status, 400) << answer.body;
    // A JSON object without "user" yields id 0 and empty strings.
    const Json user = answer.Parsed().value("user", Json::object());
    return {user.value("id", 0), user.value("username", ""), user.value("authToken", "")};
}

Answer ApiClient::Buy(const Account& account, const std::string& id, const std::string& type, int coin) const
{
    const Json body = {{"type", type}, {"name", id}, {"id", id}, {"coin", coin}, {"gametype", "zuv"}};
    return Post("/api/assets/buy", body.dump(), &account.token);
}

Answer ApiClient::SubmitPoints(const Account& account, long long points, long long userId) const
{
    const Json body = {{"userId", userId}, {"points", points}, {"platformName", "mobile"}, {"gameType", "zuv"}};
    return Post("/api/leaderboard/points", body.dump(), &account.token);
}

int ApiClient::Gems(const Account& account) const
{
    const Answer answer = Get(GEMS_PATH, &account.token);
    EXPECT_EQ(answer.status, 200) << answer.body;
    return answer.Parsed().value("coin", -1);
}

int ApiClient::TotalPoints(const Account& account) const
{
    const Answer answer = Get(POINTS_PATH, &account.token);
    EXPECT_EQ(answer.status, 200) << answer.body;
    return answer.Parsed().value("totalPoints", -1);
}

void ApiFixture::SetUp()
{
    StartServer({});
}

void ApiFixture::TearDown()
{
    // The server has to go here, while the log mutex and lines still exist: they are declared
    // after it, so member destruction would remove them first and leave the log sink with dangling
    // references.
    client.reset();
    server.reset();
}

void ApiFixture::StartServer(ZuvApi::ApiConfig config)
{
    // On a restart the old server is gone before the new one opens the same database file.
    // Collected log lines are kept.
    client.reset();
    server.reset();
    config.host = "127.0.0.1";
    // Port 0 makes the system pick a free port, which is known only after Start succeeds.
    config.port = 0;
    config.dbPath = DbPath().string();
    config.logSink = [this](const std::string& line) {
        std::lock_guard lock(logMutex);
        logLines.push_back(line);
    };
    server = std::make_unique<ZuvApi::ApiServer>(std::move(config));
    std::string error;
    // A failed assertion returns from this function, so the client stays null.
    ASSERT_TRUE(server->Start(error)) << error;
    client = std::make_unique<ApiClient>(server->Port());
}

void ApiFixture::StopServer()
{
    server->Stop();
}

std::vector<std::string> ApiFixture::LogLines() const
{
    std::lock_guard lock(logMutex);
    return logLines;
}

} // namespace ZuvApiTest
