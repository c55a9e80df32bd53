/*
 * Turns menu taps into scene loads or panels. Most handlers pass through PunchAndRun, which delays
 * the private action until the button's punch ends; OpenShop runs its own variant. Start wires the
 * buttons and hides the panels before it answers requests left in the preferences by other scenes,
 * and Update handles the back key. Callbacks that run later hold a Ref to the menu, so they do
 * nothing once it is gone.
 */
#include "Scripts/UI/MainMenuController.h"

#include "Engine/Core/Input.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Tween.h"
#include "Engine/Platform/Analytics.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Text.h"
#include "Scripts/Core/AudioManager.h"
#include "Scripts/Core/PrefKeys.h"
#include "Scripts/Core/ScoreManager.h"
#include "Scripts/UI/ButtonBinding.h"
#include "Scripts/UI/ButtonFeedback.h"
#include "Scripts/UI/QuickPlayController.h"
#include "Scripts/UI/TableSceneLoad.h"
#include "Scripts/UI/ToastManager.h"

namespace zuv {
namespace {

constexpr const char* kHomeShown = "home_screen_shown";

/// Activates a panel and brings it to the front.
void Show(GameObject* panel) {
    if (!panel) return;
    panel->SetActive(true);
    Canvas::BringToFront(panel);
}

void Hide(GameObject* panel) {
    if (panel) panel->SetActive(false);
}

/// Loads through the scene loader; a scene that this build does not carry is logged and the menu stays.
void LoadMenuScene(const std::string& name) {
    if (!SceneRegistry::Has(name)) {
        Log::Warning("[MainMenu] The scene '" + name + "' is not part of this build; staying on the main menu.");
        return;
    }
    LoadTableExit(name);
}

/// Takes a one-shot flag: true when it was 1, and then it is stored as 0.
bool TakeFlag(const char* key) {
    // Any stored value other than 1 counts as no request and is left as it is.
    if (PlayerPrefs::GetInt(key, 0) != 1) return false;
    PlayerPrefs::SetInt(key, 0);
    PlayerPrefs::Save();
    return true;
}

}  // namespace

// The punch outlasts this call, so the callback captures a Ref and tests it instead of using a raw
// `this`. With no button there is nothing to animate and the action runs at once, which lets a
// stored request open the settings even on a menu without that button.
void MainMenuController::PunchAndRun(const Ref<Button>& button, void (MainMenuController::*action)()) {
    Ref<MainMenuController> self(this);
    auto run = [self, action] {
        if (MainMenuController* menu = self.Get()) (menu->*action)();
    };
    if (Button* b = button.Get())
        PunchThen(*b->gameObject(), run);
    else
        run();
}

void MainMenuController::Start() {
    RefreshUI();
    Analytics::LogEvent(kHomeShown);
    AppEvents::LogAppEvent(kHomeShown);

    BindClick(playButton, this, &MainMenuController::OnPlayClicked);
    BindClick(quickPlayButton, this, &MainMenuController::OnQuickPlayClicked);
    BindClick(multiplayerButton, this, &MainMenuController::OnMultiplayerClicked);
    BindClick(friendsButton, this, &MainMenuController::OnFriendsClicked);
    BindClick(settingsButton, this, &MainMenuController::OnSettingsClicked);
    BindClick(leaderboardButton, this, &MainMenuController::OnLeaderboardClicked);
    BindClick(walletButton, this, &MainMenuController::OnWalletClicked);
    BindClick(shopButton, this, &MainMenuController::OpenShop);

    // The settings panel needs no hiding here, since its copy is made only when ShowSettings first
    // runs.
    Hide(leaderboardPanel.Get());
    Hide(walletPanel.Get());
    Hide(shopPanel.Get());

    AnimateButtonIn(playButton.Get(), 0.15f);
    AnimateButtonIn(quickPlayButton.Get(), 0.2f);
    AnimateButtonIn(multiplayerButton.Get(), 0.25f);
    AnimateButtonIn(friendsButton.Get(), 0.3f);
    // Optional buttons take a place in the sequence only when they exist, so no gap is left for a
    // missing one. With wallet, shop and leaderboard the delays are 0.35, 0.4 and 0.45 s and
    // settings follows at 0.5 s; with none of them settings starts at 0.35 s.
    float delay = 0.3f;
    if (Button* wallet = walletButton.Get()) {
        delay = 0.35f;
        AnimateButtonIn(wallet, delay);
    }
    for (const Ref<Button>* optional : {&shopButton, &leaderboardButton})
        if (Button* b = optional->Get()) {
            delay += 0.05f;
            AnimateButtonIn(b, delay);
        }
    AnimateButtonIn(settingsButton.Get(), delay + 0.05f);

    // Each flag is cleared as it is read, so a request is answered on one visit only. The two are
    // independent, and both can be taken in the same Start.
    if (TakeFlag(PrefKeys::REOPEN_SETTINGS)) OnSettingsClicked();
    if (TakeFlag(PrefKeys::OPEN_SHOP_ON_LOAD)) {
        Ref<MainMenuController> self(this);
        DOVirtual::DelayedCall(0.1f, [self] {
            if (MainMenuController* menu = self.Get()) menu->OpenShop();
        }).SetTarget(gameObject());
    }
}

void MainMenuController::Update() {
    if (!Input::GetKeyDown(KeyCode::Escape)) return;
    // An open panel uses up the press. The exit timer is neither started nor reset by it.
    if (CloseOpenPanels()) return;
    // The comparison is strict: after a hint at 10.0 s, a press at 11.5 s quits, while one at 12.0
    // s shows the hint again and starts a new window from there.
    if (Time::time() - lastBackPressTime < BACK_PRESS_THRESHOLD) {
        Application::Quit();
        return;
    }
    lastBackPressTime = Time::time();
    if (ToastManager* toast = ToastManager::Instance.Get())
        toast->ShowToast(EXIT_HINT);
    else
        Log::Info(EXIT_HINT);
}

void MainMenuController::RefreshUI() {
    if (Text* label = usernameText.Get()) label->text = PlayerPrefs::GetString(PrefKeys::USERNAME, "Player");
}

void MainMenuController::AnimateButtonIn(Button* button, float delay) {
    if (!button) return;
    Transform& t = button->transform();
    // Set to zero right away, not when the tween starts, so the button stays invisible during its
    // delay. OutBack then carries it slightly past full size before it settles.
    t.localScale = Vec3{0, 0, 0};
    DOScale(t, 1.0f, 0.5f).SetEase(Ease::OutBack).SetDelay(delay);
}

// The search follows the fixed order of the list, not the order in which panels were opened or
// drawn. It stops at the first active one, so two open panels take two back presses.
bool MainMenuController::CloseOpenPanels() {
    GameObject* quickPlay = quickPlayPanel ? quickPlayPanel->gameObject() : nullptr;
    for (GameObject* panel : {settingsInstance.Get(), leaderboardPanel.Get(), walletPanel.Get(), shopPanel.Get(), quickPlay})
        if (panel && panel->activeSelf()) {
            panel->SetActive(false);
            return true;
        }
    return false;
}

void MainMenuController::OnPlayClicked() { PunchAndRun(playButton, &MainMenuController::StartSinglePlayer); }
void MainMenuController::OnQuickPlayClicked() { PunchAndRun(quickPlayButton, &MainMenuController::OpenQuickPlay); }
void MainMenuController::OnMultiplayerClicked() { PunchAndRun(multiplayerButton, &MainMenuController::GoOnline); }
void MainMenuController::OnFriendsClicked() { PunchAndRun(friendsButton, &MainMenuController::GoToFriends); }
void MainMenuController::OnSettingsClicked() { PunchAndRun(settingsButton, &MainMenuController::ShowSettings); }
void MainMenuController::OnLeaderboardClicked() { PunchAndRun(leaderboardButton, &MainMenuController::ShowLeaderboard); }
void MainMenuController::OnWalletClicked() { PunchAndRun(walletButton, &MainMenuController::ShowWallet); }

// Serves both the shop button and the delayed request from Start. The sound is played before the
// button is looked up, so it is heard even when no shop button exists and the panel opens
// directly.
void MainMenuController::OpenShop() {
    if (AudioManager* audio = AudioManager::Instance.Get()) audio->PlaySelectSound();
    Button* button = shopButton.Get();
    if (!button) {
        ShowShop();
        return;
    }
    Ref<MainMenuController> self(this);
    Punch(*button->gameObject(), [self] {
        if (MainMenuController* menu = self.Get()) menu->ShowShop();
    });
}

void MainMenuController::StartSinglePlayer() {
    // The stored wager and the tally are both given PLAY_TOKENS, and both are set before the load
    // begins. Keep them on the same constant so that they agree on the size of the match.
    PlayerPrefs::SetInt(PrefKeys::CURRENT_WAGER, PLAY_TOKENS);
    PlayerPrefs::Save();
    if (ScoreManager* tally = ScoreManager::Instance.Get())
        tally->SetupGame(PLAY_TOKENS);
    else
        Log::Warning("[MainMenu] No token tally; the table opens with its own counts.");
    LoadMenuScene(singlePlayerScene);
}

void MainMenuController::OpenQuickPlay() {
    if (QuickPlayController* panel = quickPlayPanel.Get()) panel->OpenPanel();
}

void MainMenuController::GoOnline() {
    // An empty stored province means none has been chosen yet, so the player is sent to the
    // province scene instead of matchmaking.
    const bool noProvince = PlayerPrefs::GetString(PrefKeys::USER_PROVINCE, "").empty();
    LoadMenuScene(noProvince ? provinceSelectSceneName : matchmakingSceneName);
}

void MainMenuController::GoToFriends() { LoadMenuScene(FRIENDS_SCENE); }

void MainMenuController::ShowSettings() {
    Canvas* canvas = mainCanvas.Get();
    // Later openings reuse the copy, and a new one is made only if the reference is empty. Without
    // a canvas or a template nothing is created, and Show ignores the null.
    if (!settingsInstance && canvas && settingsPanelTemplate)
        settingsInstance = Instantiate(settingsPanelTemplate, canvas->gameObject());
    Show(settingsInstance.Get());
}

void MainMenuController::ShowLeaderboard() { Show(leaderboardPanel.Get()); }
void MainMenuController::ShowWallet() { Show(walletPanel.Get()); }
void MainMenuController::ShowShop() { Show(shopPanel.Get()); }

}  // namespace zuv
