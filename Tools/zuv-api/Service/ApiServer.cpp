/*
 * Serves the game's HTTP API: handlers check the query, bearer token and JSON body, ask Store for
 * an outcome and map it to a status and a JSON answer. A helper that refuses a request has already
 * written the answer, so its caller just returns. Start opens the store, builds the ParkingServer,
 * installs the routes, binds, and runs the accept loop on its own thread; Stop takes this down in
 * order. Handlers run on several event loops at once and share the store, the login throttle and
 * one kept leaderboard answer, which has its own mutex.
 */
#include "Tools/zuv-api/Service/ApiServer.h"

#include "Tools/zuv-api/Service/Catalogue.h"
#include "Tools/zuv-api/Service/LoginThrottle.h"
#include "Tools/zuv-api/Service/Nickname.h"
#include "Tools/zuv-api/Service/ParkingServer.h"
#include "Tools/zuv-api/Service/Store.h"
#include "Tools/zuv-api/Service/TokenCrypto.h"

#include <httplib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace ZuvApi {

namespace {

using Json = nlohmann::ordered_json;
using QueryPairs = std::initializer_list<std::pair<const char*, const char*>>;

// Upper bound on the rows of one leaderboard answer, whatever limit the client asks for.
constexpr int LEADERBOARD_LIMIT = 50;
constexpr const char* GAME_TYPE = "zuv";
constexpr const char* PLATFORM_NAME = "mobile";

void SendJson(httplib::Response& res, int status, const Json& body)
{
    res.status = status;
    // The replace handler turns invalid UTF-8 into the replacement character; the default handler
    // would throw, and the request would end as a 500.
    res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

void SendError(httplib::Response& res, int status, const std::string& message)
{
    SendJson(res, status, Json{{"success", false}, {"error", message}});
}

// True when every listed query key is present with exactly the listed value.
bool QueryIs(const httplib::Request& req, QueryPairs pairs)
{
    // Keys outside the list are ignored, which lets Leaderboard check its fixed pairs here and
    // parse limit separately.
    for (const auto& [key, value] : pairs) {
        if (!req.has_param(key) || req.get_param_value(key) != value) {
            return false;
        }
    }
    return true;
}

// The bearer credential of the request, or nullopt when there is none.
std::optional<std::string> BearerToken(const httplib::Request& req)
{
    static constexpr std::string_view SCHEME = "bearer ";
    const std::string header = req.get_header_value("Authorization");
    // A header of exactly "Bearer " carries no credential and counts as none.
    if (header.size() <= SCHEME.size()) {
        return std::nullopt;
    }
    for (size_t i = 0; i < SCHEME.size(); ++i) {
        // SCHEME is lower case, so only the header's side is folded: "BEARER abc" yields "abc".
        // The cast is needed because tolower is undefined for negative char values.
        if (std::tolower(static_cast<unsigned char>(header[i])) != SCHEME[i]) {
            return std::nullopt;
        }
    }
    return header.substr(SCHEME.size());
}

// Readers of typed members of a request body; nullopt when absent or of another type.
std::optional<std::string> StringMember(const Json& body, const char* key)
{
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

std::optional<int64_t> IntegerMember(const Json& body, const char* key)
{
    const auto it = body.find(key);
    if (it == body.end()) {
        return std::nullopt;
    }
    // The unsigned test comes first because is_number_integer is also true for unsigned values.
    // 9223372036854775808 is one above the int64_t maximum and gives nullopt instead of wrapping
    // to a negative number; 1.5 and "5" fall through to nullopt.
    if (it->is_number_unsigned()) {
        const uint64_t value = it->get<uint64_t>();
        if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<int64_t>(value);
    }
    if (it->is_number_integer()) {
        return it->get<int64_t>();
    }
    return std::nullopt;
}

// Replaces control bytes so that client text cannot break a log line in two: "a\nb" becomes "a?b".
// Bytes from 0x80 up pass, which keeps UTF-8 names readable.
std::string Printable(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            c = '?';
        }
    }
    return out;
}

} // namespace

struct ApiServer::Impl {
    explicit Impl(ApiConfig config) : config(std::move(config)) {}

    // Takes no lock and is called from several event loops, so a configured logSink has to cope
    // with concurrent calls.
    void Log(const std::string& line) const
    {
        if (config.logSink) {
            config.logSink(line);
        } else {
            std::fprintf(stderr, "zuv-api: %s\n", line.c_str());
        }
    }

    // What `read` finds for the hash of the request's bearer token; answers 401 itself when
    // there is no well-formed token or `read` finds nothing for it.
    template <typename Read>
    static auto Authorised(const httplib::Request& req, httplib::Response& res, Read read) {
        const std::optional<std::string> token = BearerToken(req);
        // Has whatever type read returns, which must default-construct to an empty state that
        // tests false. A missing or ill-formed token leaves it empty and never reaches the store.
        decltype(read(std::string())) found;
        if (token && IsWellFormedToken(*token)) {
            // Store is handed only the hash of the token, here as in Register.
            found = read(Sha256Hex(*token));
        }
        if (!found) {
            res.set_header("WWW-Authenticate", "Bearer");
            SendError(res, 401, "unauthorized");
        }
        return found;
    }

    std::optional<int64_t> Authorise(const httplib::Request& req, httplib::Response& res) {
        return Authorised(req, res, [this](const std::string& hash) { return store.UserForTokenHash(hash); });
    }

    // The JSON object of a POST body; answers 415 or 400 itself when there is none.
    static std::optional<Json> ReadObject(const httplib::Request& req, httplib::Response& res)
    {
        // Matches a prefix, so "application/json; charset=utf-8" passes too.
        if (req.get_header_value("Content-Type").rfind("application/json", 0) != 0) {
            SendError(res, 415, "expected application/json");
            return std::nullopt;
        }
        // The false turns parse exceptions off; bad input comes back as a discarded value instead.
        Json body = Json::parse(req.body, nullptr, false);
        if (body.is_discarded() || !body.is_object()) {
            SendError(res, 400, "malformed JSON body");
            return std::nullopt;
        }
        return body;
    }

    // The authenticated user and the JSON object of a POST body, each nullopt once refused.
    std::pair<std::optional<int64_t>, std::optional<Json>> AuthorisedObject(
        const httplib::Request& req, httplib::Response& res)
    {
        // The token is checked before the body, so a caller without a valid one gets 401 even when
        // the body is malformed too.
        std::optional<int64_t> userId = Authorise(req, res);
        if (!userId) {
            return {};
        }
        // The user may be set while the object is nullopt, so callers have to test both; in either
        // case the answer is already written.
        return {userId, ReadObject(req, res)};
    }

    static bool RequireQuery(const httplib::Request& req, httplib::Response& res, QueryPairs pairs)
    {
        if (!QueryIs(req, pairs)) {
            SendError(res, 400, "unexpected query");
            return false;
        }
        return true;
    }

    // Serves sign-up and login alike: 201 when the account was created, 200 when it existed, 409
    // when the name is taken. Each successful call hands out a fresh token.
    void Register(const httplib::Request& req, httplib::Response& res)
    {
        const std::optional<Json> body = ReadObject(req, res);
        if (!body) {
            return;
        }
        const std::optional<std::string> username = StringMember(*body, "username");
        const std::optional<std::string> phone = StringMember(*body, "phoneNumber");
        if (!username || username->empty() || !phone || phone->empty()) {
            SendError(res, 400, "username and phoneNumber are required");
            return;
        }
        if (const std::optional<std::string> problem = NicknameProblem(*username)) {
            SendError(res, 400, *problem);
            return;
        }
        // The plain token goes only into the answer; the store gets its hash.
        const std::string token = NewAccessToken();
        LoginResult login;
        // The callback's result tells the throttle whether the attempt succeeded, and only
        // NameTaken counts as a failure.
        const std::chrono::seconds wait = throttle.Attempt(*username, [&] {
            login = store.Login(*username, *phone, StringMember(*body, "country").value_or(""), Sha256Hex(token));
            return login.outcome != LoginOutcome::NameTaken;
        });
        // A positive wait has to be handled before login.outcome is read, since that outcome
        // matters only for an attempt the throttle let through.
        if (wait.count() > 0) {
            Log("login for " + Printable(*username) + " refused for " + std::to_string(wait.count()) +
                " s after repeated failures");
            res.set_header("Retry-After", std::to_string(wait.count()));
            SendError(res, 429,
                      "too many failed logins for this username; try again in " + std::to_string(wait.count()) + " s");
            return;
        }
        if (login.outcome == LoginOutcome::NameTaken) {
            SendError(res, 409, "username is taken");
            return;
        }
        SendJson(res, login.outcome == LoginOutcome::Created ? 201 : 200,
            Json{{"user", {{"id", login.userId}, {"username", login.username}, {"authToken", token}}}});
    }

    void GemBalance(const httplib::Request& req, httplib::Response& res)
    {
        // This route spells its keys in lower case while the points and leaderboard routes use
        // gameType and platformName. Keys are compared case-sensitively, so each spelling is part
        // of the interface.
        if (!RequireQuery(req, res, {{"gametype", GAME_TYPE}, {"platformname", PLATFORM_NAME}})) {
            return;
        }
        if (const auto account = AccountFor(req, res)) {
            SendJson(res, 200, Json{{"userId", account->userId}, {"coin", account->gems}});
        }
    }

    void Assets(const httplib::Request& req, httplib::Response& res)
    {
        if (!RequireQuery(req, res, {{"gametype", GAME_TYPE}, {"platformname", PLATFORM_NAME}})) {
            return;
        }
        // The token check and the read are one store call: a result means the token was accepted,
        // and an empty list is a valid answer.
        const auto ownedAssets =
            Authorised(req, res, [this](const std::string& hash) { return store.OwnedAssets(hash); });
        if (!ownedAssets) {
            return;
        }
        Json assets = Json::array();
        for (const OwnedAsset& owned : *ownedAssets) {
            // An owned asset that is absent from the catalogue is still listed, with its id as the
            // name, an empty type and a coin value of 0.
            const CatalogueAsset* asset = FindAsset(owned.assetId);
            assets.push_back({{"id", owned.id}, {"assetId", owned.assetId},
                {"name", asset ? std::string(asset->name) : owned.assetId},
                {"type", asset ? std::string(asset->type) : std::string()}, {"coin", asset ? asset->coin : 0}});
        }
        SendJson(res, 200, Json{{"assets", std::move(assets)}});
    }

    void Buy(const httplib::Request& req, httplib::Response& res)
    {
        const auto [userId, body] = AuthorisedObject(req, res);
        if (!userId || !body) {
            return;
        }
        const std::optional<std::string> id = StringMember(*body, "id");
        const std::optional<std::string> type = StringMember(*body, "type");
        // An empty optional never equals a string, so a missing gametype and a wrong one are
        // refused alike.
        if (!id || !type || StringMember(*body, "gametype") != GAME_TYPE) {
            SendError(res, 400, "id, type and gametype are required");
            return;
        }
        const CatalogueAsset* asset = FindAsset(*id);
        // A known id with the wrong type gets the same 404 as an unknown id.
        if (!asset || asset->type != *type) {
            SendError(res, 404, "unknown asset");
            return;
        }
        // The catalogue entry is passed on, not the client's fields, so the request has no say in
        // the asset's coin value.
        const PurchaseResult purchase = store.Buy(*userId, *asset);
        switch (purchase.outcome) {
        case PurchaseOutcome::AlreadyOwned:
            SendError(res, 409, "asset already owned");
            return;
        case PurchaseOutcome::TooFewGems:
            SendError(res, 402, "not enough gems");
            return;
        case PurchaseOutcome::Bought:
            SendJson(res, 200, Json{{"success", true}, {"assetId", *id}, {"coin", purchase.gems}});
            return;
        }
    }

    void PointsTotal(const httplib::Request& req, httplib::Response& res)
    {
        if (!RequireQuery(req, res, {{"gameType", GAME_TYPE}})) {
            return;
        }
        if (const auto account = AccountFor(req, res)) {
            SendJson(res, 200, Json{{"userId", account->userId}, {"totalPoints", account->points}});
        }
    }

    void Leaderboard(const httplib::Request& req, httplib::Response& res)
    {
        if (!RequireQuery(req, res, {{"platformName", PLATFORM_NAME}, {"gameType", GAME_TYPE}})) {
            return;
        }
        int limit = 0;
        const std::string text = req.get_param_value("limit");
        // The whole text must be a number: "10x" stops early, and an absent limit reads as an
        // empty string and fails. A value too large for int sets ec.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), limit);
        if (ec != std::errc() || end != text.data() + text.size() || limit < 1) {
            SendError(res, 400, "limit must be a positive integer");
            return;
        }
        // A limit of 500 is cut to 50, so 50 and 500 share the same kept answer.
        const int shown = std::min(limit, LEADERBOARD_LIMIT);
        // The answer is the same for every user until the next write, so it is kept.
        const uint64_t version = store.CommittedBatches();
        std::shared_ptr<const std::string> kept;
        {
            // Only the pointer is copied under the lock. The shared ownership keeps this text
            // alive if another thread replaces the kept answer meanwhile, and the token check runs
            // unlocked.
            std::lock_guard lock(leaderboardMutex);
            if (leaderboardVersion == version && leaderboardLimit == shown) {
                kept = leaderboardBody;
            }
        }
        if (kept) {
            // A kept body does not skip the token check; on failure Authorise has already answered
            // 401.
            if (Authorise(req, res)) {
                res.set_content(*kept, "application/json");
            }
            return;
        }
        const auto board =
            Authorised(req, res, [this, shown](const std::string& hash) { return store.Leaderboard(hash, shown); });
        if (!board) {
            return;
        }
        // A place, a name and points are all the leaderboard screen shows.
        Json rows = Json::array();
        for (const LeaderboardRow& row : *board) {
            rows.push_back({{"placement", row.placement}, {"username", row.username}, {"points", row.points}});
        }
        SendJson(res, 200, Json{{"leaderboard", std::move(rows)}});
        // Two requests may both miss and build the body. The later one overwrites the earlier, and
        // the version stored with it decides whether it can be used again.
        std::lock_guard lock(leaderboardMutex);
        leaderboardBody = std::make_shared<const std::string>(res.body);
        leaderboardVersion = version;
        leaderboardLimit = shown;
    }

    void SubmitPoints(const httplib::Request& req, httplib::Response& res)
    {
        const auto [userId, body] = AuthorisedObject(req, res);
        if (!userId || !body) {
            return;
        }
        const std::optional<int64_t> claimedUser = IntegerMember(*body, "userId");
        const std::optional<int64_t> points = IntegerMember(*body, "points");
        if (!claimedUser || !points || StringMember(*body, "platformName") != PLATFORM_NAME
            || StringMember(*body, "gameType") != GAME_TYPE) {
            SendError(res, 400, "userId, points, platformName and gameType are required");
            return;
        }
        // For signed-in user 7, a userId of 0 or 7 is accepted and 8 is refused with 403. The
        // points are credited to the token's user either way.
        if (*claimedUser != 0 && *claimedUser != *userId) {
            SendError(res, 403, "points belong to the signed-in user");
            return;
        }
        // The permitted range is decided in the store; this handler checks only that points is an
        // integer that fits int64_t.
        const PointsResult result = store.AddPoints(*userId, *points);
        if (result.outcome == PointsOutcome::OutOfRange) {
            SendError(res, 400, "points out of range");
            return;
        }
        SendJson(res, 200, Json{{"success", true}, {"userId", *userId}, {"totalPoints", result.totalPoints}});
    }

    std::optional<Account> AccountFor(const httplib::Request& req, httplib::Response& res) {
        return Authorised(req, res, [this](const std::string& hash) { return store.AccountForTokenHash(hash); });
    }

    void Settings(const httplib::Request& req, httplib::Response& res) const
    {
        const std::optional<std::string> token = BearerToken(req);
        // The credential is compared directly, with no store lookup, so the tokens that Register
        // hands out do not open this route.
        if (!token || !SecretsEqual(*token, config.settingsToken)) {
            res.set_header("WWW-Authenticate", "Bearer");
            SendError(res, 401, "unauthorized");
            return;
        }
        SendJson(res, 200,
            Json{{"success", true},
                {"data",
                    {{"app_id", 1}, {"app_name", "zuv"}, {"android_version", config.appVersion},
                        {"ios_version", config.appVersion}, {"update_required", config.updateRequired}}}});
    }

    void InstallRoutes()
    {
        // Wraps a member function as a route handler. It is generic because Settings is const and
        // so has a different pointer type from the others. The handlers hold this, so Impl must
        // outlive the running server.
        auto route = [this](auto method) {
            return [this, method](const httplib::Request& req, httplib::Response& res) { (this->*method)(req, res); };
        };
        httplib::Server& server = *this->server;
        server.Get("/ping", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
        server.Post("/api/users", route(&Impl::Register));
        server.Get("/api/gems/coins", route(&Impl::GemBalance));
        server.Get("/api/assets", route(&Impl::Assets));
        server.Post("/api/assets/buy", route(&Impl::Buy));
        server.Get("/api/users/points/total", route(&Impl::PointsTotal));
        server.Get("/api/leaderboard", route(&Impl::Leaderboard));
        server.Post("/api/leaderboard/points", route(&Impl::SubmitPoints));
        server.Get("/api/apps/settings/by-token", route(&Impl::Settings));

        // Catches what a handler throws. The client sees only "internal error", while the
        // exception's text goes to the log.
        server.set_exception_handler([this](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
            std::string what = "unknown error";
            try {
                std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            Log("error in " + req.method + " " + Printable(req.path) + ": " + what);
            SendError(res, 500, "internal error");
        });
        // req.path excludes the query string, so the log has just the method, path and status.
        server.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
            Log(req.method + " " + Printable(req.path) + " " + std::to_string(res.status));
        });
    }

    ApiConfig config;
    Store store;
    // Reads config, so it must stay declared after it: members are initialised in declaration
    // order.
    LoginThrottle throttle{config.clock ? config.clock : std::function(LoginThrottle::Clock::now)};
    // Null until Start has opened the store.
    std::unique_ptr<ParkingServer> server;
    // Guards the three fields below, which must change together.
    std::mutex leaderboardMutex;
    std::shared_ptr<const std::string> leaderboardBody;
    uint64_t leaderboardVersion = 0;
    // 0 marks that nothing is kept yet: shown is at least 1, so the first request cannot match
    // even at version 0.
    int leaderboardLimit = 0;
    std::thread thread;
    // The bound port; 0 before a bind is attempted and -1 after one fails.
    int port = 0;
    int listeningSocket = -1;
    // Stays true after a failed Start or a Stop, whereas running is true only between a successful
    // bind and Stop.
    bool started = false;
    bool running = false;
    // Atomic because the accept thread sets it while Start polls it.
    std::atomic<bool> listenEnded = false;
};

ApiServer::ApiServer(ApiConfig config) : impl(std::make_unique<Impl>(std::move(config))) {}

ApiServer::~ApiServer()
{
    // The accept thread has to be joined before Impl goes, as destroying a joinable std::thread
    // ends the program.
    Stop();
}

bool ApiServer::Start(std::string& error)
{
    if (impl->started) {
        error = "a server starts only once";
        return false;
    }
    // Set before anything can fail, so a Start that returned false cannot be retried on the same
    // object.
    impl->started = true;
    if (!impl->store.Open(impl->config.dbPath, error)) {
        return false;
    }
    ParkingServer::Limits limits;
    // A configured count of 0 still gives one loop.
    limits.loops = std::max<size_t>(1, impl->config.workerThreads);
    limits.maxBodyBytes = impl->config.maxBodyBytes;
    limits.idleTimeout = impl->config.idleTimeout;
    limits.requestTimeout = impl->config.requestTimeout;
    impl->server = std::make_unique<ParkingServer>(limits);
    httplib::Server& server = *impl->server;
    server.set_tcp_nodelay(true);
    // SO_REUSEADDR without cpp-httplib's SO_REUSEPORT: a second server on a port in use must fail.
    server.set_socket_options([this](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // Keeps the descriptor for the second listen call below; the callback runs while the
        // server creates its socket in the bind.
        impl->listeningSocket = sock;
    });
    impl->InstallRoutes();

    const std::string& host = impl->config.host;
    if (impl->config.port == 0) {
        // Returns the port the system picked, or a negative value on failure, which the check
        // below covers together with the -1 of a failed fixed-port bind.
        impl->port = server.bind_to_any_port(host);
    } else if (server.bind_to_port(host, impl->config.port)) {
        impl->port = impl->config.port;
    } else {
        impl->port = -1;
    }
    if (impl->port <= 0) {
        error = "cannot listen on " + host + ":" + std::to_string(impl->config.port);
        return false;
    }
    // cpp-httplib listens with a backlog of 5, which drops connections from a burst of clients.
    ::listen(impl->listeningSocket, SOMAXCONN);
    impl->running = true;
    impl->thread = std::thread([this] {
        impl->server->listen_after_bind();
        impl->listenEnded = true;
    });
    // cpp-httplib ignores a stop that comes before its accept loop runs, so wait for the loop.
    while (!impl->server->is_running() && !impl->listenEnded) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void ApiServer::Stop()
{
    // Makes Stop harmless before Start, after a failed Start and when repeated, as when the
    // destructor follows an explicit Stop. The flag is a plain bool, so Start and Stop must not
    // run at the same time.
    if (!impl->running) {
        return;
    }
    // The order matters: the accept loop is told to end and its thread is joined first, so no new
    // connection can arrive while the event loops are being stopped.
    impl->server->stop();
    impl->thread.join();
    impl->server->StopLoops();
    impl->running = false;
}

int ApiServer::Port() const
{
    return impl->port;
}

const std::string& ApiServer::Host() const
{
    // The reference points into this server's config and is valid only as long as the ApiServer
    // lives.
    return impl->config.host;
}

long RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        // -1 means the limit could not be read at all.
        return -1;
    }
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        // With a soft limit of 1024 and a hard limit of 4096 this returns 4096; if setrlimit
        // refuses, limit is left alone and 1024 is returned.
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        }
    }
    return static_cast<long>(limit.rlim_cur);
}

} // namespace ZuvApi
