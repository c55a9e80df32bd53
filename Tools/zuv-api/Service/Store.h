#pragma once

#include "Tools/zuv-api/Service/Catalogue.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ZuvApi {

struct OwnedAsset {
    int64_t id = 0;
    std::string assetId;
};

struct LeaderboardRow {
    int placement = 0;
    int64_t userId = 0;
    int64_t points = 0;
    std::string username;
    std::string country;
};

enum class LoginOutcome { Created, Found, NameTaken };
enum class PurchaseOutcome { Bought, AlreadyOwned, TooFewGems };
enum class PointsOutcome { Added, OutOfRange };

struct LoginResult {
    LoginOutcome outcome = LoginOutcome::NameTaken;
    int64_t userId = 0;
    std::string username;
};

struct PurchaseResult {
    PurchaseOutcome outcome = PurchaseOutcome::TooFewGems;
    int64_t gems = 0;
};

struct PointsResult {
    PointsOutcome outcome = PointsOutcome::OutOfRange;
    int64_t totalPoints = 0;
};

// The users, their tokens' hashes, gems, owned assets and points, in one SQLite file
// (WAL mode, prepared statements only). Every call is serialised on one connection;
// a database failure throws std::runtime_error.
class Store {
public:
    static constexpr int64_t STARTING_GEMS = 1000;
    static constexpr int64_t MAX_POINTS = 2147483647;

    Store() = default;
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    bool Open(const std::string& path, std::string& error);

    // Finds the user by name and mobile number or creates it, and records a new token hash.
    LoginResult Login(const std::string& username, const std::string& phone,
        const std::string& country, const std::string& tokenHash);
    std::optional<int64_t> UserForTokenHash(const std::string& tokenHash);

    int64_t Gems(int64_t userId);
    std::vector<OwnedAsset> OwnedAssets(int64_t userId);
    PurchaseResult Buy(int64_t userId, const CatalogueAsset& asset);

    int64_t TotalPoints(int64_t userId);
    PointsResult AddPoints(int64_t userId, int64_t points);
    std::vector<LeaderboardRow> Leaderboard(int limit);

private:
    class Statement;

    void Exec(const char* sql);
    void Close();
    sqlite3_stmt* Prepared(int index);
    void GrantDefaultAssets(int64_t userId);

    std::mutex mutex;
    sqlite3* db = nullptr;
    std::vector<sqlite3_stmt*> statements;
};

} // namespace ZuvApi
