// The cost of the web layer: a request's round trip through the per-frame poll against a
// local server (next to a plain blocking client), the poll's cost per frame while requests
// wait, and reading and writing JSON records. Figures printed to stdout.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Core/World.h"
#include "Engine/Platform/HttpClient.h"
#include "Engine/Platform/JsonRecord.h"

using namespace zuv;

namespace {

using WallClock = std::chrono::steady_clock;

// main fills rows by position, so the field order matters: placement, userId, points, username,
// country.
struct Row {
    int placement = 0;
    int userId = 0;
    int points = 0;
    std::string username;
    std::string country;
};
ZUV_JSON_RECORD(Row, placement, userId, points, username, country)

struct Board {
    std::optional<std::vector<Row>> leaderboard;
};
ZUV_JSON_RECORD(Board, leaderboard)

struct Host : Behaviour {};

double Micros(WallClock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Sorts the caller's vector in place, so the order of the runs is lost. It needs at least one
// sample, because size() - 1 would wrap on an empty vector. With 500 samples the median is index
// 249 (0.5 * 499 = 249.5, cut down) and p99 is index 494.
void Report(const char* name, std::vector<double>& us) {
    std::sort(us.begin(), us.end());
    const auto at = [&](double q) { return us[static_cast<size_t>(q * static_cast<double>(us.size() - 1))]; };
    std::printf("%-44s median %8.1f us   p99 %8.1f us   (%zu runs)\n", name, at(0.5), at(0.99), us.size());
}

// The request is taken by value so that it lives in the coroutine's frame while the send is
// awaited. done is a reference, so the caller's flag must outlive the coroutine. It is set however
// the request ended; the result is not looked at.
Task Fetch(WebRequest request, bool& done) {
    co_await request.Send();
    done = true;
}

// Sequential requests from a step sequence, the world stepped back to back between polls.
void MeasureRequests(World& w, Host* host, const std::string& url, int runs, int waitMs, const char* name) {
    std::vector<double> us;
    std::vector<double> frames;
    for (int i = 0; i < runs; ++i) {
        bool done = false;
        const auto t0 = WallClock::now();
        host->StartCoroutine(Fetch(WebRequest::Get(url), done));
        int n = 0;
        // The next run cannot begin until Fetch has set done, so requests never overlap and the
        // flag is still in scope when it is written. Each turn waits for at most waitMs before
        // stepping the world.
        while (!done) {
            HttpClient::Current().WaitForActivity(waitMs);
            w.Step(1.0 / 60.0);
            ++n;
        }
        us.push_back(Micros(WallClock::now() - t0));
        frames.push_back(n);
    }
    Report(name, us);
    // Frame counts are sorted apart from the times, so the median count need not belong to the
    // request with the median time.
    std::sort(frames.begin(), frames.end());
    std::printf("%-44s median %8.0f frames\n", "  frames until the answer", frames[frames.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
    // An optional first argument replaces the 50 ms limit on each wait; text that is not a number
    // gives 0.
    const int kWaitMs = argc > 1 ? std::atoi(argv[1]) : 50;
    httplib::Server server;
    std::mutex mutex;
    std::condition_variable cv;
    // Guarded by mutex: main sets it and the /hold handlers read it in their wait.
    bool release = false;
    server.Get("/ping", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    server.Get("/hold", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock<std::mutex> lock(mutex);
        // Holds a server worker until release is set or 10 seconds pass, and answers in both
        // cases. The predicate sends a spurious wakeup back to waiting.
        cv.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
        res.set_content("late", "text/plain");
    });
    // Without TCP_NODELAY a server's separate header and body writes meet the client's
    // delayed acknowledgement: about 40 ms a request on Linux. Both are measured.
    server.set_tcp_nodelay(true);
    // Binding happens on this thread because the port is needed for base; the accept loop then
    // runs on its own thread until stop() is called.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    // Answers /ping as the first server does but leaves TCP_NODELAY unset, which gives the slow
    // case to compare with.
    httplib::Server slowServer;
    slowServer.Get("/ping", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    const int slowPort = slowServer.bind_to_any_port("127.0.0.1");
    std::thread slowThread([&] { slowServer.listen_after_bind(); });
    const std::string slowBase = "http://127.0.0.1:" + std::to_string(slowPort);

    constexpr int kRuns = 500;
    {
        httplib::Client client("127.0.0.1", port);
        std::vector<double> us;
        for (int i = 0; i < kRuns; ++i) {
            const auto t0 = WallClock::now();
            auto res = client.Get("/ping");
            us.push_back(Micros(WallClock::now() - t0));
            if (!res) return 1;
        }
        Report("GET /ping, blocking httplib client", us);
    }
    {
        World w;
        auto* host = GameObject::Create("Host")->AddComponent<Host>();
        MeasureRequests(w, host, base + "/ping", kRuns, kWaitMs, "GET /ping, WebRequest polled per frame");
        // Only 50 runs: at about 40 ms a request that is 2 seconds, where 500 would take 20.
        MeasureRequests(w, host, slowBase + "/ping", 50, kWaitMs, "  same, server without TCP_NODELAY");

        std::vector<double> idle;
        for (int i = 0; i < 2000; ++i) {
            const auto t0 = WallClock::now();
            // Called directly instead of through a world step, so the sample holds the poll alone.
            HttpClient::Current().PreUpdate();
            idle.push_back(Micros(WallClock::now() - t0));
        }
        Report("poll per frame, nothing in flight", idle);

        constexpr int kWaiting = 16;
        // One flag for each held request. The array has to stay in scope until StopAllCoroutines
        // below ends the coroutines that refer to it.
        bool sink[kWaiting] = {};
        for (int i = 0; i < kWaiting; ++i) host->StartCoroutine(Fetch(WebRequest::Get(base + "/hold"), sink[i]));
        // Gives the 16 requests up to 50 * 5 = 250 ms to get under way before sampling starts.
        for (int i = 0; i < 50; ++i) {
            HttpClient::Current().WaitForActivity(5);
            HttpClient::Current().PreUpdate();
        }
        std::vector<double> busy;
        // These polls must finish within the handlers' 10 second limit, or the requests would be
        // answered and no longer be waiting.
        for (int i = 0; i < 2000; ++i) {
            const auto t0 = WallClock::now();
            HttpClient::Current().PreUpdate();
            busy.push_back(Micros(WallClock::now() - t0));
        }
        Report("poll per frame, 16 requests waiting", busy);
        {
            // Changing the flag under the mutex means a handler cannot check it, miss the
            // notification and then go to sleep. The inner scope unlocks before notify_all, so
            // woken handlers can take the lock at once.
            std::lock_guard<std::mutex> lock(mutex);
            release = true;
        }
        cv.notify_all();
        host->StopAllCoroutines();
    }
    {
        Board board;
        // Puts an empty vector into the optional; the push_back calls below reach through it and
        // need a value there.
        board.leaderboard.emplace();
        for (int i = 0; i < 50; ++i)
            board.leaderboard->push_back({i + 1, 1000 + i, 5000 - i * 7, "Player " + std::to_string(i), "Sri Lanka"});
        const std::string body = ToJson(board);
        std::vector<double> read, write;
        for (int i = 0; i < 2000; ++i) {
            auto t0 = WallClock::now();
            auto r = ReadJson<Board>(body);
            read.push_back(Micros(WallClock::now() - t0));
            if (!r.record) return 1;
            // The clock is restarted so that the write sample leaves out the parsing and the check
            // before it.
            t0 = WallClock::now();
            auto text = ToJson(*r.record);
            write.push_back(Micros(WallClock::now() - t0));
            if (text.size() != body.size()) return 1;
        }
        std::printf("leaderboard body of 50 rows: %zu bytes\n", body.size());
        Report("ReadJson, 50-row leaderboard", read);
        Report("ToJson, 50-row leaderboard", write);
    }
    // stop() makes listen_after_bind return, which lets the join finish; joining first would wait
    // forever.
    server.stop();
    thread.join();
    slowServer.stop();
    slowThread.join();
    return 0;
}
