/*
 * Supplies the two lobby templates as function-local statics, so each is made on the first call
 * and shared afterwards; the player's initialiser also registers it, exactly once.
 */
#include "Scenes/Prefabs/LobbyPlayerTemplate.h"

#include "Scripts/Multiplayer/LobbyPlayer.h"
#include "Session/Client/SessionRunner.h"

namespace zuv {

const Template& LobbyPlayerTemplate() {
    static const Template player = [] {
        Template t{"LobbyPlayer", [](GameObject& g) { g.AddComponent<LobbyPlayer>(); }};
        SessionRunner::RegisterPrefab(t);
        return t;
    }();
    return player;
}

const Template& LobbyRunnerTemplate() {
    static const Template runner{"SessionRunner", [](GameObject& g) { g.AddComponent<SessionRunner>(); }};
    return runner;
}

}  // namespace zuv
