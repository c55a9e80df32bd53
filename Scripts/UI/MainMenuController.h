#pragma once
// The main menu: the player's name, the buttons brought in one after another, each answering
// with the select sound and a punch before it acts (the bot table at ten tokens, quick play,
// online play through the province choice, the friends' room, and the settings, leaderboard,
// wallet and shop panels), the one-shot requests of other scenes to reopen the settings or
// open the shop, and the back key: it closes the open panel, else two presses within 2 s quit.
#include <limits>
#include <string>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Scripts/Core/SceneNames.h"

namespace zuv {

class Button;
class Canvas;
class QuickPlayController;
class Text;

class MainMenuController : public Behaviour {
public:
    std::string singlePlayerScene = SceneNames::GAME_SCENE;
    std::string provinceSelectSceneName = SceneNames::PROVINCE_SELECT;
    std::string matchmakingSceneName = SceneNames::MATCHMAKING;
    Template settingsPanelTemplate;
    /// The copy of the settings panel, made on its first opening.
    Ref<GameObject> settingsInstance;
    Ref<GameObject> leaderboardPanel;
    Ref<GameObject> walletPanel;
    Ref<GameObject> shopPanel;
    Ref<QuickPlayController> quickPlayPanel;
    Ref<Canvas> mainCanvas;
    Ref<Button> playButton;
    Ref<Button> quickPlayButton;
    Ref<Button> multiplayerButton;
    Ref<Button> friendsButton;
    Ref<Button> settingsButton;
    Ref<Button> leaderboardButton;
    Ref<Button> walletButton;
    Ref<Button> shopButton;
    Ref<Text> usernameText;
    /// Game-clock time of the last back press that showed the exit hint; none yet at first, so
    /// the first press only warns even when the game clock is below the window.
    double lastBackPressTime = -std::numeric_limits<double>::infinity();

    static constexpr float BACK_PRESS_THRESHOLD = 2.0f;
    static constexpr int PLAY_TOKENS = 10;
    static constexpr const char* FRIENDS_SCENE = SceneNames::LOBBY_SCENE;
    static constexpr const char* EXIT_HINT = "Press Back again to exit";

    void Start() override;
    /// The back key, on the frame it goes down.
    void Update() override;

    // Button handlers: feedback first, the action when the punch completes.
    void OnPlayClicked();
    void OnQuickPlayClicked();
    void OnMultiplayerClicked();
    void OnFriendsClicked();
    void OnSettingsClicked();
    void OnLeaderboardClicked();
    void OnWalletClicked();
    /// The select sound, then the shop panel (after the shop button's punch when there is one).
    void OpenShop();

    void RefreshUI();
    /// Grows the button from nothing after `delay` seconds of game time.
    void AnimateButtonIn(Button* button, float delay);
    /// Hides the first open panel; whether there was one.
    bool CloseOpenPanels();

private:
    /// The feedback on `button`, then `action` on this controller while it lives.
    void PunchAndRun(const Ref<Button>& button, void (MainMenuController::*action)());
    void StartSinglePlayer();
    void OpenQuickPlay();
    void GoOnline();
    void GoToFriends();
    void ShowSettings();
    void ShowLeaderboard();
    void ShowWallet();
    void ShowShop();
};

}  // namespace zuv
