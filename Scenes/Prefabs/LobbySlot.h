#pragma once
// The matchmaking screens' slot views as scene data: an opponent's slot (a province picker, an
// avatar with a name, a badge) and the local player's slot (an avatar, a name, a badge).
#include <string>

#include "Engine/Core/GameObject.h"
#include "Scenes/Prefabs/TableWidgets.h"

namespace zuv {

class LobbySlot;
class PlayerLobbySlot;

/// An opponent's slot named `name` under `parent`: "Avatar" (holding "Picture", "Name" and
/// "Badge") and "SelectProvince" (holding the drop-down "Province").
LobbySlot* BuildLobbySlot(GameObject* parent, const std::string& name, table::Place place);

/// The local player's slot named `name` under `parent`: "Avatar/Picture", "Avatar/Name", "Avatar/Badge".
PlayerLobbySlot* BuildPlayerLobbySlot(GameObject* parent, const std::string& name, table::Place place);

}  // namespace zuv
