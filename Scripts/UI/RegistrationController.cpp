/*
 * Takes a name and a mobile number through checks, one HTTP request and the storing of the answer.
 * OnSubmitClicked validates; a warning ends it there, otherwise CompleteRegistration starts the
 * RegisterUserWithGameApi coroutine, which locks the form while it waits and hands a successful
 * body to HandleAnswer. That method writes the identity to the prefs and leaves for the main menu.
 * A failed request or an unusable answer ends in ShowToast with the form unlocked again. The
 * loading overlay is also the busy sign that Update checks before acting on the back key.
 */
#include "Scripts/UI/RegistrationController.h"

#include <string_view>

#include "Engine/Core/Input.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Utf8.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/HttpClient.h"
#include "Engine/Platform/JsonRecord.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/Text.h"
#include "Scripts/Core/EconomyAPI.h"
#include "Scripts/Core/GameEconomy.h"
#include "Scripts/Core/PrefKeys.h"
#include "Scripts/Core/SceneLoader.h"
#include "Scripts/Core/SceneNames.h"

namespace zuv {

ZUV_JSON_RECORD(RegistrationController::UserRegisterRequest, username, phoneNumber, countryCode, country, platformName,
                email)
ZUV_JSON_RECORD(RegistrationController::UserData, id, username, authToken)
ZUV_JSON_RECORD(RegistrationController::UserRegisterResponse, user)

namespace {

// Strips ASCII white space from both ends. Text made of nothing else gives an empty string, which
// Validate reports as a missing field.
std::string Trim(std::string_view s) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    const size_t first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return std::string(s.substr(first, s.find_last_not_of(kSpace) - first + 1));
}

// Counts code points, not bytes: a letter that takes 3 bytes in UTF-8 counts as one.
size_t CharacterCount(const std::string& s) {
    std::u32string chars;
    utf8::Decode(s, chars);
    return chars.size();
}

void SetInteractable(Selectable* s, bool value) {
    if (s) s->interactable = value;
}

}  // namespace

std::string RegistrationController::GAME_USER_API_URL() { return EconomyAPI::BASE_URL() + "/api/users"; }

void RegistrationController::Awake() {
    Instance = this;
    if (GameObject* panel = detailsPanel.Get()) panel->SetActive(false);
    if (GameObject* overlay = loadingOverlay.Get()) overlay->SetActive(false);
    if (Text* warning = detailsWarningText.Get()) warning->text.clear();
}

void RegistrationController::Start() {
    if (Button* button = submitButton.Get()) button->onClick.AddListener([this] { OnSubmitClicked(); });
}

void RegistrationController::Update() {
    if (!Input::GetKeyDown(KeyCode::Escape)) return;
    // While the overlay is up the back key is ignored: it neither quits nor counts as a first
    // press.
    if (GameObject* overlay = loadingOverlay.Get(); overlay && overlay->activeInHierarchy()) return;
    GameObject* panel = detailsPanel.Get();
    if (!panel || !panel->activeInHierarchy()) return;
    const float now = static_cast<float>(Time::time());
    // Presses at 10.0 s and 11.5 s quit. With the second at 12.5 s the gap is 2.5, so that press
    // counts as a new first one.
    if (now - lastBackPressTime < exitDoubleTapDelay) {
        Log::Info("Exiting Application...");
        Application::Quit();
        return;
    }
    lastBackPressTime = now;
    ShowToast("Tap again to exit");
}

void RegistrationController::OpenRegistration() {
    Canvas::BringToFront(gameObject());  // the form over the rest of its canvas, its busy overlay over the board
    if (GameObject* panel = detailsPanel.Get()) {
        panel->SetActive(true);
        // The shake is completed rather than cut off, so the panel returns to its resting position
        // before the scale-in; a cut midway would leave it displaced.
        panelShake_.Kill(true);
        DOTween::Kill(panel);
        panel->transform().localScale = {0, 0, 0};
        DOScale(panel->transform(), 1.0f, 0.4f).SetEase(Ease::OutBack);
    }
    if (Text* warning = detailsWarningText.Get()) warning->text.clear();
}

RegistrationController::Validation RegistrationController::Validate(const std::string& typedName,
                                                                    const std::string& typedNumber) {
    Validation v{Trim(typedName), Trim(typedNumber), {}};
    if (v.username.empty() || v.number.empty()) {
        v.warning = "Please fill in all fields";
        return v;
    }
    // The empty check above makes front() valid. A number typed without its leading zero gets one:
    // 771234567 becomes 0771234567, which has 10 characters, starts with 07 and passes. 0112345678
    // has the length but not the prefix and is refused; +94771234567 grows to 13 characters and is
    // refused too.
    if (v.number.front() != '0') v.number.insert(v.number.begin(), '0');
    if (CharacterCount(v.number) != 10 || v.number.rfind("07", 0) != 0)
        v.warning = "Enter valid 10-digit number (e.g. 077...)";
    return v;
}

void RegistrationController::OnSubmitClicked() {
    if (Text* warning = detailsWarningText.Get()) warning->text.clear();
    const InputField* name = usernameInput.Get();
    const InputField* phone = phoneInput.Get();
    const Validation v = Validate(name ? name->text() : std::string(), phone ? phone->text() : std::string());
    tempUsername = v.username;
    if (!v.warning.empty()) {
        ShowWarning(v.warning);
        return;
    }
    CompleteRegistration(tempUsername, v.number);
}

void RegistrationController::ShowWarning(const std::string& message) {
    Log::Info("[WARNING] " + message);
    Text* warning = detailsWarningText.Get();
    if (!warning) {
        ShowToast(message);
        return;
    }
    warning->text = message;
    // Finishing the earlier shake first puts the text back in place, so quick repeats do not make
    // it drift.
    warningShake_.Kill(true);
    warningShake_ = DOShakePosition(warning->transform(), 0.4f, 10.0f, 10, 90, false, true);
}

void RegistrationController::ShowToast(const std::string& message) {
    Log::Info("[TOAST] " + message);
    GameObject* panel = detailsPanel.Get();
    // The message is logged in any case; only the shake needs a visible form.
    if (!panel || !panel->activeInHierarchy()) return;
    panelShake_.Kill(true);
    panelShake_ = DOShakePosition(panel->transform(), 0.3f, 5.0f, 90, 90, false, true);
}

void RegistrationController::CompleteRegistration(const std::string& username, const std::string& mobile) {
    PlayerPrefs::SetString(PrefKeys::MOBILE, mobile);
    StartCoroutine(RegisterUserWithGameApi(username, mobile));
}

void RegistrationController::SetLoading(bool isLoading) {
    if (GameObject* overlay = loadingOverlay.Get()) overlay->SetActive(isLoading);
    SetInteractable(submitButton.Get(), !isLoading);
    SetInteractable(usernameInput.Get(), !isLoading);
    SetInteractable(phoneInput.Get(), !isLoading);
}

// The strings are taken by value because the coroutine outlives the call that started it, and
// references could dangle once Send suspends.
Task RegistrationController::RegisterUserWithGameApi(std::string username, std::string mobile) {
    SetLoading(true);
    // The values fill the struct by position, so their order must follow its declaration.
    const UserRegisterRequest body{std::move(username), std::move(mobile), "+94", "LKR", EconomyAPI::PLATFORM_NAME,
                                   "filler"};
    WebRequest request = EconomyAPI::MakeJsonPost("/api/users", ToJson(body), false);
    co_await request.Send();
    // Unlocked before the result is examined, so that no failure path below leaves the form inert.
    SetLoading(false);
    const HttpResult& result = request.result();
    if (!result.success) {
        Log::Error("Game API Error: " + result.error + " | " + LogExcerpt(result.body));
        ShowToast("Failed to login to Game Server.");
        co_return;
    }
    HandleAnswer(result.body);
}

void RegistrationController::HandleAnswer(const std::string& body) {
    Log::Info("Game API Login Response: ");
    const auto read = ReadJson<UserRegisterResponse>(body);
    if (read.failed()) {
        Log::Error("JSON Parse Error: " + read.error);
        ShowToast("Login Error");
        return;
    }
    // A user without a token or a real id is not a registration: nothing is stored.
    const std::optional<UserData>& user = read.record ? read.record->user : std::nullopt;
    // An id of 0 is the default in UserData, so it cannot stand for a real user.
    if (!user || user->authToken.empty() || user->id <= 0) {
        ShowToast("Login Failed: Invalid Response");
        return;
    }
    Log::AddSecret(user->authToken);
    Log::Info("Token Received: ");
    // The identity is written and saved before the balance refresh and the scene change, so both
    // begin with it in place.
    PlayerPrefs::SetString(EconomyAPI::PREF_ACCESS_TOKEN, user->authToken);
    PlayerPrefs::SetInt(EconomyAPI::PREF_USER_ID, user->id);
    PlayerPrefs::SetString(PrefKeys::USERNAME, user->username);
    PlayerPrefs::SetInt(PrefKeys::IS_REGISTERED_USER, 1);
    PlayerPrefs::Save();
    if (GameEconomy* economy = GameEconomy::Instance.Get()) economy->RefreshBalance();
    LoadMainMenu();
}

void RegistrationController::LoadMainMenu() {
    // The direct load below keeps the way to the menu open when no loader object exists.
    if (SceneLoader* loader = SceneLoader::Instance.Get()) {
        loader->LoadScene(SceneNames::MAIN_MENU);
        return;
    }
    SceneManager::LoadScene(SceneNames::MAIN_MENU);
}

}  // namespace zuv
