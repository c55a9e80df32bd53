// The client as the player meets it, on the software renderer at 540 x 960 (dummy video and
// audio drivers): cold start from process start to the first presented frame of the table and
// of the start-up splash (a fresh process each run), the frame cost of "GameScene" (update and draw) while the cards
// are dealt and while the table waits for the human, the process's CPU use on that static table on the client's frame
// pacer in real time, and resident memory. The dummy audio driver opens one output, so the music
// plays on the effects' device here (bench-window has it on an output of its own).
#include <SDL.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Audio/AudioDevice.h"
#include "Engine/Core/World.h"
#include "Engine/Gfx/Graphics.h"
#include "Engine/Platform/AppConfig.h"
#include "Engine/Platform/Application.h"
#include "Engine/UI/Canvas.h"
#include "PacedMeasures.h"
#include "Scenes/Launcher.h"
#include "Scenes/SceneCatalog.h"
#include "Scripts/Core/DeckManager.h"
#include "Scripts/Core/SceneNames.h"

extern char** environ;

using namespace zuv;
using WallClock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 540, kHeight = 960;
constexpr double kFrame = 1.0 / 60.0;

double Ms(WallClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Summary {
    double median = 0, p99 = 0, max = 0;
};
Summary Summarise(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 99 / 100)], v.back()};
}

/// The client's start-up as its main does it, with the bot table for a match of ten tokens.
struct Client {
    std::filesystem::path dataDir;
    World* world = nullptr;
    Graphics* gfx = nullptr;

    bool Start(World& w, const std::string& scene = SceneNames::GAME_SCENE) {
        world = &w;
        dataDir = std::filesystem::temp_directory_path() / ("zuv-bench-client-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dataDir);
        std::string dirArg = dataDir.string();
        char prog[] = "zuv";
        char flag[] = "--data-dir";
        char* argv[] = {prog, flag, dirArg.data(), nullptr};
        Application::Start(AppConfig::Load(3, argv));
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
        AudioDevice::Open();
        gfx = &w.Service<Graphics>();
        if (!gfx->Open({"zuv", kWidth, kHeight, false, true})) return false;
        Graphics* g = gfx;
        UIScreen::SetSizeProvider([g] {
            return Vec2(static_cast<float>(g->windowPixelWidth()), static_cast<float>(g->windowPixelHeight()));
        });
        RegisterAllScenes();
        if (scene == SceneNames::GAME_SCENE) PrepareBotMatch(kFirstMatchTokens);
        w.LoadSceneNow(scene);
        return true;
    }
    void Stop() {
        world->Quit();
    }
    ~Client() {
        AudioDevice::Close();
        Application::Shutdown();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
};

/// The child of a cold-start run: starts on `scene`, steps until the first frame is presented, says so.
int FirstFrameChild(const std::string& scene) {
    int status = 1;
    {
        World world;
        Client client;
        if (client.Start(world, scene)) {
            while (client.gfx->framesDrawn() == 0) world.Step(kFrame);
            std::printf("presented\n");
            std::fflush(stdout);
            status = 0;
        }
    }
    SDL_Quit();
    return status;
}

/// Spawns this program as a first-frame child on `scene`; milliseconds from the spawn to its first present.
double ColdStart(const char* self, const char* scene) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    char flag[] = "--first-frame";
    std::string program = self, sceneArg = scene;
    char* argv[] = {program.data(), flag, sceneArg.data(), nullptr};
    pid_t pid = 0;
    const auto t0 = WallClock::now();
    const int rc = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    double ms = -1;
    if (rc == 0) {
        char buf[64];
        const ssize_t n = read(pipeFds[0], buf, sizeof buf);
        if (n > 0) ms = Ms(WallClock::now() - t0);
        int st = 0;
        waitpid(pid, &st, 0);
        if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) ms = -1;
    }
    close(pipeFds[0]);
    return ms;
}

/// One frame of update and draw, in milliseconds.
double TimedStep(World& world) {
    const auto t0 = WallClock::now();
    world.Step(kFrame);
    return Ms(WallClock::now() - t0);
}

void Print(const char* what, const Summary& s, size_t n) {
    std::printf("%-38s median %7.3f ms   p99 %7.3f ms   max %7.3f ms   (%zu frames)\n", what, s.median, s.p99, s.max, n);
}

/// The deal: the first batch 1 s in, the human's trump choice (its reveal plays during the
/// second batch), the second batch and the last cards landing. Times each frame into `timings`.
void PlayDeal(World& world, std::vector<double>* timings) {
    auto step = [&] {
        if (timings)
            timings->push_back(TimedStep(world));
        else
            world.Step(kFrame);
    };
    while (world.clock.time < 1.0) world.Step(kFrame);
    DeckManager* deck = DeckManager::Instance.Get();
    while (deck && deck->cardsDealtPerPlayer < 4 && world.clock.time < 10) step();
    if (deck) deck->ConfirmTrumpAndResume(Suit::Hearts);
    while (deck && deck->cardsDealtPerPlayer < 8 && world.clock.time < 20) step();
    for (int i = 0; i < 30; ++i) step();
}

/// A development aid for profilers: plays the deal untimed, then paces `seconds` of idle frames
/// on the static table and prints only the CPU figure.
int IdleOnly(double seconds) {
    {
        World world;
        Client client;
        if (!client.Start(world)) return 1;
        PlayDeal(world, nullptr);
        for (int i = 0; i < 60; ++i) world.Step(kFrame);
        bench::PrintIdleUse("CPU while idle on the static table", bench::PacedIdleCpu(world, seconds));
        client.Stop();
    }
    SDL_Quit();
    return 0;
}

int Measure(const char* self) {
    // The table the client opened before the start-up scene existed, and the splash it opens now.
    for (const char* scene : {SceneNames::GAME_SCENE, SceneNames::BOOTSTRAP}) {
        std::vector<double> cold;
        for (int i = 0; i < 7; ++i)
            if (const double ms = ColdStart(self, scene); ms >= 0) cold.push_back(ms);
        if (cold.empty()) {
            std::fprintf(stderr, "bench-client: the first-frame child failed on %s\n", scene);
            return 1;
        }
        const Summary c = Summarise(cold);
        std::printf("cold start to first present, %-10s (%dx%d, software)  median %7.1f ms   max %7.1f ms   (%zu runs; aim < 300 ms)\n",
                    scene, kWidth, kHeight, c.median, c.max, cold.size());
    }

    int status = 0;
    {
        World world;
        Client client;
        if (!client.Start(world)) return 1;
        std::vector<double> deal;
        PlayDeal(world, &deal);
        Print("GameScene frame while dealing", Summarise(deal), deal.size());

        // The human's turn on a static table: nothing moves until a card is tapped.
        for (int i = 0; i < 60; ++i) world.Step(kFrame);
        std::vector<double> idle;
        for (int i = 0; i < 600; ++i) idle.push_back(TimedStep(world));
        Print("GameScene frame while idle", Summarise(idle), idle.size());
        std::printf("%-38s aim: p99 under 8 ms\n", "");

        // Real time on the frame pacer, as the client's loop runs it.
        bench::PrintIdleUse("CPU while idle on the static table", bench::PacedIdleCpu(world, 4.0));
        std::printf("resident memory                        %6.1f MB now, %.1f MB peak (aim < 120 MB)\n",
                    bench::StatusMegabytes("VmRSS:"), bench::StatusMegabytes("VmHWM:"));
        client.Stop();
    }
    SDL_Quit();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ZUV_LOG_QUIET", "1", 0);
    if (argc > 2 && std::string(argv[1]) == "--first-frame") return FirstFrameChild(argv[2]);
    if (argc > 2 && std::string(argv[1]) == "--idle-only") return IdleOnly(std::atof(argv[2]));
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    return Measure(ec ? argv[0] : self.c_str());
}
