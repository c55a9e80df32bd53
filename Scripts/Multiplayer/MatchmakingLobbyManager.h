#pragma once
// Random matchmaking on the "Matchmaking" scene: the player picks the opponents' provinces,
// joins the session lobby, takes the first open session with room or starts a new one, and
// waits while arriving players lock the opponent slots; with four in, the master client counts
// down 3, 2, 1 and loads the match for every peer.
#include <array>
#include <string>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Scripts/Core/SceneNames.h"
#include "Session/Client/SessionRunner.h"

namespace zuv {

class LobbyPlayer;
class LobbySlot;
class PlayerLobbySlot;
class ProvinceLibrary;
class Sprite;
class Text;

class MatchmakingLobbyManager : public Behaviour, public SessionCallbacks {
public:
    static inline Ref<MatchmakingLobbyManager> Instance;

    std::string gameSceneName = SceneNames::GAME_SCENE;
    /// Optional: the province list.
    const ProvinceLibrary* provinceDB = nullptr;
    std::vector<const Sprite*> avatarLibrary;
    Ref<GameObject> findPlayersBtn;
    /// Optional.
    Ref<GameObject> backBtn;
    Ref<Text> statusText;
    /// Optional.
    Ref<PlayerLobbySlot> localPlayerSlot;
    std::vector<Ref<LobbySlot>> remoteSlots;
    Template runnerTemplate;
    Template lobbyPlayerTemplate;
    Ref<SessionRunner> _localRunner;
    std::vector<Ref<LobbyPlayer>> _connectedPlayers;
    bool _isGameStarting = false;
    bool _hasAttemptedJoin = false;
    bool _isSearching = false;
    bool _isGameLoading = false;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The buttons of the scene.
    void OnFindPlayersClicked();
    void OnBackClicked();

    void SetupLocalSlotVisuals();
    Task StartConnectionSequence();
    Task JoinGame(std::string sessionName);

    // The session's players, kept by their lobby players' spawned and despawned steps.
    void AddPlayer(LobbyPlayer* player);
    void RemovePlayer(LobbyPlayer* player);
    void UpdateSlotUI();
    /// The place at the table (0 the local player, then the visual positions of the match) that
    /// each opponent slot shows, as the screen lays them out: the partner across the table beside
    /// the local player, then the players to the left and to the right.
    static constexpr std::array<int, 3> SLOT_PLACES{2, 1, 3};
    /// Who each opponent slot shows (none: still rolling): the players where the match will seat
    /// them, as far as they have arrived; players the seating does not place fill the free slots.
    std::vector<LobbyPlayer*> PlayersBySlot() const;
    void CheckAutoStart();
    Task AutoStartRoutine();

    /// The index of the first province named `name` ignoring letter case; -1 without a
    /// province list, for an empty name or when none matches.
    int ProvinceIndexOf(const std::string& name) const;
    /// Six upper-case hexadecimal digits from a new random identifier.
    static std::string NewSessionName();

    // Searchers that pressed Find Players at the same moment all find an empty first list and each
    // start a session of their own. Lists name the sessions oldest first and keep coming while a
    // peer waits in one, so a waiting peer that sees an older session with room leaves for it and
    // searches again from the lobby, where the first list offers the oldest session with room. No
    // member of that session ever leaves it for another, so the waiting peers gather there.

    /// The first open session of `sessions` with room for another player; none when there is none.
    static const SessionInfo* FirstOpenWithRoom(const std::vector<SessionInfo>& sessions);
    /// Whether a peer waiting in session `own` should leave it: an open session with room comes
    /// before it in `sessions` (oldest first), and `own` itself still has room (when listed).
    static bool HasOlderSessionWithRoom(const std::vector<SessionInfo>& sessions, const std::string& own);
    /// Leaves the session this peer waits in and searches again from the session lobby.
    void MoveToOlderSession();

    // Session callbacks.
    void OnSessionListUpdated(session::SessionClient& client, const std::vector<SessionInfo>& sessions) override;
    void OnPlayerJoined(session::SessionClient& client, PlayerRef player) override;
    void OnPlayerLeft(session::SessionClient& client, PlayerRef player) override;
    void OnShutdown(session::SessionClient& client, ShutdownReason reason) override;
    void OnSceneLoadStart(session::SessionClient& client) override;

private:
    void SetStatus(const std::string& text);
    uint32_t listSubscription_ = 0;
};

}  // namespace zuv
