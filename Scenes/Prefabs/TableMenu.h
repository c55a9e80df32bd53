/*
 * Creates the pause and confirmation overlays and the top bar's menu buttons, and stores them in
 * the fields of a `TableMenuController`. Working on that base type lets both tables share one
 * layout. `BuildTableMenu` takes the canvas and `BuildMenuButtons` the top bar, and neither
 * depends on the other having run. Both overlays are left active here, and the confirmation is
 * made second so that it draws over the pause menu.
 */
#pragma once
// The pause menu and its quit/restart confirmation, shared by the bot table and the online
// table: both menu controllers are table menus.
#include "Engine/Core/GameObject.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/LayoutGroup.h"
#include "Scenes/Prefabs/TableWidgets.h"
#include "Scripts/UI/TableMenuController.h"

namespace zuv::table {

inline void BuildTableMenu(GameObject* canvas, TableMenuController* menu) {
    constexpr Vec2 kCentre{0.5f, 0.5f};
    GameObject* pause = FullBox("PauseMenuPanel", canvas);
    Dim(pause, 0.6f);
    GameObject* board = Panel("PauseBoard", pause, {kCentre, {0, 0}, {760, 860}}, "ui/panel_light")->gameObject();
    // The group stacks the buttons in creation order, which is why their own positions are left at
    // zero. Four buttons of 130 with three gaps of 36 take 628 of the board's 860, leaving 116
    // above and below.
    auto* column = board->AddComponent<VerticalLayoutGroup>();
    column->spacing = 36;
    column->childAlignment = TextAnchor::MiddleCenter;
    // With forced expansion the spare room would be shared out among the buttons and the gaps
    // would no longer be 36.
    column->childForceExpandWidth = false;
    column->childForceExpandHeight = false;
    const Vec2 size{560, 130};
    menu->resumeBtn = TextButton("ResumeButton", board, {kCentre, {}, size}, "ui/button_primary", "menu_resume");
    menu->restartBtn = TextButton("RestartButton", board, {kCentre, {}, size}, "ui/button_secondary", "menu_restart");
    menu->settingsBtn = TextButton("SettingsButton", board, {kCentre, {}, size}, "ui/button_secondary", "menu_settings");
    menu->quitBtn = TextButton("QuitButton", board, {kCentre, {}, size}, "ui/button_danger", "menu_quit");
    menu->pauseMenuPanel = pause;
    menu->pauseBoard = board;

    GameObject* confirm = FullBox("ConfirmationPanel", canvas);
    Dim(confirm, 0.6f);
    GameObject* confirmBoard = Panel("ConfirmationBoard", confirm, {kCentre, {0, 0}, {860, 600}}, "ui/panel_light")->gameObject();
    // Starts on the quit message; the stored localizer lets the same board ask about a restart.
    menu->confirmMessageLocalizer = KeyLabel("Message", confirmBoard, {kCentre, {0, 100}, {760, 220}}, "pop_quit", 46, kInk);
    menu->confirmYesBtn = MakeButton("YesButton", confirmBoard, {kCentre, {-180, -165}, {300, 124}}, "ui/button_primary");
    Label("Label", menu->confirmYesBtn->gameObject(), {kCentre, {0, 4}, {300, 124}}, "Yes", 46);
    menu->confirmNoBtn = MakeButton("NoButton", confirmBoard, {kCentre, {180, -165}, {300, 124}}, "ui/button_secondary");
    Label("Label", menu->confirmNoBtn->gameObject(), {kCentre, {0, 4}, {300, 124}}, "No", 46);
    menu->confirmationPanel = confirm;
    menu->confirmationBoard = confirmBoard;
}

/// The pause, sound and quit buttons in the table's top bar.
inline void BuildMenuButtons(GameObject* bar, TableMenuController* menu) {
    constexpr Vec2 kCentre{0.5f, 0.5f};
    // Buttons of 110 set 120 apart leave a gap of 10. The quit button mirrors the pause button at
    // +455.
    menu->pauseButton = IconButton("PauseButton", bar, {kCentre, {-455, 75}, {110, 110}}, "ui/button_secondary", "icon_pause");
    menu->soundButton = IconButton("SoundButton", bar, {kCentre, {-335, 75}, {110, 110}}, "ui/button_secondary", "icon_sound_on");
    // `IconButton` must have made a child named "Icon" with an `Image`, since the result is used
    // unchecked. The two sprites below are fetched now so that a toggle just swaps the picture.
    menu->soundIcon = menu->soundButton->gameObject()->Find("Icon")->GetComponent<Image>();
    menu->soundOnSprite = Art("icon_sound_on");
    menu->soundOffSprite = Art("icon_sound_off");
    menu->topQuitButton = IconButton("QuitButton", bar, {kCentre, {455, 75}, {110, 110}}, "ui/button_danger", "icon_close");
}

}  // namespace zuv::table
