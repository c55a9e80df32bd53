#pragma once
// The headless harness for scene tests: a world on a virtual clock with a private data
// directory, input injected through the real event system, widgets and logs readable.
//
//   TestWorld w;  w.Load("GameScene");  w.RunFor(3.0);
//   w.Click("Canvas/PauseButton");  EXPECT_EQ(w.Text("Canvas/Team1Score"), "2");
#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include "Engine/Core/Input.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/UIQuery.h"

namespace zuv::test {

struct TestWorldOptions {
    double dt = 1.0 / 60.0;
    Vec2 screen{540, 960};
    uint64_t seed = 12345;
    /// Open a headless window (dummy video driver) so scenes draw and can be captured.
    bool graphics = false;
};

class TestWorld {
public:
    explicit TestWorld(TestWorldOptions options = {}) : options_(options), dataDir_(MakeDataDir()) {
        Input::Reset();
        Random::Seed(options_.seed);
        PlayerPrefs::Open(dataDir_);
        UIScreen::SetSize(options_.screen);
        if (options_.graphics && openGraphics) openGraphics(world, options_.screen);
    }
    ~TestWorld() {
        worldPtr_.reset();  // behaviours may still write preferences while they go
        PlayerPrefs::Close();
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    /// Set by graphics-aware test binaries (see GraphicsTestWorld.h).
    static inline std::function<void(World&, Vec2)> openGraphics;

private:
    std::unique_ptr<World> worldPtr_ = std::make_unique<World>();

public:
    World& world = *worldPtr_;
    LogCapture log;

    const std::filesystem::path& dataDir() const { return dataDir_; }
    double dt() const { return options_.dt; }

    void Load(const std::string& scene) { world.LoadSceneNow(scene); }
    void Step() { world.Step(options_.dt); }
    /// Steps whole frames until `seconds` of real time have passed.
    void RunFor(double seconds) {
        const long frames = std::lround(seconds / options_.dt);
        for (long i = 0; i < frames; ++i) Step();
    }
    /// Steps until the predicate holds (checked after each frame); false after `maxSeconds`.
    bool RunUntil(const std::function<bool()>& predicate, double maxSeconds = 60.0) {
        const long frames = std::lround(maxSeconds / options_.dt);
        for (long i = 0; i < frames; ++i) {
            if (predicate()) return true;
            Step();
        }
        return predicate();
    }

    /// Presses and releases at a widget's centre and runs the frame that handles it.
    bool Click(std::string_view path) {
        if (!UI::Click(path)) return false;
        Step();
        return true;
    }
    /// A press (and release) at a screen point, handled by the next frame.
    void Tap(Vec2 screenPoint) {
        Input::PointerMove(screenPoint);
        Input::PointerDown(screenPoint);
        Input::PointerUp(screenPoint);
        Step();
    }
    void PressKey(KeyCode key) {
        Input::KeyDown(key);
        Step();
        Input::KeyUp(key);
    }
    void Type(const std::string& utf8) {
        Input::Text(utf8);
        Step();
    }

    std::string Text(std::string_view path) { return UI::ReadText(path).value_or("<no text at " + std::string(path) + ">"); }
    GameObject* Find(std::string_view path) { return world.Find(path); }
    bool Active(std::string_view path) {
        GameObject* g = world.Find(path);
        return g && g->activeInHierarchy();
    }
    template <class T>
    T* Get(std::string_view path) {
        GameObject* g = world.Find(path);
        return g ? g->GetComponent<T>() : nullptr;
    }

private:
    static std::filesystem::path MakeDataDir() {
        static std::atomic<int> counter{0};
        auto dir = std::filesystem::temp_directory_path() /
                   ("zuv-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        return dir;
    }

    TestWorldOptions options_;
    std::filesystem::path dataDir_;
};

}  // namespace zuv::test
