#pragma once
// The lobbies' networked templates: the lobby player (registered with the session runner so
// that other peers' spawns find it) and the runner made for each attempt.
#include "Engine/Core/GameObject.h"

namespace zuv {

/// The lobby player template, registered with the session runner on first use.
const Template& LobbyPlayerTemplate();
/// A session runner on an object of its own.
const Template& LobbyRunnerTemplate();

}  // namespace zuv
