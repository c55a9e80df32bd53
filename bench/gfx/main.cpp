// Drawing cost on the software renderer (the headless and fallback path) at the default
// 450 x 800 window: a table of 40 card sprites over a board with 30 text labels drawn every
// frame, the same screen left static (frames skipped), a 1/8 backdrop capture, and text
// rendering with and without the cache, and one frame of a suit reveal's animation at 512 x 512
// (vector rendering and the change to straight alpha). Median and p99 in microseconds.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Engine/Gfx/Camera.h"
#include "Engine/Gfx/FontAsset.h"
#include "Engine/Gfx/Graphics.h"
#include "Engine/Gfx/LottiePlayer.h"
#include "Engine/Gfx/Resources.h"
#include "Engine/Gfx/SpriteRenderer.h"

using namespace zuv;
using WallClock = std::chrono::steady_clock;

namespace {

// Graphics is handed a plain pointer to this layer, so it has to be taken off with RemoveLayer
// before it goes out of scope. Each draw asks for every label's texture again rather than keeping
// the textures here.
struct Labels : ScreenLayer {
    std::vector<std::string> texts;
    void DrawLayer(Renderer2D& r) override {
        TextStyle style;
        style.pixelSize = 22;
        float y = 10;
        for (const std::string& t : texts) {
            // A label without a texture is skipped, but its 25-pixel row is still used up, so the
            // others keep their places: the 30th starts at y = 10 + 29 * 25 = 735.
            if (TextureRef tex = r.RenderText(t, style)) r.DrawText(*tex, {10, y});
            y += 25;
        }
    }
};

// Times each call of body on its own and sorts the samples, so runs must be at least 1. With 300
// runs the median is sample 150 and p99 sample 297; with 100 runs p99 is sample 99, the slowest.
template <class F>
void Measure(const char* what, int runs, F&& body) {
    std::vector<double> us;
    us.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        const auto t0 = WallClock::now();
        body(i);
        us.push_back(std::chrono::duration<double, std::micro>(WallClock::now() - t0).count());
    }
    std::sort(us.begin(), us.end());
    std::printf("%-44s median %9.1f us   p99 %9.1f us   (%d runs)\n", what, us[us.size() / 2],
                us[std::min(us.size() - 1, us.size() * 99 / 100)], runs);
}

}  // namespace

int main() {
    // The final 0 keeps a driver already set in the environment. This has to come before Open, as
    // SDL reads the variable when its video part starts.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    World world;
    Graphics& g = world.Service<Graphics>();
    if (!g.Open({"bench", 450, 800, false, true})) return 1;
    GameObject::Create("cam")->AddComponent<Camera>()->orthographicSize = 7;
    Resources& res = Resources::Get();
    // A missing board only leaves the backdrop out, whereas missing card faces end the run with
    // status 1.
    if (const Sprite* board = res.GetSprite("board_default")) {
        auto* r = GameObject::Create("board")->AddComponent<SpriteRenderer>();
        r->sprite = board;
        r->sortingOrder = -10;
    }
    std::vector<const Sprite*> faces = res.GetSprites("default_card");
    if (faces.empty()) {
        std::fprintf(stderr, "no generated card faces found in %s\n", res.generatedDir().c_str());
        return 1;
    }
    std::vector<GameObject*> cards;
    for (int i = 0; i < 40; ++i) {
        GameObject* card = GameObject::Create("card" + std::to_string(i));
        // Eight columns by five rows: card 39 is in column 7, row 4, at x = 3.9, y = 4.6.
        card->transform().localPosition = {-4.5f + (i % 8) * 1.2f, -5.0f + (i / 8) * 2.4f, 0};
        card->transform().localScale = {0.6f, 0.6f, 1};
        card->transform().localEulerAngles = {0, (i % 5) * 15.f, (i % 3) * 5.f};
        auto* r = card->AddComponent<SpriteRenderer>();
        r->sprite = faces[i % faces.size()];
        r->sortingOrder = i;
        cards.push_back(card);
    }
    Labels labels;
    for (int i = 0; i < 30; ++i) labels.texts.push_back("Player " + std::to_string(i) + ": 1,250 points");
    g.AddLayer(&labels);
    // One unmeasured step, so that first-frame work stays out of the samples.
    world.Step(0.016);

    Measure("animated frame (40 cards, board, 30 labels)", 300, [&](int i) {
        // One card moves per run, so no measured frame matches the one before it.
        cards[i % cards.size()]->transform().localPosition.x += 0.001f;
        world.Step(0.016);
    });
    world.Step(0.016);
    // Read after the extra step above, so that a redraw there is not counted as static.
    const uint64_t before = g.framesDrawn();
    Measure("static frame (nothing changed)", 300, [&](int) { world.Step(1.0 / 120); });
    std::printf("%-44s %llu of 300\n", "  frames redrawn while static", (unsigned long long)(g.framesDrawn() - before));
    Measure("backdrop capture at 1/8", 100, [&](int) {
        TextureRef t = g.CaptureScreen(8);
        g.ReleaseCapture(t);
    });
    TextStyle style;
    style.pixelSize = 28;
    // The run number makes 200 different strings, "Score 100000" to "Score 100199".
    Measure("text render, uncached (new string each run)", 200,
            [&](int i) { g.RenderText("Score " + std::to_string(100000 + i), style); });
    Measure("text render, cached", 200, [&](int) { g.RenderText("Score 100000", style); });
    g.RemoveLayer(&labels);
    if (auto json = res.LoadText("Lottie/reveal_hearts"))
        if (auto reveal = LottieAnimation::FromJson(*json, "reveal_hearts", 512, 512)) {
            const size_t frames = reveal->totalFrames();
            // The modulo replays the animation when it has fewer than 200 frames: with 60, run 130
            // renders frame 10.
            Measure("reveal animation frame at 512 x 512", 200, [&](int i) { reveal->RenderFrame(static_cast<size_t>(i) % frames); });
        }
    return 0;
}
