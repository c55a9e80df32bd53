/*
 * Loads the first scene by name and, when that is the bot table, sets up the match's tokens before
 * the load.
 */
#include "Scenes/Launcher.h"

#include <string>

#include "Engine/Core/World.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Scenes/Prefabs/Services.h"
#include "Scenes/SceneCatalog.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Core/SceneNames.h"
#include "Scripts/Core/ScoreManager.h"

namespace zuv {

void PrepareBotMatch(int tokens) {
    // Must precede the tally's lookup; with no `ScoreManager` the wager is still stored.
    BuildServices();
    if (ScoreManager* tally = ScoreManager::Instance.Get()) tally->SetupGame(tokens);
    PlayerPrefs::SetInt(GameManager::PREF_CURRENT_WAGER, tokens);
    PlayerPrefs::Save();
}

const char* OpenFirstScene(World& world) {
    const char* first = FirstSceneName();
    // Tested before the `std::string` below, which must not be built from null.
    if (!first) return nullptr;
    if (std::string(first) == SceneNames::GAME_SCENE) PrepareBotMatch(kFirstMatchTokens);
    world.LoadSceneNow(first);
    return first;
}

}  // namespace zuv
