#pragma once
// A headless world for the game API tests: the configured base address, a host object that
// runs request sequences (and can be destroyed or deactivated to drop their answers), the
// fake transport for exact answers and timing, and a stand-in main menu scene.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Core/Scene.h"
#include "Engine/Platform/AppConfig.h"
#include "Tests/Support/FakeHttpTransport.h"
#include "Engine/Platform/HttpClient.h"
#include "Tests/Support/SceneStandIns.h"
#include "Tests/Support/TestWorld.h"

namespace zuv::test {

/// Runs request sequences for a test.
class RequestHost : public Behaviour {};

/// The fake transport's base address; nothing listens there.
inline const std::string kFakeBase = "http://127.0.0.1:9";

class WebTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedConfig_ = AppConfig::Current();
        UseBase(kFakeBase);
        standIns_.emplace();
        standIns_->Set("MainMenu", [this] { ++menuLoads; GameObject::Create("MenuStub"); });
        host = GameObject::Create("Host")->AddComponent<RequestHost>();
    }
    void TearDown() override {
        AppConfig::SetCurrent(savedConfig_);
        standIns_.reset();
        Log::ClearSecrets();
    }

    static void UseBase(const std::string& base) {
        AppConfig config = AppConfig::Current();
        config.game_api_base = base;
        AppConfig::SetCurrent(config);
    }
    FakeHttpTransport& Fake() { return UseFakeTransport(HttpClient::Current()); }

    /// Starts a sequence on the host and runs frames until nothing is in flight any more.
    void Run(Task task, int maxFrames = 20) {
        host->StartCoroutine(std::move(task));
        Settle(maxFrames);
    }
    void Settle(int maxFrames = 20) {
        for (int i = 0; i < maxFrames && HttpClient::Current().InFlight() > 0; ++i) w.Step();
        w.Step();
    }

    /// The log lines that start with `prefix`, in order.
    std::vector<std::string> LinesStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const LogLine& l : w.log.Lines())
            if (l.text.rfind(prefix, 0) == 0) out.push_back(l.text);
        return out;
    }
    bool Logged(LogLevel level, const std::string& text) const {
        for (const LogLine& l : w.log.Lines())
            if (l.level == level && l.text == text) return true;
        return false;
    }

    TestWorld w;
    RequestHost* host = nullptr;
    int menuLoads = 0;

private:
    AppConfig savedConfig_;
    std::optional<SceneStandIns> standIns_;
};

}  // namespace zuv::test
