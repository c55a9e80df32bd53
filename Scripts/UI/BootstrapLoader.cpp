/*
 * Runs start-up as a chain: settings fetch and splash side by side, then the language choice, the
 * version check and the next scene. The chain pauses at the language panel and at the update
 * prompt, and the button handlers resume it. The steps share their results through PlayerPrefs, so
 * the version check works on whatever was stored last, even when this start's fetch failed.
 */
#include "Scripts/UI/BootstrapLoader.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Platform/Analytics.h"
#include "Engine/Platform/AppConfig.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/HttpClient.h"
#include "Engine/Platform/JsonRecord.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Scripts/Core/PrefKeys.h"
#include "Scripts/Core/SceneLoader.h"
#include "Scripts/UI/LocalizationManager.h"

namespace zuv {

ZUV_JSON_RECORD(BootstrapLoader::AppSettingsData, app_id, app_name, android_version, ios_version, update_required)
ZUV_JSON_RECORD(BootstrapLoader::AppSettingsResponse, success, data)

std::string BootstrapLoader::BASE_API_URL() { return AppConfig::Current().settings_api_base; }
std::string BootstrapLoader::API_AUTH_TOKEN() { return AppConfig::Current().settings_api_token; }

std::string BootstrapLoader::SettingsUrl() {
    // All trailing slashes are dropped, so a base ending in two of them still yields one slash
    // before the path.
    std::string base = BASE_API_URL();
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/apps/settings/by-token";
}

void BootstrapLoader::Start() {
    Analytics::LogEvent("splash_shown");
    if (languagePanel) languagePanel->SetActive(false);
    if (updatePopup) updatePopup->SetActive(false);
    if (updateNowButton) {
        // The listener holds a Ref instead of a bare this, so a click after the loader is gone
        // does nothing.
        Ref<BootstrapLoader> self(this);
        updateNowButton->onClick.AddListener([self] {
            if (self) self->OnUpdateClicked();
        });
    }
    StartCoroutine(StartupSequence());
}

Task BootstrapLoader::StartupSequence() {
    WebRequest request = WebRequest::Get(SettingsUrl());
    request.SetRequestHeader("Authorization", "Bearer " + API_AUTH_TOKEN());
    request.SetTimeout(SETTINGS_TIMEOUT);
    // Sent before the splash wait, so both run at the same time. With a splash of 2 seconds, an
    // answer after 0.5 goes on at about 2, and one after 5 goes on at about 5.
    WebRequestOperation answer = request.Send();
    // The epsilon in the loop below lets a frame that falls short of the duration only by rounding
    // count as having reached it.
    const double t0 = Time::time();

    while (Time::time() - t0 + kTimeEpsilon < splashDuration) co_await NextFrame();
    // Awaited only if the splash ended first; a finished request is read straight away.
    if (!request.isDone()) co_await answer;

    if (request.result().success) {
        Log::Info("[Bootstrap] Settings: " + LogExcerpt(request.result().body));
        StoreSettings(request.result().body);
    } else {
        // A failed fetch is only logged: start-up continues with the settings of an earlier start,
        // or with none.
        Log::Error("[Bootstrap] API Error: " + request.result().error);
    }
    // Released only after the last use of the result above.
    request.Dispose();
    InitialCheck();
}

void BootstrapLoader::StoreSettings(const std::string& body) {
    try {
        JsonRead<AppSettingsResponse> read = ReadJson<AppSettingsResponse>(body);
        if (read.failed()) {
            Log::Error("[Bootstrap] Parse Error: " + read.error);
            return;
        }
        // An answer without success or data changes nothing, so the stored values stay as they
        // were.
        if (!read.record || !read.record->success || !read.record->data) return;
        const AppSettingsData& data = *read.record->data;
        PlayerPrefs::SetString(PrefKeys::SETTINGS_ANDROID_VERSION, data.android_version);
        PlayerPrefs::SetInt(PrefKeys::SETTINGS_UPDATE_REQUIRED, data.update_required ? 1 : 0);
        PlayerPrefs::Save();
        Log::Info("[Bootstrap] Settings Saved. Server Version: " + data.android_version);
    } catch (const std::exception& e) {
        // Caught here so that a bad body cannot end StartupSequence before InitialCheck runs.
        Log::Error(std::string("[Bootstrap] Parse Error: ") + e.what());
    }
}

void BootstrapLoader::InitialCheck() {
    // The key's presence, not its value, decides, since language 0 is a valid choice.
    if (PlayerPrefs::HasKey(PrefKeys::SELECTED_LANGUAGE))
        DetermineNextScene();
    else
        ShowLanguagePanel();
}

void BootstrapLoader::ShowLanguagePanel() {
    // With no panel to ask on, start-up goes on without storing a language.
    if (!languagePanel) {
        DetermineNextScene();
        return;
    }
    languagePanel->SetActive(true);
    Canvas::BringToFront(languagePanel.Get());
}

void BootstrapLoader::OnLanguageSelected(int languageIndex) {
    if (LocalizationManager::Instance) {
        LocalizationManager::Instance->SetLanguage(languageIndex);
    } else {
        PlayerPrefs::SetInt(PrefKeys::SELECTED_LANGUAGE, languageIndex);
        PlayerPrefs::Save();
    }
    if (languagePanel) languagePanel->SetActive(false);
    DetermineNextScene();
}

void BootstrapLoader::DetermineNextScene() {
    const std::string app = Application::version();
    const std::string server = PlayerPrefs::GetString(PrefKeys::SETTINGS_ANDROID_VERSION, "");
    const int required = PlayerPrefs::GetInt(PrefKeys::SETTINGS_UPDATE_REQUIRED, 0);
    // An empty stored version means no settings are known, and the check is skipped. The versions
    // are compared as text, so any difference counts, whichever side is newer.
    if (!server.empty() && app != server) {
        Log::Info("Version Mismatch! App: " + app + ", Server: " + server);
        // Without a popup the mismatch is only logged and start-up proceeds.
        if (updatePopup) {
            updatePopup->SetActive(true);
            Canvas::BringToFront(updatePopup.Get());
            // When the update is required the close control is hidden, which leaves no way from
            // the prompt to OnSkipUpdate.
            if (closeButton) closeButton->SetActive(required != 1);
            return;
        }
    }
    StartCoroutine(ProceedToNextScene());
}

void BootstrapLoader::OnUpdateClicked() {
    Application::OpenURL("market://details?id=" + Application::identifier());
    Log::Info("Opening Play Store...");
}

void BootstrapLoader::OnSkipUpdate() {
    if (updatePopup) updatePopup->SetActive(false);
    StartCoroutine(ProceedToNextScene());
}

Task BootstrapLoader::ProceedToNextScene() {
    // A missing key reads as 0, so a first-time player goes to the practice scene.
    if (PlayerPrefs::GetInt(PrefKeys::IS_REGISTERED_USER, 0) == 1)
        SceneLoader::Instance->LoadScene(mainMenuScene);
    else
        SceneLoader::Instance->LoadScene(practiceScene);
    // Nothing is awaited here; this statement is what makes the function a coroutine that
    // StartCoroutine can take.
    co_return;
}

}  // namespace zuv
