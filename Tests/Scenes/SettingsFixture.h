#pragma once
// The settings panel in the headless harness: a host scene with the long-lived services, a
// canvas and one label that follows the language, registered under the menu names the panel
// tells apart; the panel is copied into it as the menus do. Start-up's web answers are fakes.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/SceneManager.h"
#include "Engine/Platform/AppConfig.h"
#include "Tests/Support/FakeHttpTransport.h"
#include "Engine/Platform/HttpClient.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Scenes/Prefabs/Services.h"
#include "Scenes/Prefabs/SettingsPanel.h"
#include "Scenes/Prefabs/TableWidgets.h"
#include "Scenes/SceneCatalog.h"
#include "Scripts/UI/LocalizedText.h"
#include "Scripts/UI/SettingsPanelController.h"
#include "Tests/Support/TestWorld.h"

namespace zuv::test {

inline constexpr const char* kSettings = "Canvas/SettingsPanel";
inline constexpr const char* kBoard = "Canvas/SettingsPanel/Board";

/// The host: services, a canvas and a label on the key "menu_play".
inline void BuildSettingsHost() {
    BuildServices();
    GameObject* canvas = GameObject::Create("Canvas");
    RectTransform::Of(canvas);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    table::KeyLabel("Caption", canvas, {{0.5f, 1}, {0, -80}, {800, 100}}, "menu_play", 48);
}

class SettingsSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllScenes();
        // Stand-ins for the screens the panel leads to, and the host under the menu's name.
        for (const char* name : {"MainMenu", "SettingsHost"}) SceneRegistry::Register(name, BuildSettingsHost);
        SceneRegistry::Register("ProvinceSelect", [] { GameObject::Create("ProvinceStandIn"); });
        savedConfig_ = AppConfig::Current();
        AppConfig c = savedConfig_;
        c.settings_api_base = "http://127.0.0.1:9/api/";
        c.probe_url = "http://127.0.0.1:9/ping";
        c.reachability = "any";
        AppConfig::SetCurrent(c);
        UseFakeTransport(w.world.Service<HttpClient>());
    }
    void TearDown() override {
        AppConfig::SetCurrent(savedConfig_);
        RegisterAllScenes();
    }

    /// Loads a host scene, runs its first frame and copies the panel in as a menu does.
    SettingsPanelController* Open(const std::string& host = "MainMenu") {
        w.Load(host);
        w.Step();
        GameObject* copy = Instantiate(SettingsPanelTemplate(), w.Find("Canvas"));
        copy->SetAsLastSibling();
        w.Step();
        return copy->GetComponent<SettingsPanelController>();
    }

public:
    bool RunUntilScene(const std::string& name, double maxSeconds = 8) {
        return w.RunUntil([&] { return SceneManager::ActiveSceneName() == name; }, maxSeconds);
    }
    std::string Path(const std::string& under) { return std::string(kBoard) + "/" + under; }
    Vec2 KnobAt(const std::string& sw) { return w.Get<RectTransform>(Path(sw + "/Handle"))->anchoredPosition; }
    Color KnobColour(const std::string& sw) { return w.Get<Image>(Path(sw + "/Handle"))->color; }

    TestWorld w;

protected:
    AppConfig savedConfig_;
};

}  // namespace zuv::test
