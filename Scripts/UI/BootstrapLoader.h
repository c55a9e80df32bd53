#pragma once
// The start-up scene's controller: the splash for at least `splashDuration` seconds while the
// application settings are fetched and stored, the first-launch language choice, the version
// check with its update prompt, and the hand-off to the main menu or the practice table.
#include <optional>
#include <string>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Scripts/Core/SceneNames.h"

namespace zuv {

class Button;

class BootstrapLoader : public Behaviour {
public:
    // The bodies this class sends and reads; their JSON members are declared in BootstrapLoader.cpp.
    /// The settings as the settings service sends them.
    struct AppSettingsData {
        int app_id = 0;
        std::string app_name;
        std::string android_version;
        std::string ios_version;
        bool update_required = false;
    };
    struct AppSettingsResponse {
        bool success = false;
        std::optional<AppSettingsData> data;
    };

    float splashDuration = 2;
    Ref<GameObject> languagePanel;
    std::string mainMenuScene = SceneNames::MAIN_MENU;
    std::string practiceScene = SceneNames::PRACTICE_SCENE;
    Ref<GameObject> updatePopup;
    Ref<Button> updateNowButton;
    /// Shown only when the update is optional.
    Ref<GameObject> closeButton;

    // The settings service, from the configuration: its base address and its credential
    // (never logged or shown).
    static std::string BASE_API_URL();
    static std::string API_AUTH_TOKEN();
    /// The settings fetch gives up after this many seconds and start-up goes on as after a failure.
    static constexpr double SETTINGS_TIMEOUT = 10.0;

    /// The settings request's address: the base without its trailing slashes, then the path.
    static std::string SettingsUrl();

    void Start() override;

    // The scene's buttons.
    /// The language panel's choice: 0 English, 1 Sinhala.
    void OnLanguageSelected(int languageIndex);
    /// Opens the application's store page; start-up stays on the prompt.
    void OnUpdateClicked();
    /// The prompt's close control: start-up goes on.
    void OnSkipUpdate();

private:
    Task StartupSequence();
    void InitialCheck();
    void ShowLanguagePanel();
    void DetermineNextScene();
    Task ProceedToNextScene();
    void StoreSettings(const std::string& body);
};

}  // namespace zuv
