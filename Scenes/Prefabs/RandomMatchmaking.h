#pragma once
// The random matchmaking screen: the local player's slot and Team A partner slot on top, the
// two Team B slots below, Find Players, Back and the status line, driven by one
// `MatchmakingLobbyManager` whose match scene is "MultiplayerGameScene".
#include "Engine/Core/GameObject.h"

namespace zuv {

class MatchmakingLobbyManager;

/// Builds the screen, named "RandomMatchmaking", under `canvas` (a full-screen canvas object).
MatchmakingLobbyManager* BuildRandomMatchmaking(GameObject* canvas);

}  // namespace zuv
