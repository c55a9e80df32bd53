/*
 * Keeps users, tokens, owned assets, gems and points in an SQLite file, with one connection for
 * writing and a pool of them for reading. Login, Buy and AddPoints give RunWrite a function that
 * makes the change; the request holding the lead runs all queued changes through LeadBatch and
 * RunBatch while the others sleep. Reads take a ReadLease and do not pass through that queue. Open
 * must have succeeded before any other use, and neither Open nor Close may overlap with running
 * calls, because RunBatch uses the writer without holding a lock.
 */
#include "Tools/zuv-api/Service/Store.h"

#include <sqlite3.h>

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>

namespace ZuvApi {

namespace {

// Runs each time the writer is opened, so every statement must do no harm to a database that
// already has its tables. The unique pair in owned_assets is what INSERT OR IGNORE relies on, and
// the index has the same order as the leaderboard query.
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

// Each value is the position of its text in QUERIES and of its prepared statement in a connection.
// A new query must be added at the same place in both lists, before QUERY_COUNT.
enum Query {
    FIND_USER_BY_NAME,
    INSERT_USER,
    INSERT_TOKEN,
    USER_FOR_TOKEN,
    ACCOUNT_FOR_TOKEN,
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
    SAVEPOINT,
    RELEASE_SAVEPOINT,
    ROLLBACK_TO_SAVEPOINT,
    QUERY_COUNT
};

const char* const QUERIES[QUERY_COUNT] = {
    "SELECT id, phone, username FROM users WHERE username = ?1",
    "INSERT INTO users (username, phone, country, gems) VALUES (?1, ?2, ?3, ?4)",
    "INSERT INTO tokens (hash, user_id) VALUES (?1, ?2)",
    "SELECT user_id FROM tokens WHERE hash = ?1",
    "SELECT users.id, users.gems, users.points FROM tokens JOIN users ON users.id = tokens.user_id WHERE tokens.hash = "
    "?1",
    "SELECT gems FROM users WHERE id = ?1",
    "INSERT OR IGNORE INTO owned_assets (user_id, asset_id) VALUES (?1, ?2)",
    "SELECT id, asset_id FROM owned_assets WHERE user_id = ?1 ORDER BY id",
    "SELECT 1 FROM owned_assets WHERE user_id = ?1 AND asset_id = ?2",
    "UPDATE users SET gems = ?2 WHERE id = ?1",
    "SELECT points FROM users WHERE id = ?1",
    "UPDATE users SET points = ?2 WHERE id = ?1",
    "SELECT points, username FROM users WHERE points > 0 ORDER BY points DESC, id LIMIT ?1",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SAVEPOINT request",
    "RELEASE request",
    "ROLLBACK TO request",
};

} // namespace

// One SQLite connection with every query prepared on it.
struct Store::Connection {
    sqlite3* db = nullptr;
    std::vector<sqlite3_stmt*> statements;

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones. A connection that failed halfway through opening is cleaned up here as well.
    ~Connection() {
        for (sqlite3_stmt* stmt : statements) {
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
    }

    void Exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            // Copied before the message is freed, as the exception needs the text afterwards.
            std::string text = message ? message : sqlite3_errmsg(db);
            sqlite3_free(message);
            throw std::runtime_error(text);
        }
    }

    void PrepareAll() {
        for (const char* sql : QUERIES) {
            sqlite3_stmt* stmt = nullptr;
            // The flag tells SQLite that the statement will be kept for a long time.
            if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
                throw std::runtime_error(sqlite3_errmsg(db));
            }
            statements.push_back(stmt);
        }
    }
};

// Binds, steps and resets one cached statement; reset happens however the scope ends.
class Store::Statement {
public:
    Statement(Connection& connection, int index)
        : db(connection.db), stmt(connection.statements.at(static_cast<size_t>(index))) {}
    // Without the reset a SELECT that stopped at its first row would keep its read transaction
    // open, and a pooled connection would go on showing old data. A reset alone keeps the bound
    // values, so they are cleared separately.
    ~Statement()
    {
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
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the string need not live until Step.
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

    // Valid only after Step returned true. Columns count from 0, while the slots of Bind count
    // from 1.
    int64_t Int(int column) const { return sqlite3_column_int64(stmt, column); }
    std::string Text(int column) const
    {
        const unsigned char* text = sqlite3_column_text(stmt, column);
        // The size is asked for after the text, since fetching the text may convert the value.
        // Using it keeps NUL bytes inside the text.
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

// A read connection taken from the pool for one call and given back afterwards; a new one
// is opened when every pooled connection is in use.
class Store::ReadLease {
public:
    explicit ReadLease(Store& store) : store(store) {
        {
            std::lock_guard lock(store.readersMutex);
            if (!store.idleReaders.empty()) {
                connection = std::move(store.idleReaders.back());
                store.idleReaders.pop_back();
            }
        }
        if (!connection) {
            // Opened outside the lock, so that a slow open does not hold up calls that could take
            // a pooled connection.
            connection = store.OpenConnection(false);
        }
    }
    ~ReadLease() {
        std::lock_guard lock(store.readersMutex);
        // The pool thus grows to the largest number of reads that ever ran at once and shrinks
        // only in Close. Statements must be gone by now; callers declare them after the lease, so
        // they are destroyed before it.
        store.idleReaders.push_back(std::move(connection));
    }
    ReadLease(const ReadLease&) = delete;
    ReadLease& operator=(const ReadLease&) = delete;

    Connection& operator*() { return *connection; }

private:
    Store& store;
    std::unique_ptr<Connection> connection;
};

// One request's change, queued for the next batch of the writer connection.
struct Store::WriteJob {
    enum State { WAITING, LEAD, DONE };

    explicit WriteJob(const std::function<bool(Connection&)>& run) : run(run) {}

    // Makes the change; false when it refuses it, so that nothing it did is kept.
    const std::function<bool(Connection&)>& run;
    // Written before Signal(DONE). The release there and the acquire in RunWrite make it visible
    // to the waiting thread.
    std::exception_ptr error;
    std::atomic<int> state = WAITING;

    void Signal(State to) {
        // The waiting thread may see DONE and leave RunWrite before notify_one is reached. Jobs
        // are shared so that the signalling thread's pointer keeps this one alive until then.
        state.store(to, std::memory_order_release);
        state.notify_one();
    }
};

Store::Store() = default;

Store::~Store()
{
    Close();
}

void Store::Close()
{
    // Takes both mutexes together, without a risk of deadlock from their order.
    std::scoped_lock lock(queueMutex, readersMutex);
    idleReaders.clear();
    writer.reset();
}

std::unique_ptr<Store::Connection> Store::OpenConnection(bool forWriting) {
    auto connection = std::make_unique<Connection>();
    // NOMUTEX switches off SQLite's own locking, so a connection may serve one thread at a time:
    // the lead ensures that for the writer and the lease for a reader. Only the writer may create
    // the file.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (forWriting ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &connection->db, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle that carries the message; it is null when
        // memory ran out.
        throw std::runtime_error(connection->db ? sqlite3_errmsg(connection->db) : "out of memory");
    }
    // Waits up to 5 s for a lock held elsewhere before a step fails.
    sqlite3_busy_timeout(connection->db, 5000);
    if (forWriting) {
        // With a write-ahead log, readers keep working on the last committed state while a batch
        // is being written.
        connection->Exec("PRAGMA journal_mode=WAL");
        connection->Exec("PRAGMA synchronous=NORMAL");
        // SQLite keeps this setting per connection and not in the file, so it is set at every
        // open.
        connection->Exec("PRAGMA foreign_keys=ON");
        connection->Exec(SCHEMA);
    } else {
        connection->Exec("PRAGMA query_only=ON");
    }
    // Comes after the schema, because a query on a table that does not exist yet cannot be
    // prepared.
    connection->PrepareAll();
    return connection;
}

bool Store::Open(const std::string& dbPath, std::string& error) {
    // Pooled readers still point at the previous file, so they are dropped before the path
    // changes. If opening then fails, the store is left without a writer.
    Close();
    path = dbPath;
    try {
        std::unique_ptr<Connection> opened = OpenConnection(true);
        std::lock_guard lock(queueMutex);
        writer = std::move(opened);
    } catch (const std::exception& e) {
        error = "cannot open database " + path + ": " + e.what();
        return false;
    }
    return true;
}

// Runs at every login, not just the first: assets already owned are ignored, and a user who lacks
// a default one gets it then.
void Store::GrantDefaultAssets(Connection& connection, int64_t userId) {
    for (const CatalogueAsset& asset : Catalogue()) {
        if (asset.ownedByEveryone) {
            Statement(connection, INSERT_OWNED).Bind(1, userId).Bind(2, std::string(asset.assetId)).Step();
        }
    }
}

void Store::RunWrite(const std::function<bool(Connection&)>& run) {
    // A request that finds the writer free leads: it runs every queued change in one
    // transaction, so that requests arriving together share one commit, then wakes their
    // threads and hands the lead to the first request queued meanwhile. Each change is a
    // savepoint of its own, and each request is answered only once its batch is committed.
    const auto job = std::make_shared<WriteJob>(run);
    {
        std::lock_guard lock(queueMutex);
        queuedWrites.push_back(job);
        // Tested under the same lock that LeadBatch takes to give up the lead, so there is never
        // more than one leader.
        if (!writing) {
            writing = true;
            job->state = WriteJob::LEAD;
        }
    }
    // A job can go from WAITING straight to DONE, or by way of LEAD when the previous leader hands
    // over. The lead's own job is part of the batch it runs, so it finds DONE after LeadBatch.
    for (int state = job->state.load(std::memory_order_acquire); state != WriteJob::DONE;
         state = job->state.load(std::memory_order_acquire)) {
        if (state == WriteJob::LEAD) {
            LeadBatch();
        } else {
            // Returns only when the state differs from the one just read, so a signal sent in
            // between is not lost.
            job->state.wait(state, std::memory_order_acquire);
        }
    }
    // The error is raised on the thread that asked for the change, not on the one that ran it.
    if (job->error) {
        std::rethrow_exception(job->error);
    }
}

void Store::LeadBatch() {
    std::vector<std::shared_ptr<WriteJob>> batch;
    {
        std::lock_guard lock(queueMutex);
        // Takes everything queued, this thread's own job included, and leaves an empty queue for
        // requests that arrive while the batch runs.
        batch.swap(queuedWrites);
    }
    const std::exception_ptr batchError = RunBatch(batch);
    // Counted after the commit, so that a reader that sees the new count sees the change.
    committedBatches.fetch_add(1, std::memory_order_release);
    std::shared_ptr<WriteJob> next;
    {
        // The look at the queue and the end of `writing` must share one lock. Otherwise a request
        // queued between them would see a leader, and nobody would ever wake it.
        std::lock_guard lock(queueMutex);
        if (queuedWrites.empty()) {
            writing = false;
        } else {
            // Only chosen, not removed: the new leader finds its own job when it swaps the queue.
            next = queuedWrites.front();
        }
    }
    for (const auto& job : batch) {
        if (batchError) {
            // A failed transaction undid every change in it, so each request gets this error, even
            // one whose own change went through.
            job->error = batchError;
        }
        job->Signal(WriteJob::DONE);
    }
    if (next) {
        next->Signal(WriteJob::LEAD);
    }
}

// Returns the error that spoiled the whole batch, or null. An exception from a single change is
// kept in its job and does not disturb the others.
std::exception_ptr Store::RunBatch(const std::vector<std::shared_ptr<WriteJob>>& batch) {
    Connection& db = *writer;
    const auto step = [&db](int query) { Statement(db, query).Step(); };
    std::exception_ptr batchError;
    try {
        // Takes the write lock at the start, so a wait for another writer happens before any
        // change has run.
        step(BEGIN_IMMEDIATE);
        for (const auto& job : batch) {
            step(SAVEPOINT);
            bool keep = false;
            try {
                keep = job->run(db);
            } catch (const std::exception&) {
                job->error = std::current_exception();
            }
            if (!keep) {
                // ROLLBACK TO undoes the changes but leaves the savepoint open, so the RELEASE
                // below is needed in both cases.
                step(ROLLBACK_TO_SAVEPOINT);
            }
            step(RELEASE_SAVEPOINT);
        }
        step(COMMIT);
    } catch (const std::exception&) {
        batchError = std::current_exception();
        try {
            // SQLite may already have ended the transaction by itself, and this then fails. The
            // first error is the one worth reporting.
            step(ROLLBACK);
        } catch (const std::exception&) {}
    }
    return batchError;
}

// Finds or creates the user and stores the token in one change, so no user is left without it if a
// later step fails.
LoginResult Store::Login(const std::string& username, const std::string& phone, const std::string& country,
                         const std::string& tokenHash) {
    LoginResult result;
    RunWrite([&](Connection& db) {
        {
            // The inner block resets this query before the writes below begin.
            Statement find(db, FIND_USER_BY_NAME);
            find.Bind(1, username);
            if (find.Step()) {
                // The name belongs to an entry with another number: nothing is written, and the
                // result keeps its initial outcome.
                if (find.Text(1) != phone) {
                    return false;
                }
                result.outcome = LoginOutcome::Found;
                result.userId = find.Int(0);
                result.username = find.Text(2);
            }
        }
        if (result.outcome != LoginOutcome::Found) {
            Statement(db, INSERT_USER).Bind(1, username).Bind(2, phone).Bind(3, country).Bind(4, STARTING_GEMS).Step();
            result.outcome = LoginOutcome::Created;
            // Has to be read before GrantDefaultAssets, whose inserts would replace it.
            result.userId = sqlite3_last_insert_rowid(db.db);
            result.username = username;
        }
        GrantDefaultAssets(db, result.userId);
        Statement(db, INSERT_TOKEN).Bind(1, tokenHash).Bind(2, result.userId).Step();
        return true;
    });
    // If the batch fails, RunWrite throws, so an outcome set by a change that was rolled back
    // never reaches the caller.
    return result;
}

// Works on the caller's connection, so that a call needing several queries gets by with one lease.
std::optional<int64_t> Store::UserOn(Connection& db, const std::string& tokenHash) {
    Statement find(db, USER_FOR_TOKEN);
    find.Bind(1, tokenHash);
    if (!find.Step()) {
        return std::nullopt;
    }
    return find.Int(0);
}

// A caller that notes the count first and reads afterwards gets data at least as new as that
// count.
uint64_t Store::CommittedBatches() const { return committedBatches.load(std::memory_order_acquire); }

std::optional<int64_t> Store::UserForTokenHash(const std::string& tokenHash) {
    ReadLease db(*this);
    return UserOn(*db, tokenHash);
}

std::optional<Account> Store::AccountForTokenHash(const std::string& tokenHash) {
    ReadLease db(*this);
    Statement find(*db, ACCOUNT_FOR_TOKEN);
    find.Bind(1, tokenHash);
    if (!find.Step()) {
        return std::nullopt;
    }
    return Account{find.Int(0), find.Int(1), find.Int(2)};
}

// nullopt means that the token is unknown; a known user without assets gets an empty list.
std::optional<std::vector<OwnedAsset>> Store::OwnedAssets(const std::string& tokenHash) {
    ReadLease db(*this);
    const std::optional<int64_t> userId = UserOn(*db, tokenHash);
    if (!userId) {
        return std::nullopt;
    }
    std::vector<OwnedAsset> assets;
    Statement select(*db, SELECT_OWNED);
    select.Bind(1, *userId);
    while (select.Step()) {
        assets.push_back({select.Int(0), select.Text(1)});
    }
    return assets;
}

std::optional<std::vector<LeaderboardRow>> Store::Leaderboard(const std::string& tokenHash, int limit) {
    ReadLease db(*this);
    // The token only has to exist; the rows do not depend on whose it is.
    if (!UserOn(*db, tokenHash)) {
        return std::nullopt;
    }
    std::vector<LeaderboardRow> rows;
    Statement select(*db, SELECT_LEADERBOARD);
    // SQLite takes a negative limit as no limit at all, and 0 gives no rows.
    select.Bind(1, static_cast<int64_t>(limit));
    while (select.Step()) {
        LeaderboardRow row;
        // Users with equal points still get different places, the lower id first: two with 50
        // points at the top are placed 1 and 2.
        row.placement = static_cast<int>(rows.size()) + 1;
        row.points = select.Int(0);
        row.username = select.Text(1);
        rows.push_back(std::move(row));
    }
    return rows;
}

// The balance is checked and lowered inside one queued change, so two purchases at the same moment
// cannot spend the same gems.
PurchaseResult Store::Buy(int64_t userId, const CatalogueAsset& asset) {
    const std::string assetId(asset.assetId);
    PurchaseResult result;
    RunWrite([&](Connection& db) {
        {
            Statement select(db, SELECT_GEMS);
            select.Bind(1, userId);
            // An unknown user counts as having 0 gems. A refused purchase still reports the
            // balance read here.
            result.gems = select.Step() ? select.Int(0) : 0;
        }
        if (Statement(db, IS_OWNED).Bind(1, userId).Bind(2, assetId).Step()) {
            result.outcome = PurchaseOutcome::AlreadyOwned;
            return false;
        }
        // With 500 gems an asset for 600 is refused, while one for 400 leaves 100.
        if (result.gems < asset.coin) {
            result.outcome = PurchaseOutcome::TooFewGems;
            return false;
        }
        result.gems -= asset.coin;
        Statement(db, SET_GEMS).Bind(1, userId).Bind(2, result.gems).Step();
        Statement(db, INSERT_OWNED).Bind(1, userId).Bind(2, assetId).Step();
        result.outcome = PurchaseOutcome::Bought;
        return true;
    });
    return result;
}

PointsResult Store::AddPoints(int64_t userId, int64_t points) {
    PointsResult result;
    RunWrite([&](Connection& db) {
        {
            Statement select(db, SELECT_POINTS);
            select.Bind(1, userId);
            result.totalPoints = select.Step() ? select.Int(0) : 0;
        }
        // Compares with the room left instead of adding first, so a huge value cannot overflow.
        // With room for 10 more points, 10 are accepted and 11 refused; a refusal leaves the total
        // as it was.
        if (points < 0 || points > MAX_POINTS - result.totalPoints) {
            return false;
        }
        result.totalPoints += points;
        Statement(db, SET_POINTS).Bind(1, userId).Bind(2, result.totalPoints).Step();
        result.outcome = PointsOutcome::Added;
        return true;
    });
    return result;
}

} // namespace ZuvApi
