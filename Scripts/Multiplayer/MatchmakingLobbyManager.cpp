/*
 * Runs the search for opponents from the button press to the load of the match. The press starts a
 * coroutine that joins the session lobby; the first session list then decides which session to
 * join, and later lists can move a waiting peer to an older one. Lobby players enter and leave
 * through AddPlayer and RemovePlayer, which redraw the slots, and the fourth arrival starts the
 * master client's countdown. Callbacks and coroutines interleave, so four flags (searching, join
 * attempted, starting, loading) decide what each step may still do.
 */
#include "Scripts/Multiplayer/MatchmakingLobbyManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Text.h"
#include "Scripts/Core/PrefKeys.h"
#include "Scripts/Core/ProvinceLibrary.h"
#include "Scripts/Core/SceneLoader.h"
#include "Scripts/Core/SceneNames.h"
#include "Scripts/Multiplayer/LobbyPlayer.h"
#include "Scripts/UI/LobbySlot.h"
#include "Scripts/UI/PlayerLobbySlot.h"

namespace zuv {

void MatchmakingLobbyManager::Awake() { Instance = this; }

void MatchmakingLobbyManager::Start() {
    SetStatus("Select Opponent Provinces");
    SetupLocalSlotVisuals();
    if (provinceDB) {
        for (auto& slot : remoteSlots)
            if (slot) slot->SetupForSelection(provinceDB->GetProvinceNames());
    }
}

// The listener holds a Ref and tests it on each call instead of using a bare this pointer. The
// returned id is kept because OnDisable needs it to remove exactly this listener.
void MatchmakingLobbyManager::OnEnable() {
    Ref<MatchmakingLobbyManager> self(this);
    listSubscription_ = LobbyPlayer::OnPlayerListUpdated.AddListener([self] {
        if (self) self->UpdateSlotUI();
    });
}

void MatchmakingLobbyManager::OnDisable() { LobbyPlayer::OnPlayerListUpdated.RemoveListener(listSubscription_); }

// StartConnectionSequence gave the runner a pointer to this object, so it is taken back before the
// object goes; otherwise a later session event would call into a destroyed manager.
void MatchmakingLobbyManager::OnDestroy() {
    if (_localRunner) _localRunner->RemoveCallbacks(this);
}

void MatchmakingLobbyManager::SetStatus(const std::string& text) {
    if (statusText) statusText->text = text;
}

int MatchmakingLobbyManager::ProvinceIndexOf(const std::string& name) const {
    if (!provinceDB || name.empty()) return -1;
    return provinceDB->FindProvinceIndex(name);
}

void MatchmakingLobbyManager::SetupLocalSlotVisuals() {
    if (!localPlayerSlot || !provinceDB || provinceDB->allProvinces.empty()) return;
    // A saved province that is not in the list gives -1, which max turns into 0, so the first
    // province's badge shows. The empty-list check above keeps that index valid.
    const int index = std::max(0, provinceDB->FindProvinceIndex(PlayerPrefs::GetString(PrefKeys::USER_PROVINCE)));
    if (avatarLibrary.empty()) Log::Warning("The avatar library is empty; the slots show no picture.");
    const Sprite* avatar = avatarLibrary.empty() ? nullptr : avatarLibrary[0];
    localPlayerSlot->Setup(avatar, "You", provinceDB->allProvinces[static_cast<size_t>(index)].provinceBadge);
}

// The search: the session lobby, the first list, the join.

void MatchmakingLobbyManager::OnFindPlayersClicked() {
    _isSearching = true;
    findPlayersBtn->SetActive(false);
    if (backBtn) backBtn->SetActive(true);
    SetStatus("Connecting...");
    for (auto& slot : remoteSlots)
        if (slot) slot->StartRolling(avatarLibrary);
    StartCoroutine(StartConnectionSequence());
}

// Each run uses a fresh runner: one left from an earlier attempt is destroyed first, so two
// runners never report to this manager through _localRunner.
Task MatchmakingLobbyManager::StartConnectionSequence() {
    if (_localRunner) Destroy(_localRunner->gameObject());
    SessionRunner* runner = Instantiate<SessionRunner>(runnerTemplate);
    _localRunner = runner;
    if (!runner) {
        Log::Error("The runner template has no session runner");
        co_return;
    }
    // Registered before the lobby is joined, because the session list that drives the next step
    // arrives through these callbacks.
    runner->AddCallbacks(this);
    SessionOperation join = runner->JoinSessionLobby();
    StartOutcome result = co_await join;
    if (result.ok) {
        SetStatus("Scanning for rooms...");
    } else {
        SetStatus("Connection Failed.");
        // A failed connection brings the button back, so the player can start the whole sequence
        // again.
        findPlayersBtn->SetActive(true);
        _isSearching = false;
    }
}

void MatchmakingLobbyManager::OnSessionListUpdated(session::SessionClient&, const std::vector<SessionInfo>& sessions) {
    if (_hasAttemptedJoin) {
        // Only a peer that sits in a running session with fewer than four players may move. Once
        // the countdown or the load has begun, or the table is full, later lists change nothing.
        const bool waiting = _isSearching && !_isGameStarting && !_isGameLoading && _localRunner &&
                             _localRunner->IsRunning() && _connectedPlayers.size() < 4;
        if (waiting && HasOlderSessionWithRoom(sessions, _localRunner->SessionName())) MoveToOlderSession();
        return;
    }
    SetStatus("Matching...");
    // Set before the coroutine starts, so another list that arrives while the join is under way
    // does not start a second join.
    _hasAttemptedJoin = true;
    const SessionInfo* open = FirstOpenWithRoom(sessions);
    // JoinGame takes the name by value, so its coroutine keeps its own copy after this callback's
    // list is gone.
    StartCoroutine(JoinGame(open ? open->name : NewSessionName()));
}

// The result points into the caller's vector and is valid only as long as that vector is
// unchanged.
const SessionInfo* MatchmakingLobbyManager::FirstOpenWithRoom(const std::vector<SessionInfo>& sessions) {
    auto open = std::find_if(sessions.begin(), sessions.end(),
                             [](const SessionInfo& s) { return s.isOpen && s.playerCount < 4; });
    return open != sessions.end() ? &*open : nullptr;
}

// With the list A 4/4, B 2/4, C 1/4, a peer in C gets B as the first open session, and B stands
// before C, so it should leave. A peer in B finds its own session first and stays.
bool MatchmakingLobbyManager::HasOlderSessionWithRoom(const std::vector<SessionInfo>& sessions,
                                                      const std::string& own) {
    const auto mine =
        std::find_if(sessions.begin(), sessions.end(), [&](const SessionInfo& s) { return s.name == own; });
    if (mine != sessions.end() && mine->playerCount >= 4) return false;
    // Not listed (only when the list was cut short): every listed session is older.
    const SessionInfo* open = FirstOpenWithRoom(sessions);
    // Comparing addresses gives the list order because both pointers lead into the same vector.
    // The end test comes first, so mine is not dereferenced when the own session is not listed.
    return open && open->name != own && (mine == sessions.end() || open < &*mine);
}

void MatchmakingLobbyManager::MoveToOlderSession() {
    SessionRunner* old = _localRunner.Get();
    Log::Info("An older session has room; leaving " + old->SessionName() + " to join it.");
    // This peer's leaving is not the end of its search: the old runner's reports no longer reach here.
    old->RemoveCallbacks(this);
    old->Shutdown(ShutdownReason::Ok);
    // With the reference empty, StartConnectionSequence skips its Destroy of the previous runner.
    _localRunner.Reset();
    _connectedPlayers.clear();
    // Lets the first list from the new runner choose a session again; left true, that list would
    // be treated as one seen while waiting.
    _hasAttemptedJoin = false;
    SetStatus("Connecting...");
    StartCoroutine(StartConnectionSequence());
    // UpdateSlotUI returns at once without a runner, so it comes after the start of the sequence
    // that assigns the new one.
    UpdateSlotUI();
}

std::string MatchmakingLobbyManager::NewSessionName() {
    // A version-4 identifier in its text form begins with eight random hexadecimal digits.
    std::mt19937& gen = Random::Engine();
    // Eight digits and the terminating zero. The padding keeps leading zeros: 0x00ab12cd prints as
    // 00ab12cd, is cut to 00ab12 and becomes 00AB12.
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(gen()));
    std::string name(text, 6);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

Task MatchmakingLobbyManager::JoinGame(std::string sessionName) {
    if (!_localRunner) co_return;
    StartArgs args{sessionName, 4, true, true};
    SessionOperation start = _localRunner->StartGame(args);
    StartOutcome result = co_await start;
    if (result.ok) {
        // The local player's arrival may already have been counted while the start completed.
        if (_connectedPlayers.empty()) SetStatus("Waiting for players...");
    } else {
        SetStatus("Retry Join...");
        // Clearing the flag lets the next session list start another attempt.
        _hasAttemptedJoin = false;
    }
}

// The session's players and the opponent slots.

void MatchmakingLobbyManager::OnPlayerJoined(session::SessionClient&, PlayerRef player) {
    if (_localRunner && player == _localRunner->LocalPlayer()) _localRunner->Spawn(lobbyPlayerTemplate, player);
}

void MatchmakingLobbyManager::AddPlayer(LobbyPlayer* player) {
    // A player added twice would count twice toward the four that start the match.
    if (std::find(_connectedPlayers.begin(), _connectedPlayers.end(), player) != _connectedPlayers.end()) return;
    _connectedPlayers.emplace_back(player);
    UpdateSlotUI();
    CheckAutoStart();
}

void MatchmakingLobbyManager::RemovePlayer(LobbyPlayer* player) {
    std::erase_if(_connectedPlayers, [player](const Ref<LobbyPlayer>& p) { return p.Get() == player; });
    UpdateSlotUI();
}

// The values in seats are positions in present, and placed is indexed the same way. SLOT_PLACES is
// searched in reverse, from visual position to slot: position 2, the partner, is its entry 0 and
// so shows in the first slot, position 1 in the second and position 3 in the third.
std::vector<LobbyPlayer*> MatchmakingLobbyManager::PlayersBySlot() const {
    std::vector<LobbyPlayer*> present;
    for (const auto& p : _connectedPlayers)
        if (p && p->IsSpawned()) present.push_back(p.Get());
    const auto seats = LobbyPlayer::AssignSeats(present);
    int mine = -1;
    for (int seat = 0; seat < match::SEATS; ++seat)
        if (const int who = seats[static_cast<size_t>(seat)];
            who >= 0 && present[static_cast<size_t>(who)]->HasInputAuthority())
            mine = seat;
    // Sized like remoteSlots, so UpdateSlotUI can index both with the same i. Players beyond the
    // last free slot are left out.
    std::vector<LobbyPlayer*> bySlot(remoteSlots.size(), nullptr);
    std::vector<bool> placed(present.size(), false);
    // Without a seat for this peer, mine stays -1 and the loop does not run, because visual
    // positions are relative to the own seat.
    for (int seat = 0; seat < match::SEATS && mine >= 0; ++seat) {
        const int who = seats[static_cast<size_t>(seat)];
        if (who < 0 || seat == mine) continue;
        const auto slot = std::find(SLOT_PLACES.begin(), SLOT_PLACES.end(), match::VisualIndex(seat, mine));
        const size_t i = static_cast<size_t>(slot - SLOT_PLACES.begin());
        if (slot == SLOT_PLACES.end() || i >= bySlot.size()) continue;
        bySlot[i] = present[static_cast<size_t>(who)];
        placed[static_cast<size_t>(who)] = true;
    }
    // Without a seat for this peer or for some player (no master flag seen yet), the rest fill in.
    for (size_t k = 0; k < present.size(); ++k) {
        if (placed[k] || present[k]->HasInputAuthority()) continue;
        const auto free = std::find(bySlot.begin(), bySlot.end(), nullptr);
        if (free != bySlot.end()) *free = present[k];
    }
    return bySlot;
}

void MatchmakingLobbyManager::UpdateSlotUI() {
    if (_isGameLoading || !_isSearching || !_localRunner) return;
    const std::vector<LobbyPlayer*> bySlot = PlayersBySlot();
    const int provinces = provinceDB ? static_cast<int>(provinceDB->allProvinces.size()) : 0;
    for (size_t i = 0; i < remoteSlots.size(); ++i) {
        LobbySlot* slot = remoteSlots[i].Get();
        if (!slot) continue;
        LobbyPlayer* other = bySlot[i];
        if (!other) {
            slot->StartRolling(avatarLibrary);
            continue;
        }
        const Sprite* avatar = avatarLibrary.empty()
                                   ? nullptr
                                   : avatarLibrary[static_cast<size_t>(other->SafeAvatarIndex(static_cast<int>(avatarLibrary.size())))];
        // The badge is the province this peer picked for the slot, not one taken from the other
        // player. An index outside the list shows no badge.
        const int picked = slot->GetSelectedIndex();
        const Sprite* badge = picked >= 0 && picked < provinces ? provinceDB->allProvinces[static_cast<size_t>(picked)].provinceBadge : nullptr;
        slot->StopRolling(avatar, other->DisplayName(), badge);
    }
}

// Four players: the master client's countdown and the load for every peer.

void MatchmakingLobbyManager::CheckAutoStart() {
    // During the countdown further arrivals neither change its text nor start a second one. The
    // flag is set in AutoStartRoutine, so it guards only the peer that counts down.
    if (_isGameStarting) return;
    if (_connectedPlayers.size() != 4) {
        SetStatus("Searching (" + std::to_string(_connectedPlayers.size()) + "/4)...");
        return;
    }
    if (_localRunner && _localRunner->IsMasterClient())
        StartCoroutine(AutoStartRoutine());
    else
        SetStatus("Starting soon...");
}

Task MatchmakingLobbyManager::AutoStartRoutine() {
    _isGameStarting = true;
    for (int n = 3; n >= 1; --n) {
        SetStatus("Starting in " + std::to_string(n) + "...");
        co_await WaitForSeconds(1.0);
    }
    // Set before the load begins, so that players leaving from here on no longer reset the search
    // or redraw the slots.
    _isGameLoading = true;
    if (_localRunner) _localRunner->LoadScene(gameSceneName);
}

void MatchmakingLobbyManager::OnPlayerLeft(session::SessionClient&, PlayerRef) {
    if (_isGameLoading || _connectedPlayers.size() >= 4) return;
    // The flag and the countdown are cleared together. With the flag left set, CheckAutoStart
    // would return at once and a refilled table would not start; the next countdown begins again
    // at 3.
    _isGameStarting = false;
    StopAllCoroutines();
    SetStatus("Player left. Searching...");
    _isSearching = true;
    UpdateSlotUI();
}

void MatchmakingLobbyManager::OnSceneLoadStart(session::SessionClient&) {
    // On the master client the countdown has already set this; the other peers learn of the load
    // here.
    _isGameLoading = true;
    if (_localRunner && !_localRunner->IsMasterClient())
        if (SceneLoader* loader = SceneLoader::Instance.Get()) loader->ShowLoadingScreen();
}

void MatchmakingLobbyManager::OnShutdown(session::SessionClient&, ShutdownReason) {
    SetStatus("Disconnected.");
    _isSearching = false;
}

void MatchmakingLobbyManager::OnBackClicked() {
    SetStatus("Disconnecting...");
    // Cleared before the shutdown, so callbacks raised by it find no search in progress and leave
    // the slots alone.
    _isSearching = false;
    if (_localRunner) _localRunner->Shutdown(ShutdownReason::Ok);
    SceneManager::LoadScene(SceneNames::MAIN_MENU);
}

}  // namespace zuv
