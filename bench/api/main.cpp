// Throughput and latency of zuv-api in-process on 127.0.0.1: every workload at 8, 32 and 64
// concurrent keep-alive clients, then /ping while 1,000 idle (and 1,000 slow) connections
// are held open. Figures printed to stdout.
#include "Tools/zuv-api/Service/ApiServer.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int CLIENT_COUNTS[] = {8, 32, 64};
constexpr int MAX_CLIENTS = 64;
constexpr auto RUN_TIME = std::chrono::milliseconds(1000);
constexpr int HELD_CONNECTIONS = 1000;
constexpr int PINGS_WHILE_HELD = 200;

// One send object is called by all client threads at the same time, so whatever it captures must
// only be read, or be separate for each i.
struct Workload {
    const char* name;
    // Sends one request for client i; returns its status.
    std::function<int(httplib::Client&, int)> send;
};

double Quantile(const std::vector<double>& sorted, double q) {
    return sorted.empty() ? 0.0 : sorted[static_cast<size_t>(q * static_cast<double>(sorted.size() - 1))];
}

void Run(int port, const Workload& workload, int clients) {
    std::vector<std::vector<double>> perClient(static_cast<size_t>(clients));
    std::atomic<int> failures = 0;
    std::atomic<bool> go = false;
    std::vector<std::thread> threads;
    Clock::time_point start;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            while (!go) {
                std::this_thread::yield();
            }
            const Clock::time_point end = start + RUN_TIME;
            for (Clock::time_point now = Clock::now(); now < end;) {
                const int status = workload.send(client, i);
                const Clock::time_point done = Clock::now();
                failures += status >= 400 || status == 0 ? 1 : 0;
                perClient[static_cast<size_t>(i)].push_back(
                    std::chrono::duration<double, std::micro>(done - now).count());
                now = done;
            }
        });
    }
    start = Clock::now();
    go = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (const auto& latencies : perClient) {
        all.insert(all.end(), latencies.begin(), latencies.end());
    }
    std::sort(all.begin(), all.end());
    std::printf("%-24s %3d clients %9.0f req/s   median %7.1f us   p99 %8.1f us   (%zu requests, %d failed)\n",
                workload.name, clients, static_cast<double>(all.size()) / seconds, Quantile(all, 0.5),
                Quantile(all, 0.99), all.size(), failures.load());
}

// Opens `count` TCP connections to the server and writes `prefix` on each; closes them when destroyed.
class HeldConnections {
public:
    HeldConnections(int port, int count, const std::string& prefix) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                if (fd >= 0) {
                    ::close(fd);
                }
                break;
            }
            if (!prefix.empty()) {
                (void)::send(fd, prefix.data(), prefix.size(), MSG_NOSIGNAL);
            }
            fds.push_back(fd);
        }
    }
    ~HeldConnections() {
        for (const int fd : fds) {
            ::close(fd);
        }
    }
    HeldConnections(const HeldConnections&) = delete;
    HeldConnections& operator=(const HeldConnections&) = delete;
    size_t Count() const { return fds.size(); }

private:
    std::vector<int> fds;
};

// Pings on fresh connections while `count` connections that sent `prefix` are held open.
void PingWhileHeld(int port, const char* what, const std::string& prefix) {
    const HeldConnections held(port, HELD_CONNECTIONS, prefix);
    std::vector<double> latenciesMs;
    int failures = 0;
    for (int i = 0; i < PINGS_WHILE_HELD && failures == 0; ++i) {
        httplib::Client client("127.0.0.1", port);
        client.set_connection_timeout(5);
        client.set_read_timeout(5);
        const Clock::time_point start = Clock::now();
        const auto result = client.Get("/ping");
        latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        failures += result && result->status == 200 ? 0 : 1;
    }
    std::sort(latenciesMs.begin(), latenciesMs.end());
    if (failures > 0) {
        std::printf("GET /ping, %zu %s connections held: no answer within %.0f ms\n", held.Count(), what,
                    latenciesMs.back());
        return;
    }
    std::printf("GET /ping, %zu %s connections held: median %6.2f ms   p99 %6.2f ms   max %6.2f ms   (%zu pings)\n",
                held.Count(), what, Quantile(latenciesMs, 0.5), Quantile(latenciesMs, 0.99), latenciesMs.back(),
                latenciesMs.size());
}

} // namespace

// An argument runs only the figures whose name contains it (e.g. "POST", "held").
int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    const auto wanted = [&](const std::string& name) { return name.find(only) != std::string::npos; };
    ZuvApi::RaiseDescriptorLimit();
    std::string pattern = (std::filesystem::temp_directory_path() / "zuv-bench-api-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path dir = pattern;

    ZuvApi::ApiConfig config;
    config.dbPath = (dir / "api.db").string();
    config.logSink = [](const std::string&) {};
    if (const char* workers = std::getenv("ZUV_BENCH_API_WORKERS")) {
        config.workerThreads = static_cast<size_t>(std::max(1, std::atoi(workers)));
    }
    ZuvApi::ApiServer server(config);
    std::string error;
    if (!server.Start(error)) {
        std::fprintf(stderr, "bench-api: %s\n", error.c_str());
        return 1;
    }
    const int port = server.Port();

    std::vector<httplib::Headers> auth(MAX_CLIENTS);
    std::vector<std::string> scoreBodies(MAX_CLIENTS);
    httplib::Client setup("127.0.0.1", port);
    for (int i = 0; i < MAX_CLIENTS; ++i) {
        const nlohmann::json body = {{"username", "bench" + std::to_string(i)}, {"phoneNumber", "077" + std::to_string(1000000 + i)}};
        const auto answer = setup.Post("/api/users", body.dump(), "application/json");
        if (!answer || answer->status >= 400) {
            std::fprintf(stderr, "bench-api: registration failed\n");
            return 1;
        }
        const nlohmann::json user = nlohmann::json::parse(answer->body)["user"];
        auth[i] = {{"Authorization", "Bearer " + user["authToken"].get<std::string>()}};
        scoreBodies[i] = nlohmann::json{{"userId", user["id"]}, {"points", 1}, {"platformName", "mobile"}, {"gameType", "zuv"}}.dump();
        // Every player has points, so that the leaderboard has its fifty rows.
        if (!setup.Post("/api/leaderboard/points", auth[i], scoreBodies[i], "application/json")) {
            std::fprintf(stderr, "bench-api: points submission failed\n");
            return 1;
        }
    }

    const auto status = [](const httplib::Result& result) { return result ? result->status : 0; };
    const std::vector<Workload> workloads = {
        {"GET /ping", [&](httplib::Client& c, int) { return status(c.Get("/ping")); }},
        {"GET gems (auth+read)", [&](httplib::Client& c, int i) {
             return status(c.Get("/api/gems/coins?gametype=zuv&platformname=mobile", auth[i]));
         }},
        {"GET leaderboard top 50", [&](httplib::Client& c, int i) {
             return status(c.Get("/api/leaderboard?platformName=mobile&gameType=zuv&limit=50", auth[i]));
         }},
        {"POST points (write)", [&](httplib::Client& c, int i) {
             return status(c.Post("/api/leaderboard/points", auth[i], scoreBodies[i], "application/json"));
         }},
    };
    std::printf("zuv-api in-process on 127.0.0.1:%d, %lld ms per workload, %zu worker threads\n", port,
                static_cast<long long>(RUN_TIME.count()), config.workerThreads);
    for (const Workload& workload : workloads) {
        for (const int clients : CLIENT_COUNTS) {
            if (!wanted(workload.name)) {
                continue;
            }
            Run(port, workload, clients);
        }
    }
    if (wanted("GET /ping, connections held")) {
        PingWhileHeld(port, "idle", "");
        PingWhileHeld(port, "slow", "GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }
    server.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return 0;
}
