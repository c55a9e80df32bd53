// The main menu as the player meets it, on the software renderer at 540 x 960 (dummy video and
// audio drivers, web answers held back so nothing leaves the process): the frame cost and the
// process's CPU use while the menu sits idle on the client's frame pacer, and resident memory
// after a full tour of its screens and its growth over ten more tours (load, every panel opened and closed
// the way a player does, the exit toast).
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Audio/AudioDevice.h"
#include "Engine/Core/Input.h"
#include "Engine/Core/World.h"
#include "Engine/Gfx/Graphics.h"
#include "Engine/Platform/AppConfig.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/HttpClient.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Canvas.h"
#include "Scenes/SceneCatalog.h"
#include "Scripts/Core/PrefKeys.h"
#include "Scripts/Core/SceneNames.h"
#include "Scripts/UI/MainMenuController.h"
#include "Scripts/UI/QuickPlayController.h"
#include "Scripts/UI/SettingsPanelController.h"
#include "Tests/Support/FakeHttpTransport.h"
#include "bench/client/PacedMeasures.h"

using namespace zuv;
using WallClock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 540, kHeight = 960;
constexpr double kFrame = 1.0 / 60.0;

void Run(World& world, double seconds) {
    for (double t = 0; t < seconds; t += kFrame) world.Step(kFrame);
}

void Back(World& world) {
    Input::KeyDown(KeyCode::Escape);
    world.Step(kFrame);
    Input::KeyUp(KeyCode::Escape);
}

MainMenuController* Menu(World& world) { return world.FindObjectOfType<MainMenuController>(); }

/// One visit of every screen of the menu, each opened by its handler and closed by the back key.
void Tour(World& world) {
    world.LoadSceneNow(SceneNames::MAIN_MENU);
    Run(world, 1.0);
    MainMenuController* menu = Menu(world);
    if (!menu) return;
    using Handler = void (MainMenuController::*)();
    for (Handler open : {&MainMenuController::OnQuickPlayClicked, &MainMenuController::OnLeaderboardClicked,
                         &MainMenuController::OnWalletClicked, &MainMenuController::OpenShop,
                         &MainMenuController::OnSettingsClicked}) {
        (menu->*open)();
        Run(world, 0.6);
        if (open == &MainMenuController::OnQuickPlayClicked && menu->quickPlayPanel) {
            for (int i = 0; i < 4; ++i) menu->quickPlayPanel->OnPlusClicked();
            Run(world, 0.3);
        }
        Back(world);
        Run(world, 0.1);
    }
    Back(world);  // the exit toast
    Run(world, 2.3);
}

int Measure() {
    const auto dataDir = std::filesystem::temp_directory_path() / ("zuv-bench-menu-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dataDir);
    std::string dirArg = dataDir.string();
    char prog[] = "zuv";
    char flag[] = "--data-dir";
    char* argv[] = {prog, flag, dirArg.data(), nullptr};
    Application::Start(AppConfig::Load(3, argv));
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    AudioDevice::Open();
    int status = 0;
    {
        World world;
        Graphics& gfx = world.Service<Graphics>();
        if (!gfx.Open({"zuv", kWidth, kHeight, false, true})) return 1;
        UIScreen::SetSizeProvider([&gfx] {
            return Vec2(static_cast<float>(gfx.windowPixelWidth()), static_cast<float>(gfx.windowPixelHeight()));
        });
        UseFakeTransport(world.Service<HttpClient>());
        RegisterAllScenes();
        PlayerPrefs::SetString(PrefKeys::USERNAME, "Nimal");
        PlayerPrefs::SetInt(PrefKeys::IS_REGISTERED_USER, 1);

        world.LoadSceneNow(SceneNames::MAIN_MENU);
        Run(world, 2.0);  // the intro is over; nothing moves
        std::vector<double> frames;
        for (int i = 0; i < 600; ++i) {
            const auto t0 = WallClock::now();
            world.Step(kFrame);
            frames.push_back(std::chrono::duration<double, std::milli>(WallClock::now() - t0).count());
        }
        std::sort(frames.begin(), frames.end());
        std::printf("MainMenu frame while idle              median %7.3f ms   p99 %7.3f ms   max %7.3f ms   (%zu frames)\n",
                    frames[frames.size() / 2], frames[frames.size() * 99 / 100], frames.back(), frames.size());

        // The terms over the settings: their scroll hint bobs until they are read, so every frame
        // is stepped and the canvas's layout asks every paragraph its size.
        if (MainMenuController* menu = Menu(world)) menu->OnSettingsClicked();
        Run(world, 0.6);
        if (auto* settings = world.FindObjectOfType<SettingsPanelController>()) settings->OnTermsClicked();
        Run(world, 1.0);
        frames.clear();
        for (int i = 0; i < 300; ++i) {
            const auto t0 = WallClock::now();
            world.Step(kFrame);
            frames.push_back(std::chrono::duration<double, std::milli>(WallClock::now() - t0).count());
        }
        std::sort(frames.begin(), frames.end());
        std::printf(
            "terms open, their hint bobbing         median %7.3f ms   p99 %7.3f ms   max %7.3f ms   (%zu frames)\n",
            frames[frames.size() / 2], frames[frames.size() * 99 / 100], frames.back(), frames.size());
        world.LoadSceneNow(SceneNames::MAIN_MENU);
        Run(world, 2.0);

        bench::PrintIdleUse("CPU while the main menu sits idle", bench::PacedIdleCpu(world, 4.0));

        Tour(world);
        const double afterOne = bench::StatusMegabytes("VmRSS:");
        Tour(world);  // caches and pools have their working set after the second visit
        const double warm = bench::StatusMegabytes("VmRSS:");
        for (int i = 0; i < 10; ++i) Tour(world);
        const double afterTen = bench::StatusMegabytes("VmRSS:");
        std::printf("resident memory after one tour         %6.1f MB; %.1f MB after a second, %.1f MB after ten more "
                    "(growth %+.2f MB over those ten; aim 0)\n",
                    afterOne, warm, afterTen, afterTen - warm);
        if (!Menu(world)) status = 1;
        world.Quit();
    }
    AudioDevice::Close();
    Application::Shutdown();
    SDL_Quit();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    return status;
}

}  // namespace

int main() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ZUV_LOG_QUIET", "1", 0);
    return Measure();
}
