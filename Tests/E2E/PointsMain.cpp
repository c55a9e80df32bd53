// Where the end-to-end script clicks: the start-up and practice scenes laid out headlessly
// in a window of the client's default size, played on a virtual clock up to each step, and
// each target printed as "NAME X Y" in window pixels.
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Engine/Gfx/Camera.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/UIQuery.h"
#include "Scenes/SceneCatalog.h"
#include "Scripts/Core/CardObject.h"

using namespace zuv;

namespace {

constexpr int kWidth = kDefaultScreenWidth;
constexpr int kHeight = kDefaultScreenHeight;
constexpr double kDt = 1.0 / 60.0;

bool Print(const char* name, const char* path) {
    const std::optional<Vec2> p = UI::ScreenCenter(path);
    if (!p) {
        std::fprintf(stderr, "zuv-e2e-points: %s not found\n", path);
        return false;
    }
    std::printf("%s %d %d\n", name, static_cast<int>(p->x), static_cast<int>(p->y));
    return true;
}

bool RunUntil(World& world, const std::function<bool()>& done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
        if (done()) return true;
        world.Step(kDt);
    }
    return done();
}

bool Click(World& world, const char* path) {
    if (!UI::Click(path)) return false;
    world.Step(kDt);
    return true;
}

int Run() {
    World world;
    UIScreen::SetSize(Vec2(kWidth, kHeight));
    RegisterAllScenes();

    world.LoadSceneNow("Bootstrap");
    world.Step(kDt);
    if (!Print("english", "Canvas/LanguagePanel/Board/EnglishButton")) return 1;

    // The practice table: the human chooses trump, then leads with any card of the full hand.
    world.LoadSceneNow("PracticeScene");
    if (!RunUntil(world, [] { return UI::Find("Canvas/TrumpPanel") && UI::Find("Canvas/TrumpPanel")->activeInHierarchy(); }, 10))
        return 1;
    if (!Print("suit", "Canvas/TrumpPanel/Board/SuitButton0") || !Print("trump_play", "Canvas/TrumpPanel/Board/PlayButton"))
        return 1;
    if (!Click(world, "Canvas/TrumpPanel/Board/SuitButton0") || !Click(world, "Canvas/TrumpPanel/Board/PlayButton")) return 1;
    // The fifth card of the human's hand, once the hand may play; its place follows the deal order.
    auto handCard = [&world]() -> CardObject* {
        for (CardObject* c : world.FindObjectsOfType<CardObject>())
            if (c->ownerIndex == 0 && c->originalSortingOrder == 4 && c->isPlayable) return c;
        return nullptr;
    };
    if (!RunUntil(world, [&] { return handCard() != nullptr; }, 15)) return 1;
    RunUntil(world, [] { return false; }, 1.0);  // the re-lay of the hand settles
    const Camera* camera = Camera::main();
    if (!camera) return 1;
    const Vec3 at = camera->WorldToScreenPoint(handCard()->transform().position(), kWidth, kHeight);
    std::printf("card %d %d\n", static_cast<int>(at.x), static_cast<int>(at.y));

    if (!Print("name", "Canvas/RegistrationForm/DetailsPanel/UsernameInput") ||
        !Print("phone", "Canvas/RegistrationForm/DetailsPanel/PhoneInput") ||
        !Print("register", "Canvas/RegistrationForm/DetailsPanel/SubmitButton"))
        return 1;
    return 0;
}

}  // namespace

int main() {
    const auto dir = std::filesystem::temp_directory_path() / ("zuv-e2e-points-" + std::to_string(::getpid()));
    PlayerPrefs::Open(dir);
    Log::SetEcho(false);
    const int status = Run();
    PlayerPrefs::Close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return status;
}
