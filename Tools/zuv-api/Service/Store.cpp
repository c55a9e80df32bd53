/*
 * Keeps users, token hashes, owned assets and points in one SQLite database. Open creates the
 * tables and prepares the statements once; the public operations lock the mutex, then bind and
 * step those cached statements through the Statement guard. Operations that read and then write do
 * so inside a Transaction, which rolls back unless Commit was reached, so a refusal or an
 * exception leaves no partial change. Database errors after Open travel as exceptions, while
 * expected refusals come back as outcomes.
 */
#include "Tools/zuv-api/Service/Store.h"

#include <sqlite3.h>

#include <functional>
#include <stdexcept>

namespace ZuvApi {

namespace {

// IF NOT EXISTS lets Open run this on an existing file without touching its data. The index has
// the same order as the leaderboard query, so the top rows can be read without sorting the table.
const char* const SCHEMA = R"(
CREATE TABLE IF NOT EXISTS users (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    username TEXT NOT NULL UNIQUE,
    phone TEXT NOT NULL,
    country TEXT NOT NULL,
    gems INTEGER NOT NULL,
    points INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS tokens (
    hash TEXT PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id)
);
CREATE TABLE IF NOT EXISTS owned_assets (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL REFERENCES users(id),
    asset_id TEXT NOT NULL,
    UNIQUE (user_id, asset_id)
);
CREATE INDEX IF NOT EXISTS users_by_points ON users (points DESC, id);
)";

// The values index both QUERIES and the prepared statements, so a new entry must go at the same
// position in both lists and before QUERY_COUNT.
enum Query {
    FIND_USER_BY_NAME,
    INSERT_USER,
    INSERT_TOKEN,
    USER_FOR_TOKEN,
    SELECT_GEMS,
    INSERT_OWNED,
    SELECT_OWNED,
    IS_OWNED,
    SET_GEMS,
    SELECT_POINTS,
    SET_POINTS,
    SELECT_LEADERBOARD,
    BEGIN_IMMEDIATE,
    COMMIT,
    ROLLBACK,
    QUERY_COUNT
};

// Numbered parameters tie a value to its Bind slot, not to its place in the text: the two UPDATE
// statements mention ?2 before ?1. INSERT OR IGNORE makes granting an asset that is already owned
// a no-op.
const char* const QUERIES[QUERY_COUNT] = {
    "SELECT id, phone, username FROM users WHERE username = ?1",
    "INSERT INTO users (username, phone, country, gems) VALUES (?1, ?2, ?3, ?4)",
    "INSERT INTO tokens (hash, user_id) VALUES (?1, ?2)",
    "SELECT user_id FROM tokens WHERE hash = ?1",
    "SELECT gems FROM users WHERE id = ?1",
    "INSERT OR IGNORE INTO owned_assets (user_id, asset_id) VALUES (?1, ?2)",
    "SELECT id, asset_id FROM owned_assets WHERE user_id = ?1 ORDER BY id",
    "SELECT 1 FROM owned_assets WHERE user_id = ?1 AND asset_id = ?2",
    "UPDATE users SET gems = ?2 WHERE id = ?1",
    "SELECT points FROM users WHERE id = ?1",
    "UPDATE users SET points = ?2 WHERE id = ?1",
    "SELECT id, points, username, country FROM users ORDER BY points DESC, id LIMIT ?1",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

} // namespace

// Binds, steps and resets one cached statement; reset happens however the scope ends.
class Store::Statement {
public:
    // Works on the shared cached statement, so two live guards must not use the same index. Throws
    // when the database is not open.
    Statement(Store& store, int index) : db(store.db), stmt(store.Prepared(index)) {}
    ~Statement()
    {
        // A SELECT left in mid-row would stay active and hold its read open. Clearing the bindings
        // keeps one call's values out of the next.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int slot, int64_t value)
    {
        Check(sqlite3_bind_int64(stmt, slot, value));
        return *this;
    }
    Statement& Bind(int slot, const std::string& value)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string need not outlive the
        // call.
        Check(sqlite3_bind_text(stmt, slot, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
        return *this;
    }

    // True while a row is available; false once done.
    bool Step()
    {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc == SQLITE_DONE) {
            return false;
        }
        throw std::runtime_error(std::string("database step failed: ") + sqlite3_errmsg(db));
    }

    int64_t Int(int column) const { return sqlite3_column_int64(stmt, column); }
    std::string Text(int column) const
    {
        // The text is fetched before its size, since fetching may convert the value and change the
        // byte count. NULL becomes an empty string.
        const unsigned char* text = sqlite3_column_text(stmt, column);
        const int size = sqlite3_column_bytes(stmt, column);
        return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size)) : std::string();
    }

private:
    void Check(int rc)
    {
        if (rc != SQLITE_OK) {
            throw std::runtime_error(std::string("database bind failed: ") + sqlite3_errmsg(db));
        }
    }

    sqlite3* db;
    sqlite3_stmt* stmt;
};

namespace {

// Runs a group of statements as one immediate transaction, rolled back unless committed.
class Transaction {
public:
    // Takes a callable that runs a Query by index. BEGIN IMMEDIATE claims the write lock before
    // the first read, so no other connection can change a balance between reading and updating it.
    // If it throws, construction fails and no rollback is tried.
    template <typename Run>
    Transaction(Run run) : run(run)
    {
        run(BEGIN_IMMEDIATE);
    }
    ~Transaction()
    {
        // A destructor must not throw, least of all while another exception is unwinding, so a
        // failed rollback is swallowed.
        if (!committed) {
            try {
                run(ROLLBACK);
            } catch (const std::exception&) {
            }
        }
    }
    void Commit()
    {
        run(COMMIT);
        // Set after COMMIT has succeeded; when COMMIT throws, the destructor still tries to roll
        // back.
        committed = true;
    }

private:
    std::function<void(int)> run;
    bool committed = false;
};

} // namespace

Store::~Store()
{
    Close();
}

// Does not lock, because Open calls it with the mutex held. Can be called again on a closed store.
void Store::Close()
{
    // Statements must be finalized first, as sqlite3_close refuses a connection that still has
    // some.
    for (sqlite3_stmt* stmt : statements) {
        sqlite3_finalize(stmt);
    }
    statements.clear();
    if (db) {
        sqlite3_close(db);
        db = nullptr;
    }
}

void Store::Exec(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // Copied before sqlite3_free releases the buffer it points to.
        std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

bool Store::Open(const std::string& path, std::string& error)
{
    std::lock_guard lock(mutex);
    Close();
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr)
        != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails; it carries the message and must
        // still be closed. It is null when memory ran out.
        error = "cannot open database " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        Close();
        return false;
    }
    try {
        // Waits up to five seconds for a lock held by another connection before a statement fails.
        sqlite3_busy_timeout(db, 5000);
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=NORMAL");
        // SQLite keeps this setting per connection, not in the file, so it has to be set on every
        // open.
        Exec("PRAGMA foreign_keys=ON");
        // The tables must exist before the loop below, because preparing a statement checks the
        // names in it.
        Exec(SCHEMA);
        for (const char* sql : QUERIES) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
                throw std::runtime_error(sqlite3_errmsg(db));
            }
            // Appending in the order of QUERIES makes the position equal to the Query value.
            statements.push_back(stmt);
        }
    } catch (const std::exception& e) {
        error = "cannot prepare database " + path + ": " + e.what();
        Close();
        return false;
    }
    return true;
}

sqlite3_stmt* Store::Prepared(int index)
{
    if (!db) {
        throw std::runtime_error("database is not open");
    }
    return statements.at(static_cast<size_t>(index));
}

// Runs at each successful login; rows already there are ignored, so a user also receives default
// assets added to the catalogue later. The caller holds the mutex and an open transaction.
void Store::GrantDefaultAssets(int64_t userId)
{
    for (const CatalogueAsset& asset : Catalogue()) {
        if (asset.ownedByEveryone) {
            Statement(*this, INSERT_OWNED).Bind(1, userId).Bind(2, std::string(asset.assetId)).Step();
        }
    }
}

LoginResult Store::Login(const std::string& username, const std::string& phone, const std::string& country,
    const std::string& tokenHash)
{
    // Taken before the transaction starts and released after it ends, so a rollback also runs
    // under the lock.
    std::lock_guard lock(mutex);
    Transaction transaction([this](int query) { Statement(*this, query).Step(); });
    LoginResult result;
    {
        // The inner block resets the SELECT before the writes and the commit.
        Statement find(*this, FIND_USER_BY_NAME);
        find.Bind(1, username);
        if (find.Step()) {
            if (find.Text(1) != phone) {
                // The name exists with another phone number: the result goes back with its initial
                // outcome, and the transaction is rolled back.
                return result;
            }
            result.outcome = LoginOutcome::Found;
            result.userId = find.Int(0);
            result.username = find.Text(2);
        }
    }
    if (result.outcome != LoginOutcome::Found) {
        Statement(*this, INSERT_USER).Bind(1, username).Bind(2, phone).Bind(3, country).Bind(4, STARTING_GEMS).Step();
        result.outcome = LoginOutcome::Created;
        // Has to be read before GrantDefaultAssets, whose inserts would replace it with their own
        // row ids.
        result.userId = sqlite3_last_insert_rowid(db);
        result.username = username;
    }
    GrantDefaultAssets(result.userId);
    Statement(*this, INSERT_TOKEN).Bind(1, tokenHash).Bind(2, result.userId).Step();
    transaction.Commit();
    return result;
}

std::optional<int64_t> Store::UserForTokenHash(const std::string& tokenHash)
{
    std::lock_guard lock(mutex);
    Statement find(*this, USER_FOR_TOKEN);
    find.Bind(1, tokenHash);
    if (!find.Step()) {
        return std::nullopt;
    }
    return find.Int(0);
}

int64_t Store::Gems(int64_t userId)
{
    std::lock_guard lock(mutex);
    Statement select(*this, SELECT_GEMS);
    select.Bind(1, userId);
    return select.Step() ? select.Int(0) : 0;
}

std::vector<OwnedAsset> Store::OwnedAssets(int64_t userId)
{
    std::lock_guard lock(mutex);
    std::vector<OwnedAsset> assets;
    Statement select(*this, SELECT_OWNED);
    select.Bind(1, userId);
    while (select.Step()) {
        assets.push_back({select.Int(0), select.Text(1)});
    }
    return assets;
}

// Balance and ownership change together or not at all. With 500 gems, an asset priced 600 gives
// TooFewGems and leaves 500, while one priced 400 leaves 100.
PurchaseResult Store::Buy(int64_t userId, const CatalogueAsset& asset)
{
    std::lock_guard lock(mutex);
    Transaction transaction([this](int query) { Statement(*this, query).Step(); });
    const std::string assetId(asset.assetId);
    PurchaseResult result;
    {
        Statement select(*this, SELECT_GEMS);
        select.Bind(1, userId);
        result.gems = select.Step() ? select.Int(0) : 0;
    }
    // Checked before the price, so an owned asset is reported as owned even when the gems would
    // not suffice.
    if (Statement(*this, IS_OWNED).Bind(1, userId).Bind(2, assetId).Step()) {
        result.outcome = PurchaseOutcome::AlreadyOwned;
        return result;
    }
    if (result.gems < asset.coin) {
        result.outcome = PurchaseOutcome::TooFewGems;
        return result;
    }
    result.gems -= asset.coin;
    Statement(*this, SET_GEMS).Bind(1, userId).Bind(2, result.gems).Step();
    Statement(*this, INSERT_OWNED).Bind(1, userId).Bind(2, assetId).Step();
    transaction.Commit();
    result.outcome = PurchaseOutcome::Bought;
    return result;
}

int64_t Store::TotalPoints(int64_t userId)
{
    std::lock_guard lock(mutex);
    Statement select(*this, SELECT_POINTS);
    select.Bind(1, userId);
    return select.Step() ? select.Int(0) : 0;
}

PointsResult Store::AddPoints(int64_t userId, int64_t points)
{
    std::lock_guard lock(mutex);
    Transaction transaction([this](int query) { Statement(*this, query).Step(); });
    PointsResult result;
    {
        Statement select(*this, SELECT_POINTS);
        select.Bind(1, userId);
        result.totalPoints = select.Step() ? select.Int(0) : 0;
    }
    // Comparing with the remaining room avoids the overflow that adding a huge value first would
    // cause. A user 10 below the maximum may add 10 but not 11; 0 is accepted.
    if (points < 0 || points > MAX_POINTS - result.totalPoints) {
        return result;
    }
    result.totalPoints += points;
    Statement(*this, SET_POINTS).Bind(1, userId).Bind(2, result.totalPoints).Step();
    transaction.Commit();
    result.outcome = PointsOutcome::Added;
    return result;
}

std::vector<LeaderboardRow> Store::Leaderboard(int limit)
{
    std::lock_guard lock(mutex);
    std::vector<LeaderboardRow> rows;
    Statement select(*this, SELECT_LEADERBOARD);
    select.Bind(1, static_cast<int64_t>(limit));
    while (select.Step()) {
        LeaderboardRow row;
        // Placement is the row's position, so equal points still get different places, lower id
        // first: 30, 20, 20 become places 1, 2, 3.
        row.placement = static_cast<int>(rows.size()) + 1;
        row.userId = select.Int(0);
        row.points = select.Int(1);
        row.username = select.Text(2);
        row.country = select.Text(3);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace ZuvApi
