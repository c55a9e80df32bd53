// The client's request overhead through the local stand-in game API: an authorised gem
// balance request sent by a step sequence through the frame-polled web layer, next to the
// same request from a plain blocking client. Figures printed to stdout.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Core/World.h"
#include "Engine/Platform/HttpClient.h"
#include "Tools/zuv-api/Service/ApiServer.h"

using namespace zuv;
using WallClock = std::chrono::steady_clock;

namespace {

struct Host : Behaviour {};

double Micros(WallClock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Works on a copy, so the caller's samples keep their order and can be passed again for another q.
// The list must not be empty. For 400 samples the median is index 199 and p99 is index 395.
double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

// The strings are taken by value so they stay alive in the coroutine's frame across the await;
// done must outlive the coroutine.
Task Fetch(std::string url, std::string token, bool& done) {
    WebRequest request = WebRequest::Get(url);
    request.SetRequestHeader("Authorization", "Bearer " + token);
    co_await request.Send();
    done = true;
}

}  // namespace

int main() {
    const auto dir = std::filesystem::temp_directory_path() / "zuv-bench-webclient";
    // Clears what an earlier run may have left, so the database file is created anew.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);

    ZuvApi::ApiConfig config;
    config.dbPath = (dir / "api.sqlite").string();
    // The sink drops every log line, which keeps them from mixing with the printed figures.
    config.logSink = [](const std::string&) {};
    ZuvApi::ApiServer server(config);
    std::string error;
    if (!server.Start(error)) {
        std::fprintf(stderr, "bench-webclient: the stand-in did not start: %s\n", error.c_str());
        return 1;
    }
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());

    httplib::Client plain("127.0.0.1", server.Port());
    // Requests reuse one connection, so after the registration the plain figures do not normally
    // include connection set-up.
    plain.set_keep_alive(true);
    auto reg = plain.Post("/api/users",
                          R"({"username":"bench","phoneNumber":"0771234567","countryCode":"+94","country":"LK","platformName":"mobile","email":""})",
                          "application/json");
    // The result is tested first because there is no status to read when no answer came back.
    if (!reg || reg->status >= 400) {
        std::fprintf(stderr, "bench-webclient: registration failed\n");
        return 1;
    }
    // Both measurements send this token and the same path, so they ask the server for the same
    // work.
    const std::string token = nlohmann::json::parse(reg->body)["user"]["authToken"].get<std::string>();
    const std::string path = "/api/gems/coins?gametype=zuv&platformname=mobile";
    const int runs = 400;

    std::vector<double> raw;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = WallClock::now();
        auto r = plain.Get(path, {{"Authorization", "Bearer " + token}});
        if (!r || r->status != 200) return 1;
        raw.push_back(Micros(WallClock::now() - t0));
    }

    std::vector<double> client;
    {
        // The scope destroys the world and its host before the server is stopped.
        World world;
        auto* host = GameObject::Create("Host")->AddComponent<Host>();
        for (int i = 0; i < runs; ++i) {
            bool done = false;
            const auto t0 = WallClock::now();
            host->StartCoroutine(Fetch(base + path, token, done));
            // The wait lasts at most 5 ms before each step; done stays in scope because the loop
            // ends only once Fetch has set it.
            while (!done) {
                HttpClient::Current().WaitForActivity(5);
                world.Step(1.0 / 60.0);
            }
            client.push_back(Micros(WallClock::now() - t0));
        }
    }
    server.Stop();
    // Comes after Stop, when the server no longer needs its database file.
    std::filesystem::remove_all(dir);

    std::printf("gem balance through the stand-in (%d requests each, frames stepped back to back):\n", runs);
    std::printf("  plain blocking client        median %7.1f us   p99 %7.1f us\n", Quantile(raw, 0.5), Quantile(raw, 0.99));
    std::printf("  game client (polled frames)  median %7.1f us   p99 %7.1f us\n", Quantile(client, 0.5),
                Quantile(client, 0.99));
    // This is the difference of the two medians, not a median of differences: the two series ran
    // one after the other, so their samples do not form pairs.
    std::printf("  client overhead              median %7.1f us\n", Quantile(client, 0.5) - Quantile(raw, 0.5));
    return 0;
}
