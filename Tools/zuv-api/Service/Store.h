#pragma once

#include "Tools/zuv-api/Service/Catalogue.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ZuvApi {

struct OwnedAsset {
    int64_t id = 0;
    std::string assetId;
};

struct LeaderboardRow {
    int placement = 0;
    int64_t points = 0;
    std::string username;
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

struct Account {
    int64_t userId = 0;
    int64_t gems = 0;
    int64_t points = 0;
};

// The users, their tokens' hashes, gems, owned assets and points, in one SQLite file
// (WAL mode, prepared statements only). Reads run on a pool of read connections, each used
// by one thread at a time, so that they proceed side by side; writes run on the one writer
// connection, those that arrive together in one transaction (see RunWrite). The calls that take a token hash
// return nullopt when the token belongs to nobody. A database failure throws
// std::runtime_error.
class Store {
public:
    static constexpr int64_t STARTING_GEMS = 1000;
    static constexpr int64_t MAX_POINTS = 2147483647;

    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    bool Open(const std::string& path, std::string& error);

    // Finds the user by name and mobile number or creates it, and records a new token hash.
    LoginResult Login(const std::string& username, const std::string& phone,
        const std::string& country, const std::string& tokenHash);

    std::optional<int64_t> UserForTokenHash(const std::string& tokenHash);
    std::optional<Account> AccountForTokenHash(const std::string& tokenHash);
    std::optional<std::vector<OwnedAsset>> OwnedAssets(const std::string& tokenHash);
    // The players with points, most first, at most `limit` of them.
    std::optional<std::vector<LeaderboardRow>> Leaderboard(const std::string& tokenHash, int limit);

    PurchaseResult Buy(int64_t userId, const CatalogueAsset& asset);
    PointsResult AddPoints(int64_t userId, int64_t points);

    // Grows with every write transaction; whatever was read before it last grew is still
    // current while it stays the same.
    uint64_t CommittedBatches() const;

private:
    struct Connection;
    class Statement;
    class ReadLease;
    struct WriteJob;

    std::unique_ptr<Connection> OpenConnection(bool writer);
    static std::optional<int64_t> UserOn(Connection& db, const std::string& tokenHash);
    void GrantDefaultAssets(Connection& connection, int64_t userId);
    // Runs `run` in the writer's next batch and waits until that batch is committed.
    void RunWrite(const std::function<bool(Connection&)>& run);
    void LeadBatch();
    std::exception_ptr RunBatch(const std::vector<std::shared_ptr<WriteJob>>& batch);
    void Close();

    std::string path;
    // The writer connection is used only by the request that leads (while `writing`).
    std::unique_ptr<Connection> writer;
    std::mutex queueMutex;
    std::vector<std::shared_ptr<WriteJob>> queuedWrites;
    bool writing = false;
    std::atomic<uint64_t> committedBatches = 0;
    std::mutex readersMutex;
    std::vector<std::unique_ptr<Connection>> idleReaders;
};

} // namespace ZuvApi
