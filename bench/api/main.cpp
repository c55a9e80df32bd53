// Throughput and latency of zuv-api in-process: 32 concurrent keep-alive clients on
// 127.0.0.1, a bounded run per workload, figures printed to stdout.
#include "Tools/zuv-api/Service/ApiServer.h"

#include <httplib.h>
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

// Starts an ApiServer on a database in a fresh temporary directory, registers one user per client
// and then drives the server over real sockets. Each workload is a function that sends one request
// and returns its status; Run calls it from all client threads at once and hands the merged
// latencies to Report. Tokens and request bodies are built before any timing begins, and the
// workloads run one after another against the same server.
constexpr int CLIENTS = 32;
constexpr auto RUN_TIME = std::chrono::milliseconds(1500);

// One send object is called by all client threads at the same time, so whatever it captures must
// only be read, or be separate for each i.
struct Workload {
    const char* name;
    // Sends one request for client i; returns its status.
    std::function<int(httplib::Client&, int)> send;
};

// Sorts the caller's vector in place. A percentile is the sample at index q * (n - 1), rounded
// down: with 1000 samples the median is index 499 and p99 is index 989. Without samples both print
// as 0.
void Report(const char* name, std::vector<double>& latenciesUs, double seconds, int failures)
{
    std::sort(latenciesUs.begin(), latenciesUs.end());
    const auto at = [&](double q) {
        return latenciesUs.empty() ? 0.0 : latenciesUs[static_cast<size_t>(q * static_cast<double>(latenciesUs.size() - 1))];
    };
    std::printf("%-22s %9.0f req/s   median %7.1f us   p99 %8.1f us   (%zu requests, %d failed)\n", name,
        static_cast<double>(latenciesUs.size()) / seconds, at(0.5), at(0.99), latenciesUs.size(), failures);
}

void Run(int port, const Workload& workload)
{
    // Each thread appends only to its own slot, so no lock is needed; the slots are merged after
    // the joins.
    std::vector<std::vector<double>> perClient(CLIENTS);
    std::atomic<int> failures = 0;
    std::atomic<bool> go = false;
    std::vector<std::thread> threads;
    Clock::time_point start;
    for (int i = 0; i < CLIENTS; ++i) {
        threads.emplace_back([&, i] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            // Holds every thread until all have been created, so that they begin together. start
            // is written before go is set, which makes it safe to read once this loop ends.
            while (!go) {
                std::this_thread::yield();
            }
            const Clock::time_point end = start + RUN_TIME;
            // Each client sends its next request as soon as the last one is answered. The deadline
            // is checked only before sending, so a request begun just before end still completes
            // and counts.
            for (Clock::time_point now = Clock::now(); now < end;) {
                const int status = workload.send(client, i);
                const Clock::time_point done = Clock::now();
                // Status 0 stands for no response at all. Failed requests keep their latency
                // sample, so they count in the request rate too.
                failures += status >= 400 || status == 0 ? 1 : 0;
                perClient[i].push_back(std::chrono::duration<double, std::micro>(done - now).count());
                now = done;
            }
        });
    }
    start = Clock::now();
    go = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Taken after the joins, so the rate is divided by the time really spent, including requests
    // that ran past RUN_TIME.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (const auto& latencies : perClient) {
        all.insert(all.end(), latencies.begin(), latencies.end());
    }
    Report(workload.name, all, seconds, failures);
}

} // namespace

int main()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zuv-bench-api-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters, so pattern holds the real directory
    // afterwards.
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path dir = pattern;

    ZuvApi::ApiConfig config;
    config.dbPath = (dir / "api.db").string();
    config.logSink = [](const std::string&) {};
    ZuvApi::ApiServer server(config);
    std::string error;
    if (!server.Start(error)) {
        std::fprintf(stderr, "bench-api: %s\n", error.c_str());
        return 1;
    }
    const int port = server.Port();

    std::vector<httplib::Headers> auth(CLIENTS);
    std::vector<std::string> scoreBodies(CLIENTS);
    httplib::Client setup("127.0.0.1", port);
    for (int i = 0; i < CLIENTS; ++i) {
        // Name and phone number differ for each client: the numbers run from 0771000000 to
        // 0771000031.
        const nlohmann::json body = {{"username", "bench" + std::to_string(i)}, {"phoneNumber", "077" + std::to_string(1000000 + i)}};
        const auto answer = setup.Post("/api/users", body.dump(), "application/json");
        if (!answer || answer->status >= 400) {
            std::fprintf(stderr, "bench-api: registration failed\n");
            return 1;
        }
        const nlohmann::json user = nlohmann::json::parse(answer->body)["user"];
        auth[i] = {{"Authorization", "Bearer " + user["authToken"].get<std::string>()}};
        // Serialised once here so that building JSON is not part of the measured write.
        scoreBodies[i] = nlohmann::json{{"userId", user["id"]}, {"points", 1}, {"platformName", "mobile"}, {"gameType", "zuv"}}.dump();
    }

    const auto status = [](const httplib::Result& result) { return result ? result->status : 0; };
    // The lambdas hold references to auth, scoreBodies and status, which must outlive the runs.
    // The write comes last, so the reads are measured before its points are added.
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
    std::printf("zuv-api in-process on 127.0.0.1:%d, %d concurrent clients, %lld ms per workload, %zu worker threads\n",
        port, CLIENTS, static_cast<long long>(RUN_TIME.count()), config.workerThreads);
    for (const Workload& workload : workloads) {
        Run(port, workload);
    }
    // The server is stopped before the directory holding its database is removed; a failed removal
    // is ignored.
    server.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return 0;
}
