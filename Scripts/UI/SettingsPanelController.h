#pragma once
// The settings panel, one template that every menu copies on first use: the display
// language, the music and sound switches, the province choice (main menu only), the terms,
// logout behind a confirmation, and close. It works on the long-lived language and sound
// services directly, so a change made in one copy holds everywhere.
#include <string>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Math.h"

namespace zuv {

class Button;
class Dropdown;
class Image;
class LocalizedText;
class TermsPanelController;

class SettingsPanelController : public Behaviour {
public:
    Ref<Button> musicSwitchBtn;
    Ref<Image> musicHandle;
    Ref<Button> soundSwitchBtn;
    Ref<Image> soundHandle;
    Color activeColor{0, 1, 0, 1};
    Color inactiveColor{0.5f, 0.5f, 0.5f, 1};
    float handleOffset = 40;
    Ref<Dropdown> languageDropdown;
    Ref<Button> provinceButton;
    Ref<Button> logoutBtn;
    Ref<Button> closeButton;
    Ref<GameObject> loadingOverlay;
    Ref<Button> termsButton;
    Ref<TermsPanelController> termsPanel;
    Ref<GameObject> confirmationOverlay;
    Ref<GameObject> confirmationBoard;
    Ref<LocalizedText> confirmMessageLocalizer;
    Ref<Button> confirmYesBtn;
    Ref<Button> confirmNoBtn;
    bool musicOn = true;
    bool soundOn = true;
    std::string pendingAction;

    static constexpr const char* ACTION_LOGOUT = "LOGOUT";

    /// Binds the buttons and fills the language choice, once per copy.
    void Awake() override;
    /// Reads the switches again and resets the panel's layers each time it is shown.
    void OnEnable() override;

    // The panel's handlers.
    void OnMusicClicked();
    void OnSoundClicked();
    void OnLogoutClicked();
    void CloseSettings();
    void OnTermsClicked();
    void OnConfirmYes();
    void OnConfirmNo();
    void OnProvinceClicked();
    void OnLanguageChanged(int index);

    // The panel's own steps.
    void UpdateVisualsInstant();
    void AnimateSwitch(Image* handle, bool isOn);
    void ShowConfirmation(const std::string& keyID);
    void ShowLoading(bool show);
    /// Leaves a running networked match first, then empties the store and loads start-up.
    void PerformLogout();

private:
    void PlaceKnob(Image* handle, bool isOn);
    void HideConfirmation();
};

}  // namespace zuv
