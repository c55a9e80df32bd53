#pragma once
// The "MainMenu" scene in the headless harness: every scene registered, web answers held in a
// fake transport (nothing leaves the process), stand-ins for the scenes the menu routes to,
// and helpers that read the menu's buttons, panels and toast.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/SceneManager.h"
#include "Engine/Core/Time.h"
#include "Engine/Platform/Analytics.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/HttpClient.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Scenes/SceneCatalog.h"
#include "Scripts/UI/MainMenuController.h"
#include "Tests/Support/FakeHttpTransport.h"
#include "Tests/Support/TestWorld.h"

namespace zuv::test {

inline constexpr const char* kToast = "Canvas/Toast";

class MainMenuTest : public ::testing::Test {
protected:
    explicit MainMenuTest(TestWorldOptions options = {}) : w(options) {}

    void SetUp() override {
        RegisterAllScenes();
        for (const char* name : {"StandInProvinceSelect", "StandInMatchmaking", "StandInTable"})
            SceneRegistry::Register(name, [] { GameObject::Create("StandIn"); });
        UseFakeTransport(w.world.Service<HttpClient>());
        Analytics::Clear();
        Application::ClearQuitRequest();
    }
    void TearDown() override {
        Time::SetTimeScale(1);
        Application::ClearQuitRequest();
        RegisterAllScenes();
    }

    /// Loads the menu and runs its first frame.
    void Open() {
        w.Load("MainMenu");
        w.Step();
    }
    /// Loads the menu and waits for its buttons to come in.
    void OpenAndSettle() {
        Open();
        w.RunFor(1.2);
    }
    MainMenuController* menu() { return w.world.FindObjectOfType<MainMenuController>(); }
    std::string Scene() { return SceneManager::ActiveSceneName(); }
    bool RunUntilScene(const std::string& name, double maxSeconds = 8) {
        return w.RunUntil([&] { return Scene() == name; }, maxSeconds);
    }
    /// Presses and releases the back key; the frame that handles it runs.
    void Back() { w.PressKey(KeyCode::Escape); }
    /// Clicks a button and runs until its punch has completed.
    void ClickAndPunch(const std::string& path) {
        ASSERT_TRUE(w.Click(path)) << path;
        w.RunFor(0.25);
    }
    float Scale(std::string_view path) {
        GameObject* g = w.Find(path);
        return g ? g->transform().localScale.x : -1;
    }
    int Recorded(const std::string& kind, const std::string& name) {
        int n = 0;
        for (const AnalyticsRecord& r : Analytics::Recorded()) n += r.kind == kind && r.name == name;
        return n;
    }

    TestWorld w;
};

}  // namespace zuv::test
