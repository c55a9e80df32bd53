#pragma once
// Registration of the two bot-table scenes with the scene registry.

namespace zuv {

/// "GameScene": the full table with its menu and result popups.
void RegisterGameScene();
/// "PracticeScene": the one-trick table that new players start on.
void RegisterPracticeScene();

}  // namespace zuv
