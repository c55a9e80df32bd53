// The asset list of a synchronisation applied on the main thread: the answer read from the
// web layer, its ids checked and their owned flags set and saved, for lists of growing
// length, with the store in memory only and with its file written (and flushed to disk).
// The cost must grow with the list, not with its square. Figures on stdout.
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

struct Host : Behaviour {};

std::string AssetList(int count) {
    std::string body = "{\"assets\":[";
    for (int i = 0; i < count; ++i) body += (i ? ",{\"assetId\":\"s" : "{\"assetId\":\"s") + std::to_string(i) + "\"}";
    return body + "]}";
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
    for (int count : {2000, 20000, 200000}) {
        const std::string body = AssetList(count);
        for (bool onDisk : {false, true}) {
            std::vector<double> ms;
            for (int run = 0; run < 7; ++run) {
                if (onDisk) PlayerPrefs::Open(dir);  // an empty store on disk each time
                bool applied = false;
                host->StartCoroutine(EconomyAPI::FetchMyAssets([&](const std::vector<std::string>& ids) {
                    GameEconomy::StoreOwnedAssets(ids);
                    applied = true;
                }));
                fake.Answer(url, 200, body, 1);
                w.Step(1.0 / 60.0);  // sends
                const auto start = WallClock::now();
                while (!applied) w.Step(1.0 / 60.0);  // the frame that applies the answer
                ms.push_back(std::chrono::duration<double, std::milli>(WallClock::now() - start).count());
                PlayerPrefs::Close();
                std::filesystem::remove_all(dir);
            }
            std::sort(ms.begin(), ms.end());
            std::printf("asset list of %6d ids (%7zu bytes) applied, %-9s median %7.2f ms   worst %7.2f ms\n", count,
                        body.size(), onDisk ? "saved" : "in memory", ms[ms.size() / 2], ms.back());
        }
    }
    return 0;
}
