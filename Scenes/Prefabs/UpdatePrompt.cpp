/*
 * Builds the update prompt as a tree of objects, a dimmed full-screen box around one centred
 * board, and hands back the popup with its two buttons.
 */
#include "Scenes/Prefabs/UpdatePrompt.h"

#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Scenes/Prefabs/TableWidgets.h"

namespace zuv {

using namespace table;

UpdatePromptParts BuildUpdatePrompt(GameObject* canvas) {
    UpdatePromptParts parts;
    parts.popup = FullBox("UpdatePopup", canvas);
    Dim(parts.popup, 0.6f);
    GameObject* board = Panel("Board", parts.popup, {{0.5f, 0.5f}, {0, 0}, {900, 760}}, "ui/panel_light")->gameObject();
    KeyLabel("Title", board, {{0.5f, 1}, {0, -150}, {760, 110}}, "sys_update_title", 66,
             kInk);  // clear of the close button
    KeyLabel("Message", board, {{0.5f, 0.5f}, {0, 40}, {820, 220}}, "sys_update_msg", 44, kInk);
    // Neither button gets a listener here, so a press has no effect on the prompt until the holder
    // of `parts` adds one.
    parts.updateNowButton =
        TextButton("UpdateButton", board, {{0.5f, 0}, {0, 150}, {560, 160}}, "ui/button_primary", "sys_update_btn", 52);
    parts.closeButton =
        IconButton("CloseButton", board, {{1, 1}, {-30, -30}, {120, 120}}, "ui/button_danger", "icons/icon_close");
    return parts;
}

}  // namespace zuv
