// The client's entry point: configuration, data directory, log, preferences, the window,
// then the frame loop on the platform clock until the application quits.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "Apps/zuv/ClickTargetReport.h"
#include "Apps/zuv/FrameLoop.h"
#include "Engine/Audio/AudioDevice.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Engine/Gfx/Graphics.h"
#include "Engine/Platform/AppConfig.h"
#include "Engine/Platform/Application.h"
#include "Engine/UI/Canvas.h"
#include "Scenes/Launcher.h"
#include "Scenes/SceneCatalog.h"
#include "Session/Client/SessionRunner.h"

using namespace zuv;

namespace {

// A directory that already exists is not an error for create_directories, so false means it could
// not be made or the path is taken by something else.
bool PrepareDataDir(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "zuv: cannot create the data directory %s: %s\n", dir.c_str(), ec.message().c_str());
        return false;
    }
    // Replaces the mode instead of adding to it: the owner keeps read, write and search, and group
    // and others lose theirs.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    AppConfig config = AppConfig::Load(argc, argv);
    // Every request but Run returns from inside the switch, before a directory is created or SDL
    // is started. Help and version exit with 0 and bad arguments with 2, which keeps them apart
    // from the 1 of a failed start.
    switch (config.request) {
        case AppConfig::Request::Run:
            break;
        case AppConfig::Request::Help:
            std::printf(
                "%s\n\n"
                "The four-player partnership card game, against bots or online.\n"
                "  --config FILE   the services to use (default: ZUV_CONFIG, else 127.0.0.1)\n"
                "  --data-dir DIR  where to keep preferences and logs (default: ZUV_DATA_DIR,\n"
                "                  else $XDG_DATA_HOME/zuv or ~/.local/share/zuv)\n"
                "  --help          print this and exit\n"
                "  --version       print the version and exit\n",
                AppConfig::USAGE);
            return 0;
        case AppConfig::Request::Version:
            std::printf("zuv %s\n", Application::version().c_str());
            return 0;
        case AppConfig::Request::Invalid:
            std::fprintf(stderr, "zuv: %s\n%s\n", config.argumentError.c_str(), AppConfig::USAGE);
            return 2;
    }
    if (!PrepareDataDir(config.dataDir)) return 1;
    Application::Start(config);
    SessionRunner::SetServerAddress(config.session_server);

    // Makes Android deliver the back button as a key event, which SdlInputPump maps to Escape,
    // instead of letting the system act on it.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("SDL could not start: ") + SDL_GetError());
        return 1;
    }
    AudioDevice::Open();

    int status = 0;
    {
        // The block bounds the world's life: the world goes, along with the Graphics service that
        // gfx refers to, before the audio, the application and SDL are shut down below.
        World world;
        Graphics& gfx = world.Service<Graphics>();
        WindowOptions options;
        options.title = "zuv";
        options.viewAspect = kPortraitAspect;
        options.minWidth = kMinWindowWidth;
        options.minHeight = kMinWindowHeight;
        if (!gfx.Open(options)) {
            AudioDevice::Close();
            SDL_Quit();
            return 1;
        }
        // The size is read from gfx at each call, so a resized window needs no further notice. The
        // lambda holds a reference and must not be called once the world is gone.
        UIScreen::SetSizeProvider([&gfx] {
            const PixelRect view = gfx.view();
            return Vec2(static_cast<float>(view.w), static_cast<float>(view.h));
        });

        RegisterAllScenes();
        // Set up before the first scene opens, so the report covers that scene from its first
        // frame.
        ClickTargetReport::StartFromEnvironment(world);
        if (!OpenFirstScene(world)) {
            std::fprintf(stderr, "zuv: the game's scenes are not built yet; nothing to show.\n");
            // Sets a status instead of returning, so this path goes through the same shutdown as a
            // normal run.
            status = 2;
        } else {
            FrameLoop loop(world, gfx);
            loop.Run();
            world.Quit();
        }
    }
    // Has to precede SDL_Quit, because closing frees the mixer and joins the thread that may still
    // be quitting the audio subsystem.
    AudioDevice::Close();
    Application::Shutdown();
    SDL_Quit();
    return status;
}
