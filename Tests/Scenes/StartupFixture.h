#pragma once
// The start-up scene on the virtual clock: a configuration whose services are fake web
// answers (nothing leaves the process), a chosen reachability, and stand-ins for the two scenes start-up routes to when they are not built.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/SceneManager.h"
#include "Engine/Platform/Analytics.h"
#include "Engine/Platform/AppConfig.h"
#include "Engine/Platform/Application.h"
#include "Tests/Support/FakeHttpTransport.h"
#include "Engine/Platform/HttpClient.h"
#include "Scenes/SceneCatalog.h"
#include "Tests/Support/TestWorld.h"

namespace zuv::test {

/// A settings answer as the settings service sends it.
inline std::string SettingsBody(const std::string& version, bool required, bool success = true) {
    return std::string(R"({"success":)") + (success ? "true" : "false") +
           R"(,"data":{"app_id":1,"app_name":"zuv","android_version":")" + version + R"(","ios_version":")" +
           version + R"(","update_required":)" + (required ? "true" : "false") + "}}";
}

class StartupTest : public ::testing::Test {
protected:
    static constexpr const char* kSettingsUrl = "http://127.0.0.1:9/api/apps/settings/by-token";
    static constexpr const char* kProbeUrl = "http://127.0.0.1:9/ping";
    static constexpr const char* kToken = "settings-credential-4711";

    void SetUp() override {
        saved_ = AppConfig::Current();
        SetReachability("any");
        RegisterAllScenes();
        for (const char* name : {"MainMenu", "PracticeScene"})
            if (!SceneRegistry::Has(name)) SceneRegistry::Register(name, [] { GameObject::Create("Stand-in"); });
        Analytics::Clear();
        fake = &UseFakeTransport(w.world.Service<HttpClient>());
    }
    void TearDown() override {
        AppConfig::SetCurrent(saved_);
    }

    void SetReachability(const std::string& mode) {
        AppConfig c = AppConfig::Current();
        c.settings_api_base = "http://127.0.0.1:9/api//";
        c.settings_api_token = kToken;
        c.probe_url = kProbeUrl;
        c.reachability = mode;
        AppConfig::SetCurrent(c);
    }

    std::string Scene() { return SceneManager::ActiveSceneName(); }
    /// Runs until start-up has left "Bootstrap" (the loader's fades and its 2 s floor).
    bool RunUntilScene(const std::string& name, double maxSeconds = 8) {
        return w.RunUntil([&] { return Scene() == name; }, maxSeconds);
    }
    size_t SettingsRequests() const {
        size_t n = 0;
        for (const FakeHttpRecord& r : fake->Sent()) n += r.url == kSettingsUrl;
        return n;
    }
    size_t ProbeRequests() const {
        size_t n = 0;
        for (const FakeHttpRecord& r : fake->Sent()) n += r.url == kProbeUrl;
        return n;
    }

    TestWorld w;
    FakeHttpTransport* fake = nullptr;

private:
    AppConfig saved_;
};

}  // namespace zuv::test
