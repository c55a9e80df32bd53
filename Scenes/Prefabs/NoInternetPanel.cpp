/*
 * Builds the offline notice and the object that controls it. BuildNoInternetPanel returns the
 * panel hidden, along with the parts a monitor needs; BuildConnectionMonitor gives it a canvas of
 * its own and copies those parts into the monitor's fields. The reconnect button gets no listener
 * here.
 */
#include "Scenes/Prefabs/NoInternetPanel.h"

#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Scenes/Prefabs/TableWidgets.h"
#include "Scripts/Core/ConnectionMonitor.h"

namespace zuv {

using namespace table;

NoInternetPanelParts BuildNoInternetPanel(GameObject* canvas) {
    NoInternetPanelParts parts;
    parts.panel = FullBox("NoInternetPanel", canvas);
    Dim(parts.panel, 0.72f);

    // Laid out at 1 / BOARD_SCALE of its size on screen, since the monitor shows it scaled.
    Image* board = Panel("Board", parts.panel, {{0.5f, 0.5f}, {0, 0}, {1600, 1250}}, "ui/panel_light");
    parts.board = board->gameObject();
    KeyLabel("Title", parts.board, {{0.5f, 1}, {0, -230}, {1450, 170}}, "sys_no_net_title", 110, kInk);
    KeyLabel("Message", parts.board, {{0.5f, 0.5f}, {0, -40}, {1400, 330}}, "sys_no_net_msg", 72, kInk);
    parts.reconnectButton = TextButton("ReconnectButton", parts.board, {{0.5f, 0}, {0, 230}, {1080, 230}},
                                       "ui/button_primary", "sys_no_net_retry", 76);
    parts.panel->SetActive(false);
    return parts;
}

ConnectionMonitor* BuildConnectionMonitor() {
    GameObject* root = GameObject::Create("ConnectionMonitor");
    // The result is dropped; the call is there so that the root has a RectTransform before the
    // full-size panel is put under it.
    RectTransform::Of(root);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = NO_INTERNET_SORTING_ORDER;
    root->AddComponent<CanvasScaler>();
    const NoInternetPanelParts parts = BuildNoInternetPanel(root);
    // The monitor sits on the root, not on the panel, so hiding the panel leaves the monitor's own
    // object active.
    auto* monitor = root->AddComponent<ConnectionMonitor>();
    monitor->noInternetPanel = parts.panel;
    monitor->panelBoard = parts.board;
    monitor->reconnectButton = parts.reconnectButton;
    return monitor;
}

}  // namespace zuv
