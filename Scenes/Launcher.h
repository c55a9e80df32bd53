#pragma once
// Opens the client's first scene. While the start-up scene is not part of the build, the
// client opens the bot table for a match of ten tokens, set up as the main menu's Play does.

namespace zuv {

class World;

/// Tokens per team, and the stored wager, of the match the client opens without a start-up scene.
constexpr int kFirstMatchTokens = 10;

/// Makes the long-lived services, sets the tally for a match of `tokens` and stores the wager.
void PrepareBotMatch(int tokens);

/// Loads the first scene into `world`; the scene's name, or null when no scene is built.
const char* OpenFirstScene(World& world);

}  // namespace zuv
