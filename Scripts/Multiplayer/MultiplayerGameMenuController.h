#pragma once
// The networked match's pause menu: sound, settings, and Restart and Quit, both confirmed by
// the same question and both leaving the session (the master client ends it for everyone).
#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"

namespace zuv {

class Button;
class Canvas;
class Image;
class LocalizedText;
class Sprite;

class MultiplayerGameMenuController : public Behaviour {
public:
    enum class ConfirmAction { None = 0, Restart = 1, Quit = 2 };

    Ref<Button> soundButton;
    Ref<Button> pauseButton;
    Ref<Button> topQuitButton;
    Ref<GameObject> pauseMenuPanel;
    Ref<GameObject> confirmationPanel;
    Template settingsPanelTemplate;
    Ref<GameObject> settingsInstance;
    Ref<GameObject> pauseBoard;
    Ref<GameObject> confirmationBoard;
    Ref<Button> resumeBtn;
    Ref<Button> restartBtn;
    Ref<Button> settingsBtn;
    Ref<Button> quitBtn;
    Ref<LocalizedText> confirmMessageLocalizer;
    Ref<Button> confirmYesBtn;
    Ref<Button> confirmNoBtn;
    Ref<Image> soundIcon;
    const Sprite* soundOnSprite = nullptr;
    const Sprite* soundOffSprite = nullptr;
    Ref<Canvas> gameCanvas;
    ConfirmAction pendingAction = ConfirmAction::None;

    static constexpr const char* PREF_TRUMP_SELECTOR = "TrumpSelectorIndex";
    static constexpr const char* HOST_CLOSED_REASON = "Host closed the room.";

    void Start() override;
    /// The back key, on the frame it goes down.
    void Update() override;

    void OnPauseClicked();
    void OnResumeClicked();
    void OnSoundClicked();
    void OnSettingsClicked();
    void OnRequestRestart();
    void OnRequestQuit();
    void OnConfirmYes();
    void OnConfirmNo();
    void ShowPanel(GameObject* panelContainer, GameObject* boardToAnimate);
    void CloseAllPanels();
    void PerformNetworkExit();
    /// Leaves the session as `PerformNetworkExit` does, with no return to the main menu on this peer.
    void PerformNetworkExitElsewhere();
};

}  // namespace zuv
