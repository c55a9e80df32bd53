#pragma once
// The leaderboard panel's scene data: a dimmed screen with a board holding the title, a close
// button, the column heads and a clipped, draggable list of rows with medals for the top three.
#include "Engine/Core/GameObject.h"

namespace zuv {

class LeaderboardController;

/// Rows in view and the height of one row (with its spacing), in canvas units.
inline constexpr int LEADERBOARD_VISIBLE_ROWS = 8;
inline constexpr int LEADERBOARD_ROW_HEIGHT = 130;

/// The template of one row, carrying a wired `LeaderboardRowUI`.
Template LeaderboardRowTemplate();

/// Builds the panel, active, under `canvas` (a full-screen canvas object at the 1080 x 1920
/// reference) and returns its root "LeaderboardPanel", which carries the
/// `LeaderboardController` (asking the game API) and is hidden again by its close button.
/// The rows go under "LeaderboardPanel/Board/Viewport/Content".
GameObject* BuildLeaderboardPanel(GameObject* canvas);

}  // namespace zuv
