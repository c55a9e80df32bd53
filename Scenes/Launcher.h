#pragma once
// Opens the client's first scene. While the start-up scene is not part of the build, the
// client opens the bot table for a match of ten tokens, set up as the main menu's Play does.

namespace zuv {

class World;

/// The shape every scene is laid out for (width over height, the canvases' 1080 x 1920): the
/// window shows it whole at any size, with bars where the window's shape differs.
constexpr float kPortraitAspect = 9.0f / 16.0f;
/// The smallest window the game supports, of that shape.
constexpr int kMinWindowWidth = 360;
constexpr int kMinWindowHeight = 640;

/// Tokens per team, and the stored wager, of the match the client opens without a start-up scene.
constexpr int kFirstMatchTokens = 10;

/// Makes the long-lived services, sets the tally for a match of `tokens` and stores the wager.
void PrepareBotMatch(int tokens);

/// Loads the first scene into `world`; the scene's name, or null when no scene is built.
const char* OpenFirstScene(World& world);

}  // namespace zuv
