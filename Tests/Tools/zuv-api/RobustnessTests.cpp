/*
 * Puts the server under bad input, parallel load, restarts and failed starts. After bad input the
 * tests ping the server and read balances back, to show that it still serves and that nothing
 * changed. The parallel tests give each thread its own client, join them all and only then compare
 * totals, so lost updates or double charges show up as wrong numbers. The last tests build servers
 * without the fixture, because they need Start to fail.
 */
#include "Tests/Tools/zuv-api/ApiFixture.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

namespace ZuvApiTest {
namespace {

using RobustnessTest = ApiFixture;

constexpr char NUL_LITERAL[] = "{\"username\":\"A\0\",\"phoneNumber\":\"1\"}";
// The explicit length keeps the bytes after the embedded NUL; building from the pointer alone
// would stop at the A. Subtracting 1 drops the literal's own terminator.
const std::string WITH_NUL(NUL_LITERAL, sizeof NUL_LITERAL - 1);

// A depth of 2 gives [[]].
std::string Nested(size_t depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST_F(RobustnessTest, BadBodiesAreRefusedAndTheServerKeepsServing)
{
    const Account account = Client().Login("Nimal");
    struct Case {
        const char* what;
        std::string path;
        std::string body;
        std::string contentType;
        int status;
    };
    const std::string json = "application/json";
    // Sizes are chosen so that each body reaches the intended check. Nesting 7000 deep takes 14000
    // bytes, under the 16 KiB bound, so it tests the parser and not the size limit. The 17 KiB
    // body is valid JSON after its spaces, so 413 can only come from its length.
    const std::vector<Case> cases = {
        {"broken JSON", "/api/users", R"({"username":"A",)", json, 400},
        {"empty body", "/api/users", "", json, 400},
        {"an array", "/api/users", R"(["username","A"])", json, 400},
        {"a bare number", "/api/assets/buy", "42", json, 400},
        {"null", "/api/leaderboard/points", "null", json, 400},
        {"invalid UTF-8", "/api/users", "{\"username\":\"\xff\xfe\",\"phoneNumber\":\"1\"}", json, 400},
        {"a NUL byte", "/api/users", WITH_NUL, json, 400},
        {"deep nesting", "/api/users", Nested(7000), json, 400},
        {"not JSON content", "/api/users", R"({"username":"A","phoneNumber":"1"})", "text/plain", 415},
        {"oversized", "/api/users", std::string(17 * 1024, ' ') + "{}", json, 413},
        {"oversized and authorised", "/api/leaderboard/points", std::string(64 * 1024, 'x'), json, 413},
    };
    for (const Case& c : cases) {
        const Answer answer = Client().Post(c.path, c.body, &account.token, c.contentType);
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
        // Pinging after every case ties a crash or hang to the body that caused it.
        EXPECT_EQ(Client().Get("/ping", nullptr).status, 200) << "after " << c.what;
    }
    EXPECT_EQ(Client().Gems(account), 1000);
    EXPECT_EQ(Client().TotalPoints(account), 0);
    EXPECT_EQ(Client().Login("Kamala", "0777654321").username, "Kamala");
}

TEST_F(RobustnessTest, AnOversizedChunkedBodyIsRefused)
{
    httplib::Client raw("127.0.0.1", Port());
    const std::string chunk(4096, ' ');
    size_t sent = 0;
    // A content provider without a length makes httplib send the body in chunks with no
    // Content-Length, so the server can notice the size only while reading.
    const auto result = raw.Post(
        "/api/users",
        [&](size_t, httplib::DataSink& sink) {
            // Sends 16 chunks of 4096 bytes, 64 KiB in all, and then ends the body.
            if (sent < 64 * 1024) {
                sent += chunk.size();
                return sink.write(chunk.data(), chunk.size());
            }
            sink.done();
            return true;
        },
        "application/json");
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    // Any client error will do here; the exact status is left open.
    EXPECT_GE(result->status, 400);
    EXPECT_LT(result->status, 500);
    EXPECT_EQ(Client().Get("/ping", nullptr).status, 200);
    EXPECT_EQ(Client().Login("Nimal").username, "Nimal");
}

TEST_F(RobustnessTest, ABodyJustUnderTheBoundIsRead)
{
    // 16320 spaces plus 47 bytes of JSON make 16367, which is 17 below 16 KiB. Leading spaces are
    // legal JSON, so the body still parses.
    const std::string padding(16 * 1024 - 64, ' ');
    const Answer answer = Client().Post("/api/users", padding + R"({"username":"Nimal","phoneNumber":"0771234567"})", nullptr);
    EXPECT_EQ(answer.status, 201) << answer.body;
}

TEST_F(RobustnessTest, ConcurrentClientsKeepEveryBalanceExact)
{
    constexpr int THREADS = 8;
    constexpr int ROUNDS = 25;
    std::vector<Account> accounts;
    for (int i = 0; i < THREADS; ++i) {
        accounts.push_back(Client().Login("Player" + std::to_string(i), "077000000" + std::to_string(i)));
    }

    // Threads only count failures; the checks run on the main thread after the join.
    std::atomic<int> failures = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < THREADS; ++i) {
        // The index is captured by value because the loop changes it while threads are running.
        threads.emplace_back([&, i] {
            const ApiClient client(Port());
            for (int round = 0; round < ROUNDS; ++round) {
                // Each thread writes its own total and then reads the list covering all players,
                // so reads and writes overlap across threads.
                failures += client.SubmitPoints(accounts[i], i + 1, accounts[i].id).status == 200 ? 0 : 1;
                failures += client.Get(LEADERBOARD_PATH, &accounts[i].token).status == 200 ? 0 : 1;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, 0);
    for (int i = 0; i < THREADS; ++i) {
        // Thread i submits i + 1 points 25 times, so the totals run from 25 for the first player
        // to 200 for the last. A lost update would leave a smaller number.
        EXPECT_EQ(Client().TotalPoints(accounts[i]), ROUNDS * (i + 1)) << accounts[i].username;
    }
}

TEST_F(RobustnessTest, ConcurrentPurchasesOfOneSkinChargeOnce)
{
    constexpr int THREADS = 8;
    const Account account = Client().Login("Nimal");
    std::atomic<int> bought = 0;
    std::atomic<int> refused = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < THREADS; ++i) {
        threads.emplace_back([&] {
            const int status = ApiClient(Port()).Buy(account, "royal_card", "card", 600).status;
            // Any other status is counted in neither total, so the checks after the join would
            // fail. That includes 402: once the skin is bought only 400 gems are left, and the
            // losers must still be told that they own it.
            if (status == 200) {
                ++bought;
            } else if (status == 409) {
                ++refused;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(bought, 1);
    EXPECT_EQ(refused, THREADS - 1);
    // Charged once: 1000 - 600 = 400.
    EXPECT_EQ(Client().Gems(account), 400);
}

TEST_F(RobustnessTest, ConcurrentRegistrationsOfOneNameMakeOneUser)
{
    constexpr int THREADS = 8;
    // Sized up front so that each thread writes only its own element, which needs no lock.
    std::vector<int> ids(THREADS, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < THREADS; ++i) {
        threads.emplace_back([&, i] { ids[i] = ApiClient(Port()).Login("Nimal").id; });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int id : ids) {
        EXPECT_EQ(id, ids[0]);
    }
    // Equal ids are not enough, since 0 is what Login returns when the reply holds no user.
    EXPECT_GT(ids[0], 0);
}

TEST_F(RobustnessTest, DataSurvivesARestartOnTheSameFile)
{
    const Account account = Client().Login("Nimal");
    ASSERT_EQ(Client().Buy(account, "classic_card", "card", 400).status, 200);
    ASSERT_EQ(Client().SubmitPoints(account, 70, account.id).status, 200);

    // Replaces the server but keeps the database path. The old token is used again below, so
    // logins must survive the restart as well as the balance (1000 - 400 = 600), the points and
    // the purchase.
    StartServer({});
    EXPECT_EQ(Client().Gems(account), 600);
    EXPECT_EQ(Client().TotalPoints(account), 70);
    EXPECT_EQ(Client().Buy(account, "classic_card", "card", 400).status, 409);
}

} // namespace
} // namespace ZuvApiTest

namespace ZuvApiTest {
namespace {

TEST(ApiServerStart, RefusesAFileThatIsNotADatabaseAndLeavesItAlone)
{
    // Declared before the server, so it is destroyed after it and the directory outlasts its user.
    TempDir dir;
    const std::filesystem::path path = dir.Path() / "api.db";
    const std::string garbage(4096, '\x5a');
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the server opens it.
    std::ofstream(path, std::ios::binary) << garbage;

    ZuvApi::ApiConfig config;
    config.dbPath = path.string();
    ZuvApi::ApiServer server(config);
    std::string error;
    EXPECT_FALSE(server.Start(error));
    // The message must name the file, so that whoever starts the server can tell which one was
    // refused.
    EXPECT_NE(error.find("api.db"), std::string::npos) << error;

    std::ifstream in(path, std::ios::binary);
    // A failed start must not overwrite or reinitialise the file.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), garbage);
}

TEST(ApiServerStart, RefusesAPortInUse)
{
    TempDir dir;
    ZuvApi::ApiConfig config;
    config.dbPath = (dir.Path() / "a.db").string();
    ZuvApi::ApiServer first(config);
    std::string error;
    ASSERT_TRUE(first.Start(error)) << error;

    config.port = first.Port();
    // A separate database leaves the port as the only thing the two servers share, so the failure
    // must come from there.
    config.dbPath = (dir.Path() / "b.db").string();
    ZuvApi::ApiServer second(config);
    EXPECT_FALSE(second.Start(error));
    // The failed second start must not disturb the server that already holds the port.
    EXPECT_EQ(ApiClient(first.Port()).Get("/ping", nullptr).status, 200);
}

} // namespace
} // namespace ZuvApiTest
