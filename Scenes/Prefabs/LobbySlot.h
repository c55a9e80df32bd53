#pragma once
// The matchmaking screens' slot views as scene data: an opponent's slot (a province picker, an
// avatar with a name, a badge) and the local player's slot (an avatar, a name, a badge).
#include <array>
#include <string>
#include <vector>

#include "Engine/Core/GameObject.h"
#include "Scenes/Prefabs/TableWidgets.h"

namespace zuv {

class LobbySlot;
class PlayerLobbySlot;
class Sprite;

/// An opponent's slot named `name` under `parent`: "Avatar" (holding "Picture", "Name" and
/// "Badge") and "SelectProvince" (holding the drop-down "Province").
LobbySlot* BuildLobbySlot(GameObject* parent, const std::string& name, table::Place place);

/// The local player's slot named `name` under `parent`: "Avatar/Picture", "Avatar/Name", "Avatar/Badge".
PlayerLobbySlot* BuildPlayerLobbySlot(GameObject* parent, const std::string& name, table::Place place);

/// The slots of a matchmaking screen, the opponents in display order.
struct MatchmakingSlots {
    PlayerLobbySlot* local;
    std::array<LobbySlot*, 3> opponents;
};

/// The body both matchmaking screens share, under the full-screen `screen`: the localized
/// "Title" and "Info" lines, and the two teams ("TeamA" over "PlayerSlot" and "Slot1", "TeamB"
/// over "Slot2" and "Slot3").
MatchmakingSlots BuildMatchmakingSlots(GameObject* screen);

/// The avatar pictures the matchmaking screens offer, the local player's first.
std::vector<const Sprite*> AvatarLibrary();

}  // namespace zuv
