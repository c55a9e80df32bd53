/*
 * Runs the friends' lobby screen from button click to match start. Creating and joining both end
 * in StartSession, which replaces the session runner, registers this controller for its callbacks
 * and waits for the start to succeed or fail. Lobby players then enter and leave _connectedPlayers
 * by themselves, and each change to that list or to a player's networked values leads to
 * UpdateLobbyUI, which redraws the slots from scratch. Leaving goes through the runner's Shutdown;
 * OnShutdown then resets the shared state and picks between staying on the code entry and loading
 * the main menu.
 */
#include "Scripts/Multiplayer/FriendsLobbyManager.h"

#include <algorithm>

#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/Text.h"
#include "Engine/Core/Utf8.h"
#include "Scripts/Core/SceneLoader.h"
#include "Scripts/Core/SceneNames.h"
#include "Scripts/Multiplayer/LobbyPlayer.h"
#include "Scripts/Multiplayer/LobbySlotUI.h"

namespace zuv {

namespace {

void ShowOverlay() {
    if (SceneLoader* loader = SceneLoader::Instance.Get()) loader->ShowLoadingScreen();
}

void HideOverlay() {
    if (SceneLoader* loader = SceneLoader::Instance.Get()) loader->HideLoadingScreen();
}

// Splits text into whole characters, so counting and indexing work per character and not per UTF-8
// byte.
std::u32string Characters(const std::string& s) {
    std::u32string out;
    utf8::Decode(s, out);
    return out;
}

}  // namespace

// Lobby players find this controller through Instance when they spawn and despawn, so it is set in
// Awake, ahead of any session.
void FriendsLobbyManager::Awake() { Instance = this; }

void FriendsLobbyManager::Start() {
    if (selectionPanel) selectionPanel->SetActive(true);
    if (inputPanel) inputPanel->SetActive(false);
    if (lobbyPanel) lobbyPanel->SetActive(false);
    if (readyPopup) readyPopup->SetActive(false);
    SetupHiddenInput();
}

void FriendsLobbyManager::OnEnable() {
    Ref<FriendsLobbyManager> self(this);
    listSubscription_ = LobbyPlayer::OnPlayerListUpdated.AddListener([self] {
        if (self) self->UpdateLobbyUI();
    });
}

void FriendsLobbyManager::OnDisable() { LobbyPlayer::OnPlayerListUpdated.RemoveListener(listSubscription_); }

// The runner can outlive this scene, since it carries the lobby players into the match, so it must
// not keep calling a destroyed controller.
void FriendsLobbyManager::OnDestroy() {
    if (_localRunner) _localRunner->RemoveCallbacks(this);
}

void FriendsLobbyManager::SetupHiddenInput() {
    if (!hiddenMasterInput) return;
    hiddenMasterInput->SetText("");
    Ref<FriendsLobbyManager> self(this);
    inputSubscription_ = hiddenMasterInput->onValueChanged.AddListener([self](const std::string& value) {
        if (self) self->UpdateCodeVisuals(value);
    });
}

// Mirrors the typed code into the boxes, one character each, and blanks the rest: "12" fills the
// first two boxes and empties the others. Characters beyond the last box are not shown.
void FriendsLobbyManager::UpdateCodeVisuals(const std::string& masterValue) {
    const std::u32string chars = Characters(masterValue);
    for (size_t i = 0; i < codeInputs.size(); ++i) {
        if (!codeInputs[i]) continue;
        codeInputs[i]->SetText(i < chars.size() ? utf8::Encode(chars.substr(i, 1)) : "");
    }
}

void FriendsLobbyManager::SetStatus(const std::string& text) {
    if (statusText) statusText->text = text;
}

void FriendsLobbyManager::SetError(const std::string& text) {
    if (inputErrorText) inputErrorText->text = text;
}

// Keeps a copy of the exact text, which EndAttemptStatus compares with the label to tell whether
// the attempt's own message is still showing.
void FriendsLobbyManager::SetAttemptStatus(const std::string& text) {
    SetStatus(text);
    attemptStatus_ = text;
}

// Replaces the label only while it still reads what SetAttemptStatus wrote. If "Joining Room
// 123456..." has meanwhile become a failure message, that message stays. The stored text is
// cleared either way, so a second call changes nothing.
void FriendsLobbyManager::EndAttemptStatus(const std::string& text) {
    if (statusText && !attemptStatus_.empty() && statusText->text == attemptStatus_) statusText->text = text;
    attemptStatus_.clear();
}

// Creating and joining rooms.

void FriendsLobbyManager::OnCreateRoomClicked() { StartCoroutine(CreateRoom()); }

Task FriendsLobbyManager::CreateRoom() {
    ShowOverlay();
    SetAttemptStatus("Creating Room...");
    const std::string code = std::to_string(Random::Range(100000, 999999));
    co_await StartSession(code, true);
}

void FriendsLobbyManager::OnJoinRoomClicked() {
    selectionPanel->SetActive(false);
    inputPanel->SetActive(true);
    SetStatus("Enter Room ID");
    SetError("");
    if (hiddenMasterInput) {
        hiddenMasterInput->SetText("");
        hiddenMasterInput->ActivateInputField();
    } else {
        for (auto& box : codeInputs)
            if (box) box->SetText("");
    }
}

void FriendsLobbyManager::OnBackClicked() {
    inputPanel->SetActive(false);
    selectionPanel->SetActive(true);
}

// Reads the code from the hidden field when there is one, else joins the boxes in order. At least
// six characters are needed, the length CreateRoom produces: "12345" is refused here without
// starting a session.
void FriendsLobbyManager::OnSubmitCodeClicked() {
    std::string code;
    if (hiddenMasterInput) {
        code = hiddenMasterInput->text();
    } else {
        for (auto& box : codeInputs)
            if (box) code += box->text();
    }
    if (Characters(code).size() > 5) {
        StartCoroutine(SubmitCode(code));
    } else {
        SetError("Code incomplete!");
    }
}

// The code is taken by value because the coroutine suspends: a reference could dangle once the
// click handler has returned.
Task FriendsLobbyManager::SubmitCode(std::string code) {
    ShowOverlay();
    SetAttemptStatus("Joining Room " + code + "...");
    SetError("");
    co_await StartSession(code, false);
}

Task FriendsLobbyManager::StartSession(std::string code, bool allowCreate) {
    // A runner left from an earlier attempt goes first, so that at most one runner is held here.
    if (_localRunner) Destroy(_localRunner->gameObject());
    SessionRunner* runner = Instantiate<SessionRunner>(runnerTemplate);
    _localRunner = runner;
    if (!runner) {
        Log::Error("The runner template has no session runner");
        HideOverlay();
        co_return;
    }
    // Callbacks are registered before StartGame, because players can join while the start is still
    // being awaited, and OnPlayerJoined is what spawns the local lobby player.
    runner->AddCallbacks(this);
    // Rooms are unlisted: joinable by their code, never offered to random matchmaking.
    StartArgs args{code, 4, allowCreate, false};
    SessionOperation start = runner->StartGame(args);
    StartOutcome result = co_await start;

    HideOverlay();
    if (result.ok) {
        // The room shows its code; what the attempt said is done.
        EndAttemptStatus("");
        ShowLobbyPanel(code);
        _isLobbyHost = allowCreate;
        // The players who arrived while the start was completing found the room still hidden.
        UpdateLobbyUI();
        co_return;
    }
    // The error line is preferred for a wrong code. Without one the message goes to the status
    // label, where EndAttemptStatus leaves it alone because it differs from the attempt's text.
    if (statusText && result.reason == ShutdownReason::GameNotFound) {
        if (inputErrorText)
            SetError("Wrong Code! Room Not Found");
        else
            SetStatus(std::string("Failed: ") + session::ToString(result.reason));
    }
    // A failed join is back on the code entry, whose status it shows again.
    EndAttemptStatus(allowCreate ? "" : "Enter Room ID");
    // OnShutdown may already have cleared _localRunner during the failed start, hence the test.
    if (_localRunner) Destroy(_localRunner->gameObject());
}

void FriendsLobbyManager::ShowLobbyPanel(const std::string& code) {
    selectionPanel->SetActive(false);
    inputPanel->SetActive(false);
    lobbyPanel->SetActive(true);
    if (roomCodeDisplay) roomCodeDisplay->text = "Room ID: " + code;
}

// The room's players and their slots.

void FriendsLobbyManager::AddPlayer(LobbyPlayer* player) {
    if (std::find(_connectedPlayers.begin(), _connectedPlayers.end(), player) != _connectedPlayers.end()) return;
    _connectedPlayers.emplace_back(player);
    UpdateLobbyUI();
    if (_localRunner && _localRunner->IsMasterClient() && _connectedPlayers.size() == 2) player->SetPartnerState(true);
}

void FriendsLobbyManager::RemovePlayer(LobbyPlayer* player) {
    std::erase_if(_connectedPlayers, [player](const Ref<LobbyPlayer>& p) { return p.Get() == player; });
    UpdateLobbyUI();
}

LobbyPlayer* FriendsLobbyManager::LocalLobbyPlayer() const {
    for (const auto& p : _connectedPlayers)
        if (p && p->IsSpawned() && p->HasInputAuthority()) return p.Get();
    return nullptr;
}

// Safe to call at any time: it does nothing until there is a runner, a visible lobby panel and a
// spawned local player, because each slot is drawn from the local player's point of view. Slot
// order is the order of _connectedPlayers, and a slot whose player is absent or not yet spawned
// shows the waiting look.
void FriendsLobbyManager::UpdateLobbyUI() {
    if (!_localRunner || !lobbyPanel || !lobbyPanel->activeInHierarchy()) return;
    LobbyPlayer* localPlayer = LocalLobbyPlayer();
    if (!localPlayer) return;
    const bool teamsAreFormed = std::any_of(_connectedPlayers.begin(), _connectedPlayers.end(), [](const Ref<LobbyPlayer>& p) {
        return p && p->IsSpawned() && p->IsPartner.Get();
    });
    for (size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i]) continue;
        slots[i]->gameObject()->SetActive(true);
        LobbyPlayer* player = i < _connectedPlayers.size() ? _connectedPlayers[i].Get() : nullptr;
        if (player && player->IsSpawned())
            slots[i]->Setup(player, localPlayer, teamsAreFormed);
        else
            slots[i]->SetWaiting();
    }
    // Only the master sees the start button, and it can be pressed only with exactly four players
    // listed.
    if (startButton) {
        startButton->SetActive(localPlayer->IsMaster.Get());
        if (Button* button = startButton->GetComponent<Button>()) button->interactable = _connectedPlayers.size() == 4;
    }
}

// Old flags are cleared before the new one is set, so picking the current partner again still ends
// with the flag on. Null just clears. The calls are remote ones, carried out on each player's own
// peer, and the slots redraw when the changed values come back.
void FriendsLobbyManager::SetPartner(LobbyPlayer* targetPartner) {
    for (const auto& p : _connectedPlayers)
        if (p && p->IsSpawned() && p->IsPartner.Get()) p->SetPartnerState(false);
    if (targetPartner) targetPartner->SetPartnerState(true);
}

// Starting the match.

void FriendsLobbyManager::OnInitialStartClicked() {
    for (const auto& p : _connectedPlayers) {
        if (p && p->IsSpawned() && p->HasStateAuthority()) {
            p->ShowReadyPopup();
            return;
        }
    }
}

// Runs on every peer that receives the popup message, but only the master client gets the button
// that starts the match.
void FriendsLobbyManager::ShowPopupUI() {
    if (readyPopup) readyPopup->SetActive(true);
    if (_localRunner && popupStartButton) popupStartButton->SetActive(_localRunner->IsMasterClient());
}

void FriendsLobbyManager::OnFinalStartClicked() {
    if (!_localRunner || !_localRunner->IsMasterClient()) return;
    ShowOverlay();
    _localRunner->LoadScene(MATCH_SCENE);
}

// Leaving.

void FriendsLobbyManager::LoadMainMenu() {
    if (SceneLoader* loader = SceneLoader::Instance.Get())
        loader->LoadScene(SceneNames::MAIN_MENU);
    else
        SceneManager::LoadScene(SceneNames::MAIN_MENU);
}

// With a runner, the menu is loaded by OnShutdown after the session closes; without one no
// callback would come, so it is loaded directly.
void FriendsLobbyManager::OnExitToMenuClicked() {
    SetStatus("Exiting...");
    if (_localRunner)
        _localRunner->Shutdown(ShutdownReason::Ok);
    else
        LoadMainMenu();
}

// Session callbacks.

void FriendsLobbyManager::OnPlayerJoined(session::SessionClient&, PlayerRef player) {
    // Each peer spawns a lobby player only for itself. Reacting to other players' joins as well
    // would create duplicates.
    if (_localRunner && player == _localRunner->LocalPlayer()) _localRunner->Spawn(lobbyPlayerTemplate, player);
}

void FriendsLobbyManager::OnPlayerLeft(session::SessionClient&, PlayerRef) {
    // Being master without having created the room means the role passed to this peer when the
    // host left, so the room is closed. Once the match scene has begun loading, this rule no
    // longer applies.
    if (_localRunner && _localRunner->IsMasterClient() && !_isLobbyHost && !_isGameLoading) {
        Log::Info("Host left. Shutting down lobby.");
        _localRunner->Shutdown(ShutdownReason::Ok);
    }
}

void FriendsLobbyManager::OnShutdown(session::SessionClient&, ShutdownReason reason) {
    Log::Info(std::string("Shutdown Triggered: ") + session::ToString(reason));
    _connectedPlayers.clear();
    _localRunner = nullptr;
    _isLobbyHost = false;
    _isGameLoading = false;
    // A wrong code keeps the player in the scene to try again; every other reason, a normal exit
    // included, goes on to the main menu.
    if (reason == ShutdownReason::GameNotFound) {
        SetError("Wrong Code! Room Not Found");
        HideOverlay();
        return;
    }
    SetStatus("Connection Closed");
    LoadMainMenu();
}

void FriendsLobbyManager::OnSceneLoadStart(session::SessionClient&) {
    _isGameLoading = true;
    // The master already raised the overlay in OnFinalStartClicked, so only the other peers need
    // it here.
    if (_localRunner && !_localRunner->IsMasterClient()) ShowOverlay();
}

void FriendsLobbyManager::OnDisconnectedFromServer(session::SessionClient&, ShutdownReason reason) {
    Log::Warning(std::string("Disconnected from server: ") + session::ToString(reason));
}

void FriendsLobbyManager::OnConnectFailed(session::SessionClient&, ShutdownReason reason) {
    const std::string line = std::string("Connection Failed: ") + session::ToString(reason);
    Log::Error(line);
    SetStatus(line);
    if (_localRunner) _localRunner->Shutdown(ShutdownReason::Ok);
}

}  // namespace zuv
