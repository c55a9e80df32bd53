#pragma once
// The online table's scene objects: the match and deck objects (networked, in that order),
// the world of the bot table with its seat anchors and play slots, and the canvas of the
// match display, the selector's trump panel, the popups and the menu.
#include "Engine/Core/GameObject.h"

namespace zuv {

/// Builds every object of the online table into the scene being built; returns its canvas.
GameObject* BuildMultiplayerTable();

}  // namespace zuv
