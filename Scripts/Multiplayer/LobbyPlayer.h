#pragma once
// The networked profile of one player in a lobby: name, avatar, province, the partner flag the
// friends' room host sets and the master flag that follows the session's master client. Each
// peer spawns one for its own player; it lives under the runner's object and so passes into the
// match, which seats the players from these values.
#include <array>
#include <string>
#include <vector>

#include "Engine/UI/UIEvent.h"
#include "Scripts/Core/PrefKeys.h"
#include "Scripts/Multiplayer/MatchRules.h"
#include "Session/Client/NetworkedBehaviour.h"

namespace zuv {

class LobbyPlayer : public NetworkedBehaviour {
public:
    static constexpr const char* PREF_USER_NAME = PrefKeys::USERNAME;

    // The state block, 21 words in this order; every change reaches OnDataChanged.
    session::NetworkedString Nickname{this, "Nickname", [this] { OnDataChanged(); }};
    session::Networked<int> AvatarIndex{this, "AvatarIndex", 0, [this] { OnDataChanged(); }};
    session::Networked<int> ProvinceIndex{this, "ProvinceIndex", 0, [this] { OnDataChanged(); }};
    session::Networked<bool> IsPartner{this, "IsPartner", false, [this] { OnDataChanged(); }};
    session::Networked<bool> IsMaster{this, "IsMaster", false, [this] { OnDataChanged(); }};

    /// Raised on this peer whenever a property of any lobby player changes.
    static inline UIEvent<> OnPlayerListUpdated;

    // The two messages: the partner flag, set on the object's own peer, and the ready popup,
    // shown on every peer when the host's own lobby player sends it.
    void RPC_SetPartnerState(bool state);
    void RPC_ShowReadyPopup();
    session::RemoteCall<&LobbyPlayer::RPC_SetPartnerState> SetPartnerState{
        this, "RPC_SetPartnerState",
        {session::RPC_FROM_MASTER_CLIENT | session::RPC_FROM_STATE_AUTHORITY, session::RpcTargets::StateAuthority}};
    session::RemoteCall<&LobbyPlayer::RPC_ShowReadyPopup> ShowReadyPopup{
        this, "RPC_ShowReadyPopup", {session::RPC_FROM_STATE_AUTHORITY, session::RpcTargets::AllPeers}};

    void SetAsPartner(bool state);
    void TriggerReadyPopup();
    void OnDataChanged();

    void Spawned() override;
    void Despawned() override;
    void NetworkUpdate() override;
    /// Its step mirrors who is master, which only the session's traffic changes.
    bool StepsOnQuietTicks() const override { return false; }

    /// A name as a peer may show it: control and bidirectional characters removed, at most
    /// 16 characters.
    static std::string CleanNickname(const std::string& name);
    /// The nickname of a spawned player, cleaned for display.
    std::string DisplayName() const { return CleanNickname(Nickname.Get()); }
    /// `AvatarIndex` when it names one of `count` pictures, else 0.
    int SafeAvatarIndex(int count) const;

    /// The seats the match gives `players` (all spawned): for each seat, the position in `players`
    /// of the one seated there, -1 for none. The match seats its four players by it, and the
    /// matchmaking screen shows the teams it will make while players still arrive.
    static std::array<int, match::SEATS> AssignSeats(const std::vector<LobbyPlayer*>& players);

private:
    void WriteProfile();
};

}  // namespace zuv
