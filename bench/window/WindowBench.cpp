// The client in a real X window under Xvfb, on its own frame loop (window, renderer, sleeps and
// wake-ups as the player's machine runs them), against the stand-in game API (zuv-api) on
// 127.0.0.1: the first presented frame of a fresh process (with a sound device and on a machine
// without one), then the process's own CPU time, frames drawn and wake-ups while the main menu
// sits still, while the table is opened and the cards are dealt, and while the table waits for
// the human, each still screen with the music playing and with it switched off, and while a web
// request waits on a server that holds it (then how soon its answer is taken), while a session
// connection to a zuv-sessiond child waits in its lobby and in a room; resident memory on the
// table.
// Sound goes to SDL's disk driver writing to /dev/null: like a sound server it opens several
// outputs (the music gets one of its own) and keeps time as a device does. (SDL's dummy driver,
// which the other benches use, opens one.)
// Without Xvfb it prints one line saying so and exits successfully.
//   bench-window                 (starts Xvfb through xvfb-run)
//   ZUV_BENCH_IDLE_SECONDS=N     length of each idle interval (30 by default)
#include <SDL.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Apps/zuv/FrameLoop.h"
#include "Engine/Audio/AudioDevice.h"
#include "Engine/Audio/MusicOutput.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Core/World.h"
#include "Engine/Gfx/Graphics.h"
#include "Engine/Platform/AppConfig.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/HttpClient.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Canvas.h"
#include "Scenes/Launcher.h"
#include "Scenes/SceneCatalog.h"
#include "Scripts/Core/AudioManager.h"
#include "Scripts/Core/DeckManager.h"
#include "Scripts/Core/EconomyAPI.h"
#include "Session/Client/SessionRunner.h"
#include "Tools/zuv-sessiond/DaemonProcess.h"
#include "bench/client/PacedMeasures.h"

extern char** environ;

using namespace zuv;
using WallClock = std::chrono::steady_clock;

namespace {

/// A port nothing listens on now, for the stand-in.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

double Seconds(WallClock::duration d) { return std::chrono::duration<double>(d).count(); }

bool OnPath(const char* tool) {
    const char* path = std::getenv("PATH");
    std::string all = path ? path : "";
    size_t start = 0;
    while (start <= all.size()) {
        const size_t end = std::min(all.find(':', start), all.size());
        if (access((all.substr(start, end - start) + "/" + tool).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

/// Runs `argv` and waits; its exit status, or -1.
int RunChild(std::vector<std::string> args, std::string* firstLine = nullptr, double* msToLine = nullptr,
             bool quiet = false) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (firstLine) {
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const auto t0 = WallClock::now();
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc == 0 && firstLine) {
        char buf[128];
        const ssize_t n = read(fds[0], buf, sizeof buf - 1);
        if (n > 0) {
            if (msToLine) *msToLine = 1000 * Seconds(WallClock::now() - t0);
            *firstLine = std::string(buf, static_cast<size_t>(n));
        }
    }
    close(fds[0]);
    if (rc != 0) return -1;
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

/// The client's start-up as its main does it, in a window of the default size.
struct Client {
    World world;
    Graphics* gfx = nullptr;

    bool Open(const std::string& configFile, const std::string& dataDir) {
        std::string c = configFile, d = dataDir;
        char prog[] = "zuv", cflag[] = "--config", dflag[] = "--data-dir";
        char* argv[] = {prog, cflag, c.data(), dflag, d.data(), nullptr};
        Application::Start(AppConfig::Load(5, argv));
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return false;
        AudioDevice::Open();
        gfx = &world.Service<Graphics>();
        if (!gfx->Open({})) return false;
        Graphics* g = gfx;
        UIScreen::SetSizeProvider([g] {
            return Vec2(static_cast<float>(g->windowPixelWidth()), static_cast<float>(g->windowPixelHeight()));
        });
        RegisterAllScenes();
        return true;
    }
    ~Client() {
        world.Quit();
        AudioDevice::Close();
        Application::Shutdown();
    }
};

/// The child of a first-frame run: the client's own start-up until its first frame is presented.
int FirstFrameChild(const std::string& configFile, const std::string& dataDir) {
    int status = 1;
    {
        Client client;
        if (client.Open(configFile, dataDir) && OpenFirstScene(client.world)) {
            FrameLoop loop(client.world, *client.gfx);
            while (client.gfx->framesDrawn() == 0 && loop.RunOnce()) {}
            std::printf("presented %llu\n", static_cast<unsigned long long>(client.gfx->framesDrawn()));
            std::fflush(stdout);
            status = 0;
        }
    }
    SDL_Quit();
    return status;
}

struct Use {
    double cpuPercent = 0, wall = 0;
    uint64_t drawn = 0, wakeups = 0, frames = 0;
    std::vector<double> frameMs;
};

/// Runs the loop until `done` answers true (or `limit` seconds pass); what the process used meanwhile.
template <class Done>
Use RunLoop(FrameLoop& loop, Graphics& gfx, double limit, Done done) {
    Use u;
    const double cpu0 = bench::CpuSeconds();
    const uint64_t drawn0 = gfx.framesDrawn(), wake0 = loop.wakeups(), frames0 = loop.frames();
    const auto t0 = WallClock::now();
    // The loop may sleep for good on a still screen: an event at the limit ends the interval.
    const SDL_TimerID timer = SDL_AddTimer(
        static_cast<Uint32>(limit * 1000),
        [](Uint32, void*) -> Uint32 {
            SDL_Event e{};
            e.type = SDL_USEREVENT;
            SDL_PushEvent(&e);
            return 0;
        },
        nullptr);
    while (!done() && Seconds(WallClock::now() - t0) < limit) {
        const uint64_t before = loop.frames();
        if (!loop.RunOnce()) break;
        if (loop.frames() != before) u.frameMs.push_back(1000 * loop.lastFrameSeconds());
    }
    SDL_RemoveTimer(timer);
    u.wall = Seconds(WallClock::now() - t0);
    u.cpuPercent = 100 * (bench::CpuSeconds() - cpu0) / std::max(1e-9, u.wall);
    u.drawn = gfx.framesDrawn() - drawn0;
    u.wakeups = loop.wakeups() - wake0;
    u.frames = loop.frames() - frames0;
    return u;
}

void PrintUse(const char* what, const Use& u, const char* aim) {
    std::printf(
        "%-34s CPU %6.2f %% of one core over %5.1f s   frames drawn %5llu   frames stepped %5llu   "
        "wake-ups %5llu (%.1f/s)   %s\n",
        what, u.cpuPercent, u.wall, static_cast<unsigned long long>(u.drawn), static_cast<unsigned long long>(u.frames),
        static_cast<unsigned long long>(u.wakeups), static_cast<double>(u.wakeups) / std::max(1e-9, u.wall), aim);
}

/// The settings' music switch, then a second for the change to settle.
void SetMusic(bool on, FrameLoop& loop, Graphics& gfx) {
    if (AudioManager* audio = AudioManager::Instance.Get()) audio->ToggleMusic(on);
    RunLoop(loop, gfx, 1.0, [] { return false; });
}

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

struct RequestHost : Behaviour {};

Task FetchOnce(std::string url, bool* done) {
    WebRequest request = WebRequest::Get(std::move(url));
    co_await request.Send();
    *done = true;
}

/// The still table with a web request in flight that a server holds: the loop sleeps on the
/// request's socket; then the server answers, and the answer ends the sleep.
void MeasureHeldRequest(FrameLoop& loop, Graphics& gfx, double seconds) {
    httplib::Server server;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::optional<WallClock::time_point> answeredAt;
    server.Get("/hold", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(mutex);
        released.wait_for(lock, std::chrono::seconds(120), [&] { return release; });
        res.set_content("late", "text/plain");
        answeredAt = WallClock::now();
    });
    server.set_tcp_nodelay(true);
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    bool done = false;
    RequestHost* host = GameObject::Create("HeldRequest")->AddComponent<RequestHost>();
    host->StartCoroutine(FetchOnce("http://127.0.0.1:" + std::to_string(port) + "/hold", &done));
    RunLoop(loop, gfx, 1.0, [] { return false; });  // connected, the request sent, libcurl's own timers over
    PrintUse("static table, a request held", RunLoop(loop, gfx, seconds, [] { return false; }),
             "(music off; a frame a second or less)");
    // The server answers half a second into a sleep, as a slow server would.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::lock_guard lock(mutex);
        release = true;
        released.notify_all();
    });
    const Use answer = RunLoop(loop, gfx, 5.0, [&] { return done; });
    const auto taken = WallClock::now();
    releaser.join();
    std::optional<WallClock::time_point> answered;
    {
        std::lock_guard lock(mutex);
        answered = answeredAt;
    }
    std::printf("%-34s %s %.2f ms after the server's handler returned, %llu frames\n", "",
                done ? "the answer taken" : "NO ANSWER within 5 s;",
                answered ? 1000 * Seconds(taken - *answered) : -1.0, static_cast<unsigned long long>(answer.frames));
    Destroy(host->gameObject());
    server.stop();
    thread.join();
}

/// The still table with a session connection open on a zuv-sessiond child: first as a lobby
/// member (its socket and keep-alives), then alone in a room waiting for players (its quiet ticks).
bool MeasureQuietSession(FrameLoop& loop, Graphics& gfx, double seconds) {
    session::DaemonProcess daemon;
    if (!daemon.Ready()) {
        std::fprintf(stderr, "bench-window: zuv-sessiond did not start\n");
        return false;
    }
    SessionRunner::SetServerAddress(daemon.Address());
    Ref<SessionRunner> runner = GameObject::Create("BenchRunner")->AddComponent<SessionRunner>();
    // Waits for the operation, lets the connection settle, then measures the still table.
    const auto measure = [&](SessionOperation op, const char* what, const char* note) {
        RunLoop(loop, gfx, 5.0, [&] { return op.Done(); });
        if (!op.Done() || !op.Outcome().ok) {
            std::fprintf(stderr, "bench-window: %s: the session operation failed\n", what);
            return false;
        }
        RunLoop(loop, gfx, 0.5, [] { return false; });
        PrintUse(what, RunLoop(loop, gfx, seconds, [] { return false; }), note);
        return true;
    };
    if (!measure(runner->JoinSessionLobby(), "static table, in the session lobby", "(music off; keep-alives)") ||
        !measure(runner->StartGame(StartArgs{"bench room"}), "static table, alone in a room",
                 "(music off; quiet ticks counted, not run)"))
        return false;
    runner->Shutdown();
    RunLoop(loop, gfx, 5.0, [&] { return !runner; });
    return true;
}

int Inside(const std::string& self) {
    const double idleSeconds =
        std::getenv("ZUV_BENCH_IDLE_SECONDS") ? std::atof(std::getenv("ZUV_BENCH_IDLE_SECONDS")) : 30;
    const auto dir = std::filesystem::temp_directory_path() / ("zuv-bench-window-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "data");

    // The stand-in game API runs as a process of its own, so its threads are not counted as the client's.
    const int port = FreePort();
    const std::string api = (std::filesystem::path(self).parent_path() / "zuv-api").string();
    std::vector<std::string> apiArgs = {api, "--port", std::to_string(port), "--db", (dir / "api.sqlite").string()};
    std::vector<char*> apiArgv;
    for (std::string& a : apiArgs) apiArgv.push_back(a.data());
    apiArgv.push_back(nullptr);
    pid_t apiPid = 0;
    if (port <= 0 || posix_spawn(&apiPid, api.c_str(), nullptr, nullptr, apiArgv.data(), environ) != 0) {
        std::fprintf(stderr, "bench-window: %s did not start\n", api.c_str());
        return 1;
    }
    httplib::Client plain("127.0.0.1", port);
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
        up = static_cast<bool>(plain.Get("/ping"));
        if (!up) usleep(50000);
    }
    if (!up) {
        std::fprintf(stderr, "bench-window: the stand-in did not answer on port %d\n", port);
        kill(apiPid, SIGTERM);
        waitpid(apiPid, nullptr, 0);
        return 1;
    }
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    const std::string configFile = (dir / "config.json").string();
    std::ofstream(configFile) << nlohmann::json{
        {"game_api_base", base},
        {"settings_api_base", base + "/api/"},
        {"probe_url", base + "/ping"},
        {"reachability", "any"}}.dump();

    // The first presented frame of a fresh process, from its spawn: with a sound device, then on a
    // machine whose sound library finds no device at all.
    for (const bool noSound : {false, true}) {
        std::vector<double> first;
        for (int i = 0; i < 5; ++i) {
            const std::string data = (dir / ("first-" + std::to_string(noSound) + std::to_string(i))).string();
            std::string line;
            double ms = -1;
            if (RunChild({self, noSound ? "--first-frame-no-sound" : "--first-frame", configFile, data}, &line, &ms,
                         noSound) == 0 &&
                ms >= 0)
                first.push_back(ms);
        }
        if (first.empty()) {
            std::fprintf(stderr, "bench-window: the first-frame child failed\n");
            return 1;
        }
        std::printf(
            "first presented frame, fresh process (450x800 window%s)   median %6.1f ms   max %6.1f ms   (%zu "
            "runs; aim < 150 ms)\n",
            noSound ? ", no sound device" : "", Quantile(first, 0.5), Quantile(first, 1.0), first.size());
    }

    // A registered player, as the registration leaves the store.
    auto reg = plain.Post(
        "/api/users",
        R"({"username":"Nimal","phoneNumber":"0771234567","countryCode":"+94","country":"LK","platformName":"mobile","email":""})",
        "application/json");
    if (!reg || reg->status >= 400) {
        std::fprintf(stderr, "bench-window: registration failed\n");
        kill(apiPid, SIGTERM);
        waitpid(apiPid, nullptr, 0);
        return 1;
    }
    const auto user = nlohmann::json::parse(reg->body)["user"];

    int status = 0;
    {
        Client client;
        if (!client.Open(configFile, (dir / "data").string())) return 1;
        Graphics& gfx = *client.gfx;
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(gfx.sdlRenderer(), &info);
        std::printf("renderer: %s on %s\n", info.name ? info.name : "?", SDL_GetCurrentVideoDriver());
        if (AudioDevice::IsOpen())
            std::printf("sound: %s driver; effects in %d-frame buffers, music %s\n", SDL_GetCurrentAudioDriver(),
                        AudioDevice::kBufferFrames,
                        MusicOutput::HasOwnDevice() ? ("on an output of its own in " +
                                                       std::to_string(MusicOutput::kBufferFrames) + "-frame buffers")
                                                          .c_str()
                                                    : "on the effects' output");
        PlayerPrefs::SetString(EconomyAPI::PREF_ACCESS_TOKEN, user["authToken"].get<std::string>());
        PlayerPrefs::SetInt(EconomyAPI::PREF_USER_ID, user["id"].get<int>());
        PlayerPrefs::SetString("Username", user["username"].get<std::string>());
        PlayerPrefs::SetInt("IsRegisteredUser", 1);
        PlayerPrefs::Save();
        client.world.LoadSceneNow("MainMenu");
        FrameLoop loop(client.world, gfx);

        RunLoop(loop, gfx, 3.0, [] { return false; });  // the intro plays and the menu's requests come back
        // The music plays as a new player hears it, then with the player's music switch off.
        PrintUse("static main menu, music playing", RunLoop(loop, gfx, idleSeconds, [] { return false; }), "(0 drawn)");
        SetMusic(false, loop, gfx);
        PrintUse("static main menu, music off", RunLoop(loop, gfx, idleSeconds, [] { return false; }),
                 "(aim < 0.1 %, 0 drawn)");
        SetMusic(true, loop, gfx);

        // The table opens and the cards are dealt: the first batch, the human's trump, the second batch.
        PrepareBotMatch(kFirstMatchTokens);
        SceneManager::LoadScene("GameScene");
        bool chosen = false;
        const auto dealt = [] {
            DeckManager* deck = DeckManager::Instance.Get();
            return deck ? deck->cardsDealtPerPlayer : 0;
        };
        const Use deal = RunLoop(loop, gfx, 20.0, [&] {
            if (!chosen && dealt() >= 4) {
                DeckManager::Instance.Get()->ConfirmTrumpAndResume(Suit::Hearts);
                chosen = true;
            }
            return dealt() >= 8;
        });
        const Use landing = RunLoop(loop, gfx, 0.6, [] { return false; });
        Use whole = deal;
        whole.wall += landing.wall;
        whole.cpuPercent = (deal.cpuPercent * deal.wall + landing.cpuPercent * landing.wall) / whole.wall;
        whole.drawn += landing.drawn;
        whole.frames += landing.frames;
        whole.wakeups += landing.wakeups;
        whole.frameMs.insert(whole.frameMs.end(), landing.frameMs.begin(), landing.frameMs.end());
        PrintUse("table opened and cards dealt", whole, "(aim < 10 %)");
        std::printf("%-34s frame median %6.2f ms   p99 %6.2f ms   max %6.2f ms   (the table's first frames included)\n",
                    "", Quantile(whole.frameMs, 0.5), Quantile(whole.frameMs, 0.99), Quantile(whole.frameMs, 1.0));
        // The frames of the deal itself: from half a second after the table opened.
        const std::vector<double> dealing(whole.frameMs.begin() + std::min<size_t>(whole.frameMs.size(), 30),
                                          whole.frameMs.end());
        std::printf(
            "%-34s deal frames: median %6.2f ms   p99 %6.2f ms   max %6.2f ms   (%zu frames; aim: p99 < 8 ms)\n", "",
            Quantile(dealing, 0.5), Quantile(dealing, 0.99), Quantile(dealing, 1.0), dealing.size());
        if (dealt() < 8) {
            std::fprintf(stderr, "bench-window: the deal did not finish\n");
            status = 1;
        }

        RunLoop(loop, gfx, 2.0, [] { return false; });
        PrintUse("static table, music playing", RunLoop(loop, gfx, idleSeconds, [] { return false; }), "(0 drawn)");
        SetMusic(false, loop, gfx);
        PrintUse("static table, music off", RunLoop(loop, gfx, idleSeconds, [] { return false; }),
                 "(aim < 0.1 %, 0 drawn)");
        MeasureHeldRequest(loop, gfx, std::min(idleSeconds, 10.0));
        if (!MeasureQuietSession(loop, gfx, std::min(idleSeconds, 10.0))) status = 1;
        bench::PrintMusicFloor(MusicOutput::HasOwnDevice() ? MusicOutput::kBufferFrames : AudioDevice::kBufferFrames,
                               AudioDevice::Frequency(), std::min(idleSeconds, 10.0));
        std::printf("resident memory on the table        %6.1f MB now, %.1f MB peak (aim < 70 MB)\n",
                    bench::StatusMegabytes("VmRSS:"), bench::StatusMegabytes("VmHWM:"));
    }
    SDL_Quit();
    kill(apiPid, SIGTERM);
    waitpid(apiPid, nullptr, 0);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("ZUV_LOG_QUIET", "1", 0);
    std::error_code ec;
    std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (ec) self = argv[0];
    if (argc > 3 && (std::string(argv[1]) == "--first-frame" || std::string(argv[1]) == "--first-frame-no-sound")) {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (std::string(argv[1]) == "--first-frame-no-sound") {
            // The driver a Linux machine without a sound server falls back to, with a device it lacks.
            setenv("SDL_AUDIODRIVER", "alsa", 1);
            setenv("AUDIODEV", "zuv-bench-no-such-device", 1);
        }
        return FirstFrameChild(argv[2], argv[3]);
    }
    if (argc > 1 && std::string(argv[1]) == "--inside") {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        return Inside(self);
    }
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    if (!OnPath("xvfb-run") || !OnPath("Xvfb")) {
        std::printf("SKIPPED: the real-window figures need Xvfb and xvfb-run (apt-get install xvfb xauth)\n");
        return 0;
    }
    return RunChild({"xvfb-run", "-a", "-s", "-screen 0 1080x1920x24", self, "--inside"});
}
