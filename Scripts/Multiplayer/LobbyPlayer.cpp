/*
 * Ties a networked player object to the lobby screens. On spawning it registers with whichever
 * lobby managers exist, and the peer that owns it fills in its profile from local preferences; on
 * despawning it unregisters. Any change to a networked value raises OnPlayerListUpdated, which the
 * lobby screens use to redraw. The remote calls check the master client again before they act.
 */
#include "Scripts/Multiplayer/LobbyPlayer.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Core/Utf8.h"
#include "Scripts/Core/PrefKeys.h"
#include "Scripts/Multiplayer/FriendsLobbyManager.h"
#include "Scripts/Multiplayer/MatchmakingLobbyManager.h"
#include "Session/Client/SessionRunner.h"

namespace zuv {

std::string LobbyPlayer::CleanNickname(const std::string& name) {
    std::u32string chars;
    utf8::Decode(name, chars);
    std::u32string kept;
    for (char32_t c : chars) {
        // Layout controls are skipped before the length test, so they do not use up the character
        // limit.
        if (utf8::IsLayoutControl(c)) continue;
        if (kept.size() == session::NetworkedString::MAX_CHARS) break;
        kept.push_back(c);
    }
    return utf8::Encode(kept);
}

// Candidates keep the order of the input, so the positions returned index directly into `players`.
// Null entries are not allowed.
std::array<int, match::SEATS> LobbyPlayer::AssignSeats(const std::vector<LobbyPlayer*>& players) {
    std::vector<match::SeatCandidate> candidates;
    candidates.reserve(players.size());
    for (const LobbyPlayer* p : players)
        candidates.push_back({static_cast<int>(p->InputAuthority().id), p->IsMaster.Get(), p->IsPartner.Get()});
    return match::AssignSeats(candidates);
}

int LobbyPlayer::SafeAvatarIndex(int count) const {
    const int index = AvatarIndex.Get();
    return index >= 0 && index < count ? index : 0;
}

// Every peer parents and registers the object, but only its owner writes the profile, since the
// values belong to the state authority.
void LobbyPlayer::Spawned() {
    if (SessionRunner* runner = Runner()) gameObject()->SetParent(runner->gameObject(), true);
    if (FriendsLobbyManager* friends = FriendsLobbyManager::Instance.Get()) friends->AddPlayer(this);
    if (MatchmakingLobbyManager* random = MatchmakingLobbyManager::Instance.Get()) random->AddPlayer(this);
    if (HasStateAuthority()) WriteProfile();
}

void LobbyPlayer::WriteProfile() {
    std::string name = CleanNickname(PlayerPrefs::GetString(PREF_USER_NAME));
    // An empty name, or one made up only of removed characters, gets a generated one such as
    // "Player 427".
    if (name.empty()) name = "Player " + std::to_string(Random::Range(100, 999));
    Nickname = name;
    AvatarIndex = 0;
    ProvinceIndex = 0;
    if (MatchmakingLobbyManager* random = MatchmakingLobbyManager::Instance.Get()) {
        const int index = random->ProvinceIndexOf(PlayerPrefs::GetString(PrefKeys::USER_PROVINCE));
        // A negative index means the saved province was not found, and the default of 0 stays.
        if (index >= 0) ProvinceIndex = index;
    }
    IsMaster = Client()->IsMasterClient();
}

// The master role can move to another peer during the session, so the owner keeps refreshing the
// flag.
void LobbyPlayer::NetworkUpdate() {
    if (HasStateAuthority()) IsMaster = Client()->IsMasterClient();
}

void LobbyPlayer::Despawned() {
    if (FriendsLobbyManager* friends = FriendsLobbyManager::Instance.Get()) friends->RemovePlayer(this);
    if (MatchmakingLobbyManager* random = MatchmakingLobbyManager::Instance.Get()) random->RemovePlayer(this);
}

void LobbyPlayer::OnDataChanged() { OnPlayerListUpdated.Invoke(); }

// Only the session's master client or the object's own peer may change the partner flag; the
// server refuses other senders, and the body checks again against the master of this moment.
void LobbyPlayer::RPC_SetPartnerState(bool state) {
    const session::PlayerRef sender = CurrentRpc().source;
    if (sender != Client()->MasterClient() && sender != StateAuthority()) {
        Log::Warning("RPC_SetPartnerState from player " + sender.ToString() + " ignored: not the master client");
        return;
    }
    IsPartner = state;
}

void LobbyPlayer::RPC_ShowReadyPopup() {
    // Judges by the object's owner: the popup opens only if this lobby player belongs to the
    // current master client.
    if (StateAuthority() != Client()->MasterClient()) {
        Log::Warning("RPC_ShowReadyPopup from player " + CurrentRpc().source.ToString() +
                     " ignored: not the master client's lobby player");
        return;
    }
    if (FriendsLobbyManager* friends = FriendsLobbyManager::Instance.Get()) friends->ShowPopupUI();
}

void LobbyPlayer::SetAsPartner(bool state) { SetPartnerState(state); }
void LobbyPlayer::TriggerReadyPopup() { ShowReadyPopup(); }

}  // namespace zuv
