// The asset list of a synchronisation applied on the main thread: the answer read from the
// web layer, its ids checked and their owned flags set and saved, for lists of growing
// length, with the store in memory only and with its file written (and flushed to disk).
// Then a preferences file holding that many owned flags (as an earlier version could leave
// one) opened at start-up. The costs must grow with the length, not with its square.
// Figures on stdout: wall time, and the thread's CPU time, which a busy machine disturbs less.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/AppConfig.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Scripts/Core/EconomyAPI.h"
#include "Scripts/Core/GameEconomy.h"
#include "Tests/Support/FakeHttpTransport.h"

using namespace zuv;

namespace {

using WallClock = std::chrono::steady_clock;
constexpr int RUNS = 7;

struct Host : Behaviour {};

double ThreadCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

/// Medians and worst cases of the wall and CPU time of `RUNS` runs of `measured`, each after `prepare`.
template <class Prepare, class Measured, class After>
void Measure(const char* what, Prepare prepare, Measured measured, After after) {
    std::vector<double> wall, cpu;
    for (int run = 0; run < RUNS; ++run) {
        prepare();
        const auto start = WallClock::now();
        const double cpuStart = ThreadCpuMs();
        measured();
        cpu.push_back(ThreadCpuMs() - cpuStart);
        wall.push_back(std::chrono::duration<double, std::milli>(WallClock::now() - start).count());
        after();
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("%-58s wall median %7.2f ms (worst %7.2f)   cpu median %7.2f ms\n", what, wall[RUNS / 2], wall.back(),
                cpu[RUNS / 2]);
}

std::string AssetList(int count) {
    std::string body = "{\"assets\":[";
    for (int i = 0; i < count; ++i) body += (i ? ",{\"assetId\":\"s" : "{\"assetId\":\"s") + std::to_string(i) + "\"}";
    return body + "]}";
}

std::string PrefsWithFlags(int count) {
    std::string text = "{\"SelectedLanguage\":0";
    for (int i = 0; i < count; ++i) text += ",\"Owned_s" + std::to_string(i) + "\":1";
    return text + "}";
}

}  // namespace

int main() {
    Log::SetEcho(false);
    const auto dir = std::filesystem::temp_directory_path() / "zuv-bench-economy";
    std::filesystem::remove_all(dir);
    AppConfig config = AppConfig::Current();
    config.game_api_base = "http://127.0.0.1:9";
    AppConfig::SetCurrent(config);
    const std::string url = config.game_api_base + "/api/assets?gametype=zuv&platformname=mobile";

    World w;
    auto* host = GameObject::Create("Host")->AddComponent<Host>();
    FakeHttpTransport& fake = UseFakeTransport(HttpClient::Current());
    const auto cleanUp = [&] {
        PlayerPrefs::Close();
        std::filesystem::remove_all(dir);
    };
    for (int count : {2000, 20000, 200000}) {
        const std::string body = AssetList(count);
        for (bool onDisk : {false, true}) {
            bool applied = false;
            const std::string what = "asset list of " + std::to_string(count) + " ids (" + std::to_string(body.size()) +
                                     " bytes) applied, " + (onDisk ? "saved" : "in memory");
            Measure(
                what.c_str(),
                [&] {
                    if (onDisk) PlayerPrefs::Open(dir);  // an empty store on disk each time
                    applied = false;
                    host->StartCoroutine(EconomyAPI::FetchMyAssets([&](const std::vector<std::string>& ids) {
                        GameEconomy::StoreOwnedAssets(ids);
                        applied = true;
                    }));
                    fake.Answer(url, 200, body, 1);
                    w.Step(1.0 / 60.0);  // sends
                },
                [&] {
                    while (!applied) w.Step(1.0 / 60.0);  // the frame that applies the answer
                },
                cleanUp);
        }
    }
    for (int count : {2000, 20000, 200000}) {
        const std::string text = PrefsWithFlags(count);
        const std::string what =
            "preferences file of " + std::to_string(count) + " keys (" + std::to_string(text.size()) + " bytes) opened";
        Measure(
            what.c_str(),
            [&] {
                std::filesystem::create_directories(dir);
                std::FILE* f = std::fopen((dir / "prefs.json").c_str(), "w");
                std::fwrite(text.data(), 1, text.size(), f);
                std::fclose(f);
            },
            [&] { PlayerPrefs::Open(dir); },
            [&] {
                if (PlayerPrefs::GetInt("Owned_s" + std::to_string(count - 1)) != 1) std::printf("a flag was lost\n");
                cleanUp();
            });
    }
    return 0;
}
