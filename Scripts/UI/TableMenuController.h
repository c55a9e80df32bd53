#pragma once
// The pause menu both tables share: its widgets, the sound switch, the settings copy, the
// pop-in of a panel, the Restart and Quit confirmation and the back key's walk through the
// panels. Each table's menu answers the confirmation (and the restart question) its own way.
#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"

namespace zuv {

class Button;
class Canvas;
class Image;
class LocalizedText;
class Sprite;

class TableMenuController : public Behaviour {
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

    /// Binds the buttons, shows the sound state and closes the panels.
    void Start() override;
    /// The back key, on the frame it goes down: the confirmation answers No; else the settings
    /// copy gives way to the pause menu (no pop-in); else the pause menu closes or opens.
    void Update() override;

    void OnPauseClicked();
    void OnResumeClicked();
    /// Toggles the music mute and the icon with it.
    void OnSoundClicked();
    /// Hides the pause menu and shows the one settings copy, made on first use under the canvas
    /// (or the pause menu's parent) and brought to the front.
    void OnSettingsClicked();
    void OnRequestRestart();
    void OnRequestQuit();
    virtual void OnConfirmYes() = 0;
    virtual void OnConfirmNo() { CloseAllPanels(); }
    /// Shows a panel; a board given pops in from scale 0.
    void ShowPanel(GameObject* panelContainer, GameObject* boardToAnimate);
    virtual void CloseAllPanels();

protected:
    /// The question's key of the restart confirmation.
    virtual const char* RestartQuestionKey() const = 0;

private:
    void RefreshSoundIcon();
    void RequestConfirmation(ConfirmAction action, const char* questionKey);
};

}  // namespace zuv
