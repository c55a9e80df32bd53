#pragma once
// What the two table menus do alike: their buttons' bindings, the sound icon, the pop-in of a
// panel, the settings copy, the confirmation request and the back key's walk through the
// panels. Both controllers name their fields alike; each keeps its own answers.
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Input.h"
#include "Engine/Core/Tween.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Scripts/Core/AudioManager.h"
#include "Scripts/UI/ButtonBinding.h"
#include "Scripts/UI/LocalizedText.h"

namespace zuv::pause_menu {

inline bool Shown(const Ref<GameObject>& panel) {
    const GameObject* g = panel.Get();
    return g && g->activeSelf();
}

inline void Hide(const Ref<GameObject>& panel) {
    if (GameObject* g = panel.Get()) g->SetActive(false);
}

/// Shows a panel; a board given pops in from scale 0.
inline void ShowPanel(GameObject* panelContainer, GameObject* boardToAnimate) {
    if (panelContainer) panelContainer->SetActive(true);
    if (boardToAnimate) {
        boardToAnimate->transform().localScale = Vec3{0, 0, 0};
        DOScale(boardToAnimate->transform(), 1.0f, 0.4f).SetEase(Ease::OutBack);
    }
}

template <class Menu>
void BindButtons(Menu* menu) {
    BindClick(menu->soundButton, menu, &Menu::OnSoundClicked);
    BindClick(menu->pauseButton, menu, &Menu::OnPauseClicked);
    BindClick(menu->topQuitButton, menu, &Menu::OnRequestQuit);
    BindClick(menu->quitBtn, menu, &Menu::OnRequestQuit);
    BindClick(menu->resumeBtn, menu, &Menu::OnResumeClicked);
    BindClick(menu->restartBtn, menu, &Menu::OnRequestRestart);
    BindClick(menu->settingsBtn, menu, &Menu::OnSettingsClicked);
    BindClick(menu->confirmYesBtn, menu, &Menu::OnConfirmYes);
    BindClick(menu->confirmNoBtn, menu, &Menu::OnConfirmNo);
}

/// The sound icon follows the music mute flag, when the audio service and the icon exist.
template <class Menu>
void RefreshSoundIcon(Menu* menu) {
    const AudioManager* audio = AudioManager::Instance.Get();
    Image* icon = menu->soundIcon.Get();
    if (audio && icon) icon->sprite = audio->isMusicMuted ? menu->soundOffSprite : menu->soundOnSprite;
}

template <class Menu>
void ToggleSound(Menu* menu) {
    AudioManager* audio = AudioManager::Instance.Get();
    if (!audio) return;
    audio->ToggleMute();
    RefreshSoundIcon(menu);
}

/// Hides the pause menu and shows the one settings copy, made on first use under the canvas
/// (or the pause menu's parent) and brought to the front.
template <class Menu>
void OpenSettings(Menu* menu) {
    Hide(menu->pauseMenuPanel);
    if (!menu->settingsInstance && menu->settingsPanelTemplate) {
        GameObject* parent = nullptr;
        if (Canvas* canvas = menu->gameCanvas.Get())
            parent = canvas->gameObject();
        else if (GameObject* pause = menu->pauseMenuPanel.Get())
            parent = pause->parent();
        menu->settingsInstance = Instantiate(menu->settingsPanelTemplate, parent);
    }
    if (GameObject* settings = menu->settingsInstance.Get()) {
        settings->SetActive(true);
        Canvas::BringToFront(settings);
    }
}

template <class Menu, class Action>
void RequestConfirmation(Menu* menu, Action action, const char* questionKey) {
    menu->pendingAction = action;
    if (LocalizedText* question = menu->confirmMessageLocalizer.Get()) question->SetKey(questionKey);
    Hide(menu->pauseMenuPanel);
    ShowPanel(menu->confirmationPanel.Get(), menu->confirmationBoard.Get());
}

/// The back key, on the frame it goes down: the confirmation takes `onConfirmation`; else the
/// settings copy gives way to the pause menu (no pop-in); else the pause menu closes or opens.
template <class Menu>
void HandleBackKey(Menu* menu, void (Menu::*onConfirmation)()) {
    if (!Input::GetKeyDown(KeyCode::Escape)) return;
    if (Shown(menu->confirmationPanel)) {
        (menu->*onConfirmation)();
    } else if (Shown(menu->settingsInstance)) {
        Hide(menu->settingsInstance);
        if (GameObject* pause = menu->pauseMenuPanel.Get()) pause->SetActive(true);
    } else if (Shown(menu->pauseMenuPanel)) {
        menu->CloseAllPanels();
    } else {
        ShowPanel(menu->pauseMenuPanel.Get(), menu->pauseBoard.Get());
    }
}

}  // namespace zuv::pause_menu
