#pragma once
// The table's pause menu: the sound switch, the settings panel, and Restart and Quit behind
// a yes/no confirmation; the back key opens and closes it. The game runs on while it shows.
#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"

namespace zuv {

class Button;
class Canvas;
class Image;
class LocalizedText;
class Sprite;

class GameMenuController : public Behaviour {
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
    /// Shows a panel; a board given pops in from scale 0.
    void ShowPanel(GameObject* panelContainer, GameObject* boardToAnimate);
    void CloseAllPanels();
};

}  // namespace zuv
