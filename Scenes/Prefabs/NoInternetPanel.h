#pragma once
// The connectivity monitor's scene data: the no-internet panel (a dimmed screen with a board
// carrying the title, the message and the reconnect button) and the long-lived object that
// holds the monitor above every other layer, the loading overlay included.
#include "Engine/Core/GameObject.h"

namespace zuv {

class Button;
class ConnectionMonitor;

/// The no-internet panel's parts, as the monitor's fields want them.
struct NoInternetPanelParts {
    GameObject* panel = nullptr;
    GameObject* board = nullptr;
    Button* reconnectButton = nullptr;
};

/// The canvas order of the monitor's layer: above every scene canvas and the loading overlay.
inline constexpr int NO_INTERNET_SORTING_ORDER = 32000;

/// Builds the panel, inactive, under `canvas` (any full-screen canvas object); the board is
/// drawn at full size when its scale is `ConnectionMonitor::BOARD_SCALE`.
NoInternetPanelParts BuildNoInternetPanel(GameObject* canvas);

/// Builds the root object "ConnectionMonitor" (its own canvas at NO_INTERNET_SORTING_ORDER)
/// with the monitor and its panel wired; returns the monitor.
ConnectionMonitor* BuildConnectionMonitor();

}  // namespace zuv
