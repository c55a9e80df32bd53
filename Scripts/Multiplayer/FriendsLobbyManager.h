#pragma once
// The friends' room of "LobbyScene": create a room under a six-digit code or join one by its
// code, show the room's players with their roles, let the host pick a partner, and start the
// match on every peer. The scene's single controller and the session runner's callback target.
#include <string>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Scripts/Core/SceneNames.h"
#include "Session/Client/SessionRunner.h"

namespace zuv {

class InputField;
class LobbyPlayer;
class LobbySlotUI;
class Text;

class FriendsLobbyManager : public Behaviour, public SessionCallbacks {
public:
    static inline Ref<FriendsLobbyManager> Instance;

    static constexpr const char* MATCH_SCENE = SceneNames::MULTIPLAYER_GAME_SCENE;

    bool _isGameLoading = false;
    Template runnerTemplate;
    Template lobbyPlayerTemplate;
    Ref<GameObject> selectionPanel;
    Ref<GameObject> inputPanel;
    Ref<GameObject> lobbyPanel;
    Ref<GameObject> readyPopup;
    /// Optional: receives the typed code.
    Ref<InputField> hiddenMasterInput;
    std::vector<Ref<InputField>> codeInputs;
    Ref<Text> statusText;
    Ref<Text> inputErrorText;
    Ref<Text> roomCodeDisplay;
    std::vector<Ref<LobbySlotUI>> slots;
    Ref<GameObject> startButton;
    Ref<GameObject> popupStartButton;
    Ref<SessionRunner> _localRunner;
    std::vector<Ref<LobbyPlayer>> _connectedPlayers;
    bool _isLobbyHost = false;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The buttons of the scene.
    void OnCreateRoomClicked();
    void OnJoinRoomClicked();
    void OnBackClicked();
    void OnSubmitCodeClicked();
    void OnExitToMenuClicked();
    void OnInitialStartClicked();
    void OnFinalStartClicked();

    /// Makes a new runner and starts (or, with `allowCreate`, creates) the room named `code`.
    Task StartSession(std::string code, bool allowCreate);
    void ShowLobbyPanel(const std::string& code);

    // The room's players, kept by their lobby players' spawned and despawned steps.
    void AddPlayer(LobbyPlayer* player);
    void RemovePlayer(LobbyPlayer* player);
    void UpdateLobbyUI();
    void SetPartner(LobbyPlayer* targetPartner);
    void ShowPopupUI();

    void SetupHiddenInput();
    void UpdateCodeVisuals(const std::string& masterValue);

    // Session callbacks.
    void OnPlayerJoined(session::SessionClient& client, PlayerRef player) override;
    void OnPlayerLeft(session::SessionClient& client, PlayerRef player) override;
    void OnShutdown(session::SessionClient& client, ShutdownReason reason) override;
    void OnSceneLoadStart(session::SessionClient& client) override;
    void OnDisconnectedFromServer(session::SessionClient& client, ShutdownReason reason) override;
    void OnConnectFailed(session::SessionClient& client, ShutdownReason reason) override;

private:
    Task CreateRoom();
    Task SubmitCode(std::string code);
    void SetStatus(const std::string& text);
    void SetError(const std::string& text);
    /// Shows `text` as the status of the create or join attempt now under way.
    void SetAttemptStatus(const std::string& text);
    /// The attempt is over: its status line gives way to `text`, unless a later message took its place.
    void EndAttemptStatus(const std::string& text);
    void LoadMainMenu();
    LobbyPlayer* LocalLobbyPlayer() const;

    uint32_t listSubscription_ = 0;
    std::string attemptStatus_;
    uint32_t inputSubscription_ = 0;
};

}  // namespace zuv
