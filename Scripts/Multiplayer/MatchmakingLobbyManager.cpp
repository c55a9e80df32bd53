#include "Scripts/Multiplayer/MatchmakingLobbyManager.h"

#include <algorithm>

#include "Scripts/Multiplayer/LobbyPlayer.h"

namespace zuv {

void MatchmakingLobbyManager::Awake() { Instance = this; }
void MatchmakingLobbyManager::Start() {}
void MatchmakingLobbyManager::OnEnable() {}
void MatchmakingLobbyManager::OnDisable() {}
void MatchmakingLobbyManager::OnDestroy() {
    if (_localRunner) _localRunner->RemoveCallbacks(this);
}
void MatchmakingLobbyManager::OnFindPlayersClicked() {}
void MatchmakingLobbyManager::OnBackClicked() {}
void MatchmakingLobbyManager::SetupLocalSlotVisuals() {}
Task MatchmakingLobbyManager::StartConnectionSequence() { co_return; }
Task MatchmakingLobbyManager::JoinGame(std::string) { co_return; }
void MatchmakingLobbyManager::AddPlayer(LobbyPlayer* player) {
    if (std::find(_connectedPlayers.begin(), _connectedPlayers.end(), player) == _connectedPlayers.end())
        _connectedPlayers.emplace_back(player);
}
void MatchmakingLobbyManager::RemovePlayer(LobbyPlayer* player) {
    std::erase_if(_connectedPlayers, [player](const Ref<LobbyPlayer>& p) { return p.Get() == player; });
}
void MatchmakingLobbyManager::UpdateSlotUI() {}
void MatchmakingLobbyManager::CheckAutoStart() {}
Task MatchmakingLobbyManager::AutoStartRoutine() { co_return; }
int MatchmakingLobbyManager::ProvinceIndexOf(const std::string&) const { return -1; }
std::string MatchmakingLobbyManager::NewSessionName() { return {}; }
void MatchmakingLobbyManager::OnSessionListUpdated(session::SessionClient&, const std::vector<SessionInfo>&) {}
void MatchmakingLobbyManager::OnPlayerJoined(session::SessionClient&, PlayerRef) {}
void MatchmakingLobbyManager::OnPlayerLeft(session::SessionClient&, PlayerRef) {}
void MatchmakingLobbyManager::OnShutdown(session::SessionClient&, ShutdownReason) {}
void MatchmakingLobbyManager::OnSceneLoadStart(session::SessionClient&) {}
void MatchmakingLobbyManager::SetStatus(const std::string&) {}

}  // namespace zuv
