/*
 * Tests registration, which doubles as login, and how the resulting tokens are stored. Most tests
 * register over HTTP and check the status and the returned user. The storage tests then go behind
 * the server's back, reading the SQLite tables and the raw database files to show that tokens are
 * kept only as hashes. The hash function is also checked on its own against fixed digests.
 */
#include "Tests/Tools/zuv-api/ApiFixture.h"
#include "Tools/zuv-api/Service/TokenCrypto.h"

#include <sqlite3.h>

#include <fstream>
#include <iterator>

namespace ZuvApiTest {
namespace {

using RegistrationTest = ApiFixture;

// A file that cannot be opened gives an empty string, so a side file that does not exist passes
// the search for tokens.
std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> StoredTokenHashes(const std::filesystem::path& dbPath)
{
    sqlite3* db = nullptr;
    std::vector<std::string> hashes;
    // Opened read-only next to the running server, so looking at the tokens cannot change them.
    EXPECT_EQ(sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT hash FROM tokens", -1, &stmt, nullptr), SQLITE_OK);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // The text belongs to SQLite and is valid only until the next step, so it is copied into
        // the vector here.
        hashes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    }
    // The statement must be finalized first, since sqlite3_close refuses to close a connection
    // that still has one.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return hashes;
}

TEST_F(RegistrationTest, CreatesThenFindsTheUserWithANewTokenEachTime)
{
    const Answer first = Client().Register("Nimal", "0771234567");
    ASSERT_EQ(first.status, 201) << first.body;
    const Json user = first.Parsed()["user"];
    EXPECT_GT(user["id"].get<int>(), 0);
    EXPECT_EQ(user["username"], "Nimal");
    const std::string firstToken = user["authToken"];
    EXPECT_TRUE(ZuvApi::IsWellFormedToken(firstToken)) << firstToken;

    // The same name and number find the existing user: the status is 200 instead of 201 and the id
    // is unchanged, but the token is new.
    const Answer again = Client().Register("Nimal", "0771234567");
    ASSERT_EQ(again.status, 200) << again.body;
    const Json sameUser = again.Parsed()["user"];
    EXPECT_EQ(sameUser["id"], user["id"]);
    EXPECT_NE(sameUser["authToken"], firstToken);

    const std::string secondToken = sameUser["authToken"];
    EXPECT_EQ(Client().Get(GEMS_PATH, &secondToken).status, 200);
    // Gems uses only the token, so the other account fields can stay blank.
    EXPECT_EQ(Client().Gems({0, "", firstToken}), 1000) << "an earlier login stays valid";

    const Account other = Client().Login("Kamala", "0777654321");
    EXPECT_NE(other.id, user["id"].get<int>());
}

TEST_F(RegistrationTest, ANameHeldByAnotherNumberIsRefused)
{
    // The number acts as proof of who holds the name, so a different number must not get a token
    // for it.
    Client().Login("Nimal", "0771234567");
    const Answer answer = Client().Register("Nimal", "0770000000");
    EXPECT_EQ(answer.status, 409) << answer.body;
    EXPECT_FALSE(answer.Parsed().contains("user"));
}

TEST_F(RegistrationTest, StoresOnlyTheHashOfEachToken)
{
    // Two logins of the same user, which should leave one row per token.
    const Account first = Client().Login("Nimal");
    const Account second = Client().Login("Nimal");

    const std::vector<std::string> hashes = StoredTokenHashes(DbPath());
    EXPECT_EQ(hashes.size(), 2u);
    for (const Account& account : {first, second}) {
        EXPECT_NE(std::find(hashes.begin(), hashes.end(), ZuvApi::Sha256Hex(account.token)), hashes.end());
        // In write-ahead mode SQLite may hold recent writes in the -wal file before they reach the
        // main one, so looking at api.db alone could miss a token.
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

TEST(TokenCrypto, HashesWithSha256)
{
    // Digests are 64 lowercase hex digits, the form in which the stored hashes are compared above.
    EXPECT_EQ(ZuvApi::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(ZuvApi::Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST_F(RegistrationTest, RefusesIncompleteRegistrations)
{
    // Each body has a single defect: a field that is missing, empty or of the wrong type.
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
    // The refusals must come before any token is written.
    EXPECT_TRUE(StoredTokenHashes(DbPath()).empty());
}

} // namespace
} // namespace ZuvApiTest
