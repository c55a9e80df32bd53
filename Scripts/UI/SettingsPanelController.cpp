/*
 * Drives a settings panel that is shown and hidden rather than rebuilt. Awake binds the controls
 * once; OnEnable reads the audio state again at each showing and places the switches without
 * animation, while later clicks flip the local flag, tell the audio manager and animate the knob.
 * Logging out passes through a confirmation: pendingAction holds the request until OnConfirmYes
 * acts on it. The province button and logout both leave for another scene.
 */
#include "Scripts/UI/SettingsPanelController.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Core/Tween.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/Dropdown.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/UITweens.h"
#include "Scripts/Core/AudioManager.h"
#include "Scripts/Core/PrefKeys.h"
#include "Scripts/Core/SceneNames.h"
#include "Scripts/Multiplayer/MultiplayerGameMenuController.h"
#include "Scripts/UI/ButtonBinding.h"
#include "Scripts/UI/LocalizationManager.h"
#include "Scripts/UI/LocalizedText.h"
#include "Scripts/UI/ProvinceSelector.h"
#include "Scripts/UI/TableSceneLoad.h"
#include "Scripts/UI/TermsPanelController.h"

namespace zuv {

void SettingsPanelController::Awake() {
    BindClick(musicSwitchBtn, this, &SettingsPanelController::OnMusicClicked);
    BindClick(soundSwitchBtn, this, &SettingsPanelController::OnSoundClicked);
    BindClick(logoutBtn, this, &SettingsPanelController::OnLogoutClicked);
    BindClick(closeButton, this, &SettingsPanelController::CloseSettings);
    BindClick(termsButton, this, &SettingsPanelController::OnTermsClicked);
    BindClick(confirmYesBtn, this, &SettingsPanelController::OnConfirmYes);
    BindClick(confirmNoBtn, this, &SettingsPanelController::OnConfirmNo);
    BindClick(provinceButton, this, &SettingsPanelController::OnProvinceClicked);

    if (Dropdown* dropdown = languageDropdown.Get()) {
        dropdown->ClearOptions();
        // The order counts, because an option's index serves as the language value in both
        // directions: Eng is 0 and Sin is 1.
        dropdown->AddOptions({"Eng", "Sin"});
        if (const LocalizationManager* loc = LocalizationManager::Instance.Get())
            dropdown->SetValue(static_cast<int>(loc->currentLanguage));
        // Added only now, so that presetting the value does not set the language.
        dropdown->onValueChanged.AddListener([self = Ref<SettingsPanelController>(this)](int index) {
            if (SettingsPanelController* s = self.Get()) s->OnLanguageChanged(index);
        });
    }
}

void SettingsPanelController::OnEnable() {
    if (const AudioManager* audio = AudioManager::Instance.Get()) {
        // The panel keeps "on" while the manager keeps "muted", hence the negation. Without a
        // manager both switches show on.
        musicOn = !audio->isMusicMuted;
        soundOn = !audio->isSfxMuted;
    } else {
        musicOn = soundOn = true;
    }
    UpdateVisualsInstant();
    // A confirmation left open when the panel was closed must not reappear with it.
    HideConfirmation();
    if (Button* province = provinceButton.Get()) {
        // The button works in the main menu alone; in other scenes it is inert and half
        // transparent. A group added below is found again at later showings.
        const bool inMainMenu = SceneManager::ActiveSceneName() == SceneNames::MAIN_MENU;
        province->interactable = inMainMenu;
        auto* group = province->GetComponent<CanvasGroup>();
        if (!group) group = province->gameObject()->AddComponent<CanvasGroup>();
        group->alpha = inMainMenu ? 1.0f : 0.5f;
    }
}

void SettingsPanelController::PlaceKnob(Image* handle, bool isOn) {
    if (!handle) return;
    RectTransform* rt = handle->rectTransform();
    // A switch tween still running from an earlier showing must not move the knob again.
    DOTween::Kill(rt);
    // AnimateSwitch moves the RectTransform but colours the image, so the tweens of both targets
    // have to be stopped.
    DOTween::Kill(handle);
    rt->anchoredPosition = Vec2{isOn ? handleOffset : -handleOffset, 0};
    handle->color = isOn ? activeColor : inactiveColor;
}

void SettingsPanelController::UpdateVisualsInstant() {
    PlaceKnob(musicHandle.Get(), musicOn);
    PlaceKnob(soundHandle.Get(), soundOn);
}

void SettingsPanelController::AnimateSwitch(Image* handle, bool isOn) {
    if (!handle) return;
    DOAnchorPosX(*handle->rectTransform(), isOn ? handleOffset : -handleOffset, 0.2f);
    DOColor(*handle, isOn ? activeColor : inactiveColor, 0.2f);
}

void SettingsPanelController::OnMusicClicked() {
    // The flag flips even without an audio manager, so the switch still moves, but the next
    // OnEnable then shows it on again.
    musicOn = !musicOn;
    if (AudioManager* audio = AudioManager::Instance.Get()) audio->ToggleMusic(musicOn);
    AnimateSwitch(musicHandle.Get(), musicOn);
}

void SettingsPanelController::OnSoundClicked() {
    soundOn = !soundOn;
    if (AudioManager* audio = AudioManager::Instance.Get()) audio->ToggleSFX(soundOn);
    AnimateSwitch(soundHandle.Get(), soundOn);
}

void SettingsPanelController::OnLanguageChanged(int index) {
    if (LocalizationManager* loc = LocalizationManager::Instance.Get()) loc->SetLanguage(index);
}

void SettingsPanelController::OnProvinceClicked() {
    // Set before the load, because the province screen reads this static flag in its Start to
    // choose the save label, and again when saving to return to the main menu.
    ProvinceSelector::isEditMode = true;
    PlayerPrefs::SetInt(PrefKeys::REOPEN_SETTINGS, 1);
    PlayerPrefs::Save();
    LoadTableExit(SceneNames::PROVINCE_SELECT);
}

void SettingsPanelController::OnTermsClicked() {
    if (TermsPanelController* terms = termsPanel.Get()) terms->OpenPanel();
}

void SettingsPanelController::OnLogoutClicked() {
    pendingAction = ACTION_LOGOUT;
    ShowConfirmation("pop_logout");
}

void SettingsPanelController::ShowConfirmation(const std::string& keyID) {
    if (LocalizedText* message = confirmMessageLocalizer.Get()) message->SetKey(keyID);
    if (GameObject* overlay = confirmationOverlay.Get()) overlay->SetActive(true);
    if (GameObject* board = confirmationBoard.Get()) {
        // An earlier pop-in leaves the board at scale 1, so without this reset a second showing
        // would have nothing to animate.
        board->transform().localScale = Vec3{0, 0, 0};
        DOScale(board->transform(), 1.0f, 0.3f).SetEase(Ease::OutBack);
    }
}

void SettingsPanelController::HideConfirmation() {
    if (GameObject* overlay = confirmationOverlay.Get()) overlay->SetActive(false);
}

void SettingsPanelController::OnConfirmYes() {
    HideConfirmation();
    if (pendingAction == ACTION_LOGOUT) {
        // The cover goes up before the logout work begins and is not lowered here, since
        // PerformLogout ends by loading another scene.
        ShowLoading(true);
        PerformLogout();
    }
}

void SettingsPanelController::OnConfirmNo() { HideConfirmation(); }

void SettingsPanelController::CloseSettings() { gameObject()->SetActive(false); }

void SettingsPanelController::ShowLoading(bool show) {
    if (GameObject* cover = loadingOverlay.Get()) cover->SetActive(show);
}

void SettingsPanelController::PerformLogout() {
    Log::Info("Logging out...");
    // Inside a networked match, leave the session before the store goes; start-up comes next, not the main menu.
    if (auto* match = World::Current().FindObjectOfType<MultiplayerGameMenuController>()) match->PerformNetworkExitElsewhere();
    // This wipes the whole store, not just the login: the province, the wager and the reopen mark
    // go along with the token. A preference that should outlast a logout has to be written back
    // after this call.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Save();
    LoadTableExit(SceneNames::BOOTSTRAP);
}

}  // namespace zuv
