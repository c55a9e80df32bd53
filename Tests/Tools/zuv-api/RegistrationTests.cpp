/*
 * Registers players over HTTP and checks what the server answers, stores and logs. Registration
 * doubles as login: a new name is created, and a known name with its own phone number gets a
 * further token. The tests look past the answers by opening the server's database file directly
 * and by searching the captured log lines. The throttling test puts a movable clock in place of
 * the real one, so waits of many minutes pass without delay; there every attempt counts, and the
 * order of the calls is part of the test.
 */
#include "Tests/Tools/zuv-api/ApiFixture.h"
#include "Tools/zuv-api/Service/TokenCrypto.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>

namespace ZuvApiTest {
namespace {

using RegistrationTest = ApiFixture;

// A file that cannot be opened reads as an empty string, so a caller searching for a token finds
// none in a file that does not exist.
std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opens a read-only connection of its own beside the server's, so it can be called while the
// server runs. The rows come in no promised order.
std::vector<std::string> StoredTokenHashes(const std::filesystem::path& dbPath)
{
    sqlite3* db = nullptr;
    std::vector<std::string> hashes;
    EXPECT_EQ(sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT hash FROM tokens", -1, &stmt, nullptr), SQLITE_OK);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // Copied at once, because SQLite's text pointer is valid only until the next step or the
        // finalize.
        hashes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    }
    // Has to come before the close, which SQLite refuses while a statement is still open.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return hashes;
}

TEST_F(RegistrationTest, CreatesThenFindsTheUserWithANewTokenEachTime)
{
    const Answer first = Client().Register("Nimal", "0771234567");
    // 201 marks a created user; the same name and number below get 200 and the same id.
    ASSERT_EQ(first.status, 201) << first.body;
    const Json user = first.Parsed()["user"];
    EXPECT_GT(user["id"].get<int>(), 0);
    EXPECT_EQ(user["username"], "Nimal");
    const std::string firstToken = user["authToken"];
    EXPECT_TRUE(ZuvApi::IsWellFormedToken(firstToken)) << firstToken;

    const Answer again = Client().Register("Nimal", "0771234567");
    ASSERT_EQ(again.status, 200) << again.body;
    const Json sameUser = again.Parsed()["user"];
    EXPECT_EQ(sameUser["id"], user["id"]);
    EXPECT_NE(sameUser["authToken"], firstToken);

    const std::string secondToken = sameUser["authToken"];
    EXPECT_EQ(Client().Get(GEMS_PATH, &secondToken).status, 200);
    // The Account is put together by hand with only the token filled in, as Register returns the
    // raw answer.
    EXPECT_EQ(Client().Gems({0, "", firstToken}), 1000) << "an earlier login stays valid";

    const Account other = Client().Login("Kamala", "0777654321");
    EXPECT_NE(other.id, user["id"].get<int>());
}

TEST_F(RegistrationTest, ANameHeldByAnotherNumberIsRefused)
{
    Client().Login("Nimal", "0771234567");
    const Answer answer = Client().Register("Nimal", "0770000000");
    EXPECT_EQ(answer.status, 409) << answer.body;
    // The refusal must not carry the user object, which would hand out the id and a token.
    EXPECT_FALSE(answer.Parsed().contains("user"));
}

TEST_F(RegistrationTest, StoresOnlyTheHashOfEachToken)
{
    const Account first = Client().Login("Nimal");
    // The same name and number again, so one user ends up with two valid tokens and two stored
    // hashes.
    const Account second = Client().Login("Nimal");

    const std::vector<std::string> hashes = StoredTokenHashes(DbPath());
    EXPECT_EQ(hashes.size(), 2u);
    for (const Account& account : {first, second}) {
        EXPECT_NE(std::find(hashes.begin(), hashes.end(), ZuvApi::Sha256Hex(account.token)), hashes.end());
        // In write-ahead mode SQLite keeps recent rows in the -wal file until a checkpoint, so the
        // main file alone could miss them. The search runs before StopServer because closing the
        // last connection normally removes these side files.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            const std::string bytes = FileBytes(DbPath().string() + suffix);
            EXPECT_EQ(bytes.find(account.token), std::string::npos) << "token in the clear in api.db" << suffix;
        }
    }
    StopServer();
    for (const std::string& line : LogLines()) {
        EXPECT_EQ(line.find(first.token), std::string::npos) << line;
        EXPECT_EQ(line.find(second.token), std::string::npos) << line;
    }
}

// The test above looks hashes up with the same function, so it would pass with any consistent
// digest. These fixed values pin down the algorithm and the lower-case hex form.
TEST(TokenCrypto, HashesWithSha256)
{
    EXPECT_EQ(ZuvApi::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(ZuvApi::Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST_F(RegistrationTest, RefusesIncompleteRegistrations)
{
    // Covers each field missing, empty and of the wrong type. A phone number sent as a JSON number
    // has already lost its leading zero, so it is refused rather than converted.
    const std::vector<std::string> bodies = {
        R"({"phoneNumber":"0771234567"})",
        R"({"username":"Nimal"})",
        R"({"username":"","phoneNumber":"0771234567"})",
        R"({"username":"Nimal","phoneNumber":""})",
        R"({"username":7,"phoneNumber":"0771234567"})",
        R"({"username":"Nimal","phoneNumber":771234567})",
    };
    for (const std::string& body : bodies) {
        EXPECT_EQ(Client().Post("/api/users", body, nullptr).status, 400) << body;
    }
    // A refused registration must leave no token row behind.
    EXPECT_TRUE(StoredTokenHashes(DbPath()).empty());
}

TEST_F(RegistrationTest, RefusesNamesTooLongOrHoldingControlOrDirectionCharacters) {
    struct Case {
        const char* what;
        std::string name;
        const char* error;  // nullptr: accepted
    };
    // Names as they stand in the JSON body, escapes included.
    const char* const TOO_LONG = "username must be at most 16 characters";
    const char* const CONTROL = "username must not contain control or text-direction characters";
    // The limit counts characters, not bytes: the sixteen Sinhala letters take 48 bytes in UTF-8
    // and are accepted. The emoji is written as a surrogate pair but is one character. The C1
    // control is two bytes in UTF-8, so a check of single bytes for control values would miss it.
    const std::vector<Case> cases = {
        {"sixteen letters", "Abcdefghijklmnop", nullptr},
        {"sixteen Sinhala letters",
         "\\u0d85\\u0d86\\u0d87\\u0d88\\u0d89\\u0d8a\\u0d8b\\u0d8c\\u0d8d\\u0d8e\\u0d8f\\u0d90\\u0d91\\u0d92\\u0d93\\u0"
         "d94",
         nullptr},
        {"spaces and an emoji", "Nimal P \\ud83d\\ude00", nullptr},
        {"seventeen letters", "Abcdefghijklmnopq", TOO_LONG},
        {"a thousand letters", std::string(1000, 'a'), TOO_LONG},
        {"NUL", "Nimal\\u0000", CONTROL},
        {"a line break", "Nimal\\nerror: forged", CONTROL},
        {"an escape sequence", "\\u001b[31mNimal", CONTROL},
        {"DEL", "Nimal\\u007f", CONTROL},
        {"a C1 control", "Nimal\\u0085", CONTROL},
        {"a right-to-left override", "Nimal\\u202egpj.exe", CONTROL},
        {"a left-to-right embedding", "\\u202aNimal", CONTROL},
        {"a direction isolate", "\\u2067Nimal\\u2069", CONTROL},
        {"a right-to-left mark", "Nimal\\u200f", CONTROL},
        {"a line separator", "Nimal\\u2028x", CONTROL},
    };
    int accepted = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Joined by hand because a JSON writer would escape the backslashes again and send the
        // escapes as plain text. Each case has its own phone number.
        const std::string body =
            "{\"username\":\"" + c.name + "\",\"phoneNumber\":\"07700000" + std::to_string(10 + i) + "\"}";
        const Answer answer = Client().Post("/api/users", body, nullptr);
        if (!c.error) {
            EXPECT_EQ(answer.status, 201) << c.what << ": " << answer.body;
            // Counts what the server really accepted, three names if all goes well, so the check
            // of the stored tokens below follows its answers.
            accepted += answer.status == 201 ? 1 : 0;
            continue;
        }
        EXPECT_EQ(answer.status, 400) << c.what;
        // The exact text tells the two reasons apart, which the shared status 400 does not.
        EXPECT_EQ(answer.Parsed().value("error", ""), c.error) << c.what << ": " << answer.body;
    }
    EXPECT_EQ(StoredTokenHashes(DbPath()).size(), static_cast<size_t>(accepted))
        << "only the accepted names are stored";
}

// Registrations against a clock the test moves.
class LoginThrottleTest : public ApiFixture {
protected:
    // Replaces the fixture's own SetUp, so the server starts with this clock from the beginning.
    // The clock reads `elapsed` at each call, and a move made by Advance holds from the next
    // request on.
    void SetUp() override {
        ZuvApi::ApiConfig config;
        config.clock = [this] { return std::chrono::steady_clock::time_point(elapsed.load()); };
        StartServer(config);
    }

    // Only the test thread writes the value, so loading and storing in two steps loses nothing.
    void Advance(std::chrono::seconds by) { elapsed = elapsed.load() + by; }

    // The Retry-After of a refused attempt; 0 when the attempt was not refused as too soon.
    int RetryAfter(const std::string& phone) {
        const Json body = {{"username", "Nimal"}, {"phoneNumber", phone}};
        httplib::Client raw("127.0.0.1", Port());
        const auto result = raw.Post("/api/users", body.dump(), "application/json");
        EXPECT_TRUE(result);
        if (!result || result->status != 429) {
            return 0;
        }
        EXPECT_NE(result->body.find("too many failed logins"), std::string::npos) << result->body;
        // A 429 without the header makes stoi throw, which fails the test.
        return std::stoi(result->get_header_value("Retry-After"));
    }

    // Atomic because the server may read it while the test moves it. It starts at 1000 hours, far
    // from a zero time point.
    std::atomic<std::chrono::steady_clock::duration> elapsed{std::chrono::hours(1000)};
};

TEST_F(LoginThrottleTest, RepeatedWrongNumbersForOneNameAreSlowedDown) {
    const std::string RIGHT = "0771234567";
    const std::string WRONG = "0770000000";
    Client().Login("Nimal", RIGHT);
    // All five are still answered with 409, and the fifth starts the first wait of one second.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Client().Register("Nimal", WRONG).status, 409) << "free attempt " << i;
    }
    // Even the right number waits now, or guessing would go on at full speed.
    EXPECT_EQ(RetryAfter(RIGHT), 1);
    EXPECT_EQ(Client().Login("Kamala", "0777654321").username, "Kamala") << "other names are not slowed";

    // Each further failure doubles the wait, up to fifteen minutes.
    std::vector<int> waits;
    // Each round makes two attempts. The first is refused and only reports the wait; it does not
    // lengthen it. The second, after the clock has moved, is checked, fails and doubles the next
    // wait.
    for (int i = 0; i < 12; ++i) {
        const int wait = RetryAfter(WRONG);
        waits.push_back(wait);
        Advance(std::chrono::seconds(wait));
        EXPECT_EQ(RetryAfter(WRONG), 0) << "once the wait is over an attempt runs";
    }
    // The tenth wait is 512 s; doubled it would be 1024, so it stops at 900. No two failures lie
    // more than 900 s apart, which keeps them all inside the hour after which they are forgotten.
    EXPECT_EQ(waits, (std::vector<int>{1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 900, 900}));

    // The right number, once the wait is over, logs in and clears the failures.
    Advance(std::chrono::seconds(RetryAfter(RIGHT)));
    EXPECT_EQ(Client().Register("Nimal", RIGHT).status, 200);
    // Five free attempts again, followed by a wait of 1 rather than 900, show that the login reset
    // the count instead of merely ending the wait.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Client().Register("Nimal", WRONG).status, 409) << "free attempt " << i << " after a login";
    }
    EXPECT_EQ(RetryAfter(WRONG), 1);

    // Failures an hour old are forgotten.
    Advance(std::chrono::minutes(61));
    EXPECT_EQ(Client().Register("Nimal", WRONG).status, 409);
    // With the five old failures still counted, the attempt just above would have started a new
    // wait and this one would be refused.
    EXPECT_EQ(RetryAfter(WRONG), 0);

    StopServer();
    const std::vector<std::string> lines = LogLines();
    // The log gives the name and the wait in seconds. The server is stopped first so that the
    // lines of all answered requests are there.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "login for Nimal refused for 1 s after repeated failures"),
              lines.end());
}

} // namespace
} // namespace ZuvApiTest
