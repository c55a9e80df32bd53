// zuv-assetgen OUTPUT_DIR: draws every sprite and synthesises every sound the game needs.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "Art.h"

// Draws and synthesises the game's assets into the folder named by the single argument. After the
// checks it starts six threads that share one Output, joins them, then lets Finish write the lists
// of what was recorded. The exit code is 2 for a wrong argument count and 1 for a failed step.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zuv-assetgen OUTPUT_DIR\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    if (ec) {
        std::fprintf(stderr, "zuv-assetgen: cannot create %s: %s\n", root.c_str(), ec.message().c_str());
        return 1;
    }
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "zuv-assetgen: font library failed: %s\n", TTF_GetError());
        return 1;
    }
    // Opening one font before the threads start turns a missing font into a single early exit.
    if (!assetgen::Font(24)) {
        std::fprintf(stderr, "zuv-assetgen: Noto Sans Bold not found: %s\n", TTF_GetError());
        TTF_Quit();
        return 1;
    }
    assetgen::Output out(root.string());
    // Independent pictures are drawn on threads of their own; the output is the same in any order.
    std::vector<std::function<void()>> jobs = {
        [&] { assetgen::GenerateCards(out, 0); },
        [&] { assetgen::GenerateCards(out, 1); },
        [&] { assetgen::GenerateCards(out, 2); },
        [&] { assetgen::GenerateBoards(out); },
        [&] { assetgen::GenerateProvinces(out); },
        [&] {
            assetgen::GenerateIcons(out);
            assetgen::GenerateAvatars(out);
            assetgen::GenerateInterface(out);
            assetgen::GenerateSounds(out);
        },
    };
    std::vector<std::thread> threads;
    for (auto& job : jobs) threads.emplace_back(job);
    // Finish and CloseFonts must come after these joins, because a running job still uses `out`
    // and the shared fonts.
    for (auto& t : threads) t.join();
    const bool ok = out.Finish();
    assetgen::CloseFonts();
    TTF_Quit();
    IMG_Quit();
    if (!ok) {
        std::fprintf(stderr, "zuv-assetgen: %d files failed\n", out.failures());
        return 1;
    }
    // Written last, after Finish has reported success; the earlier returns leave it untouched.
    std::ofstream(root / ".stamp") << "ok\n";
    return 0;
}
