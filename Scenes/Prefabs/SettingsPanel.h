#pragma once
// The settings panel that the main menu and both table menus copy on first use: a board
// over a dimmed backdrop with the music and sound switches, the language choice, the
// province button, the terms (with their own panel), logout behind a confirmation, a busy
// cover and close. Its root carries the `SettingsPanelController` and fills its parent.
#include "Engine/Core/GameObject.h"

namespace zuv {

class SettingsPanelController;

/// The panel as a template: `Instantiate(SettingsPanelTemplate(), canvasObject)` makes a copy.
Template SettingsPanelTemplate();

/// Builds one panel under `parent` (a canvas object or an object inside one), shown, and
/// returns its controller.
SettingsPanelController* BuildSettingsPanel(GameObject* parent);

}  // namespace zuv
