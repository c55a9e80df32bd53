/*
 * Runs a local matchmaking show in which no opponent is actually looked up. Start fills the slots,
 * a tap on Find Players fixes the chosen provinces and starts the MatchmakingSequence coroutine,
 * and that coroutine ends by loading the table. The phase guards the buttons: a search starts only
 * from Choosing, and Leaving is final, so only one scene load is requested from here. Pictures,
 * names and provinces come from lists that may be empty, in which case the show goes on with
 * blanks.
 */
#include "Scripts/UI/MultiplayerLobbyController.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Input.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Core/Tween.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"
#include "Scripts/Core/AudioManager.h"
#include "Scripts/Core/PrefKeys.h"
#include "Scripts/Core/ProvinceLibrary.h"
#include "Scripts/Core/SceneLoader.h"
#include "Scripts/Core/ScoreManager.h"
#include "Scripts/UI/LobbySlot.h"
#include "Scripts/UI/PlayerLobbySlot.h"

namespace zuv {

namespace {

void PlaySelect() {
    if (AudioManager* audio = AudioManager::Instance.Get()) audio->PlaySelectSound();
}

/// Behind the loading overlay; at once when there is no loader.
void LoadThroughLoader(const std::string& scene) {
    if (SceneLoader* loader = SceneLoader::Instance.Get())
        loader->LoadScene(scene);
    else
        SceneManager::LoadScene(scene);
}

// Skips a missing button. The listener keeps a Ref to the controller and tests it on each click,
// so a click after the controller is gone does nothing.
template <class T>
void Bind(const Ref<Button>& button, T* self, void (T::*handler)()) {
    if (Button* b = button.Get())
        b->onClick.AddListener([target = Ref<T>(self), handler] {
            if (T* t = target.Get()) (t->*handler)();
        });
}

}  // namespace

void MultiplayerLobbyController::Start() {
    Bind(findPlayersBtn, this, &MultiplayerLobbyController::OnFindPlayersClicked);
    Bind(backBtn, this, &MultiplayerLobbyController::OnBackClicked);
    Bind(muteBtn, this, &MultiplayerLobbyController::OnMuteClicked);
    if (AudioManager::Instance && soundIcon) ShowSoundIcon();
    if (provinceDB) {
        // The option picked in a slot is later used as an index into allProvinces, so these names
        // must be in the same order as that list.
        const std::vector<std::string> names = provinceDB->GetProvinceNames();
        for (const Ref<LobbySlot>& slot : aiSlots)
            if (LobbySlot* s = slot.Get()) s->SetupForSelection(names);
    }
    SetupLocalPlayer();
}

void MultiplayerLobbyController::Update() {
    if (Input::GetKeyDown(KeyCode::Escape)) OnBackClicked();
}

void MultiplayerLobbyController::SetupLocalPlayer() {
    const std::string stored = PlayerPrefs::GetString(PrefKeys::USER_PROVINCE, "");
    if (!provinceDB) return;
    if (provinceDB->allProvinces.empty()) {
        Log::Warning("The province list is empty; the local slot keeps its look.");
        return;
    }
    const int found = provinceDB->FindProvinceIndex(stored);
    // A negative index means the stored province was not found; the first province is used then.
    // This is valid only because the empty list was turned away above.
    const ProvinceData& province = provinceDB->allProvinces[found >= 0 ? static_cast<size_t>(found) : 0];
    if (avatarLibrary.empty()) Log::Warning("The avatar library is empty; the slots show no picture.");
    if (PlayerLobbySlot* slot = localPlayerSlot.Get())
        slot->Setup(avatarLibrary.empty() ? nullptr : avatarLibrary.front(), "You", province.provinceBadge);
}

void MultiplayerLobbyController::OnFindPlayersClicked() {
    if (phase_ != Phase::Choosing) return;  // a tap during the shrink, or after leaving
    phase_ = Phase::Searching;
    PlaySelect();
    PlayerPrefs::SetInt(PrefKeys::CURRENT_WAGER, WAGER);
    PlayerPrefs::Save();
    if (Button* find = findPlayersBtn.Get()) DOScale(find->transform(), 0.0f, 0.3f).SetEase(Ease::InBack);
    if (Text* status = statusText.Get()) status->text = SEARCHING_STATUS;
    // This disables just the button. The back key calls OnBackClicked directly from Update, so it
    // can still cancel the search.
    if (Button* back = backBtn.Get()) back->interactable = false;
    // The targets are worked out now, so the choices are fixed at the moment of the tap. The
    // handle is kept for OnBackClicked to stop the show.
    search_ = StartCoroutine(MatchmakingSequence(BuildTargets()));
}

// Returns exactly one entry per slot, even for an empty slot reference or an empty province list,
// because MatchmakingSequence pairs targets with slots by position. With 9 provinces, index 2
// takes the third one, while -1 or 9 falls outside the list and gets a random one.
std::vector<ProvinceData> MultiplayerLobbyController::BuildTargets() const {
    std::vector<ProvinceData> targets;
    // Gives the reference below something to bind to when there is no library, so one emptiness
    // test covers both a missing and an empty list.
    const std::vector<ProvinceData> none;
    const std::vector<ProvinceData>& provinces = provinceDB ? provinceDB->allProvinces : none;
    if (provinces.empty()) Log::Warning("The province list is empty; the opponents show no badge.");
    for (const Ref<LobbySlot>& slot : aiSlots) {
        const int index = slot ? slot->GetSelectedIndex() : 0;
        if (provinces.empty())
            targets.emplace_back();
        else if (index >= 0 && static_cast<size_t>(index) < provinces.size())
            targets.push_back(provinces[static_cast<size_t>(index)]);
        else
            targets.push_back(provinces[static_cast<size_t>(Random::Range(0, static_cast<int>(provinces.size())))]);
    }
    return targets;
}

// Takes the targets by value because the coroutine outlives the call that started it; a reference
// to the caller's temporary would dangle after the first wait. The length grows with the slots:
// three of them take 1.5 + 3 × 0.8 + 1.0 = 4.9 s.
Task MultiplayerLobbyController::MatchmakingSequence(std::vector<ProvinceData> targets) {
    for (const Ref<LobbySlot>& slot : aiSlots)
        if (LobbySlot* s = slot.Get()) s->StartRolling(avatarLibrary);
    co_await WaitForSeconds(ROLL_SECONDS);
    for (size_t i = 0; i < aiSlots.size(); ++i) {
        const Sprite* badge = i < targets.size() ? targets[i].provinceBadge : nullptr;
        if (LobbySlot* s = aiSlots[i].Get()) s->StopRolling(GetRandomAvatar(), GetRandomName(), badge);
        // The sound and the wait sit outside the slot test, so an empty slot reference still takes
        // its beat.
        if (AudioManager* audio = AudioManager::Instance.Get()) audio->PlaySoundEffect("ui_lock");
        co_await WaitForSeconds(LOCK_SECONDS);
    }
    co_await WaitForSeconds(AFTER_LOCKS_SECONDS);
    // Set before the load, so a back press from here on cannot ask for a second scene.
    phase_ = Phase::Leaving;
    if (ScoreManager* tally = ScoreManager::Instance.Get()) tally->SetupGame(defaultTokens);
    LoadThroughLoader(gameSceneName);
}

void MultiplayerLobbyController::OnBackClicked() {
    if (phase_ == Phase::Leaving) return;
    // The sequence must be stopped first; left running, it would reach its end and load the game
    // scene as well.
    if (phase_ == Phase::Searching) StopCoroutine(search_);
    phase_ = Phase::Leaving;
    PlaySelect();
    LoadThroughLoader(backSceneName);
}

void MultiplayerLobbyController::OnMuteClicked() {
    AudioManager* audio = AudioManager::Instance.Get();
    if (!audio) return;
    audio->ToggleMute();
    // Redrawn after the toggle because the icon is chosen from the manager's current mute state.
    ShowSoundIcon();
}

void MultiplayerLobbyController::ShowSoundIcon() {
    AudioManager* audio = AudioManager::Instance.Get();
    Image* icon = soundIcon.Get();
    if (audio && icon) icon->sprite = audio->isMusicMuted ? soundOffSprite : soundOnSprite;
}

const Sprite* MultiplayerLobbyController::GetRandomAvatar() const {
    if (avatarLibrary.empty()) {
        Log::Warning("The avatar library is empty; the slot shows no picture.");
        return nullptr;
    }
    // The upper bound has to be exclusive for this index to stay in range. Picks are independent,
    // so two slots can show the same picture, and the local player's own first picture can come up
    // too.
    return avatarLibrary[static_cast<size_t>(Random::Range(0, static_cast<int>(avatarLibrary.size())))];
}

std::string MultiplayerLobbyController::GetRandomName() const {
    if (nameLibrary.empty()) {
        Log::Warning("The name library is empty; the slot shows no name.");
        return {};
    }
    // Drawn separately from the avatar, so a name is not tied to a picture and may repeat across
    // slots.
    return nameLibrary[static_cast<size_t>(Random::Range(0, static_cast<int>(nameLibrary.size())))];
}

}  // namespace zuv
