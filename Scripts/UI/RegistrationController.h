#pragma once
// The sign-up form of the practice scene: a user name and a mobile number, sent to the game
// API's users endpoint; a usable answer stores the access token and identity, refreshes the
// gem store and loads the main menu. Failures are logged and shake the form. Two back
// presses within 2 s on the open form quit the application.
#include <optional>
#include <string>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Task.h"
#include "Engine/Core/Tween.h"

namespace zuv {

class Button;
class InputField;
class Text;

class RegistrationController : public Behaviour {
public:
    static inline Ref<RegistrationController> Instance;

    /// The game API's base address followed by "/api/users".
    static std::string GAME_USER_API_URL();
    static constexpr float exitDoubleTapDelay = 2.0f;

    // The bodies this class sends and reads; their JSON members are declared in RegistrationController.cpp.
    struct UserRegisterRequest {
        std::string username;
        std::string phoneNumber;
        std::string countryCode;
        std::string country;
        std::string platformName;
        std::string email;
    };

    struct UserData {
        int id = 0;
        std::string username;
        std::string authToken;
    };

    struct UserRegisterResponse {
        std::optional<UserData> user;
    };

    // Scene fields; each may be absent except the submit button.
    Ref<GameObject> detailsPanel;
    Ref<GameObject> loadingOverlay;
    Ref<InputField> usernameInput;
    Ref<InputField> phoneInput;
    Ref<Button> submitButton;
    Ref<Text> detailsWarningText;

    std::string tempUsername;
    float lastBackPressTime = 0;

    void Awake() override;
    void Start() override;
    void Update() override;

    /// Shows the form with its scale-in (again when already shown).
    void OpenRegistration();
    /// Validates the inputs and starts the registration.
    void OnSubmitClicked();
    /// A validation message on the warning line, which shakes.
    void ShowWarning(const std::string& message);
    /// The form's feedback for failures and hints: a log line and a shake of the form.
    void ShowToast(const std::string& message);
    /// Stores the mobile number and starts the request on this component.
    void CompleteRegistration(const std::string& username, const std::string& mobile);
    Task RegisterUserWithGameApi(std::string username, std::string mobile);
    /// Shows the busy overlay and makes the inputs inert while a request runs.
    void SetLoading(bool isLoading);

    /// The outcome of the validation rules for typed text: the number to send, or the warning.
    struct Validation {
        std::string username;
        std::string number;
        std::string warning;  // empty when valid
    };
    static Validation Validate(const std::string& typedName, const std::string& typedNumber);

private:
    void HandleAnswer(const std::string& body);
    static void LoadMainMenu();

    Tween warningShake_;
    Tween panelShake_;
};

}  // namespace zuv
