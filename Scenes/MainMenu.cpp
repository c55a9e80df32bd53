// The main menu scene "MainMenu": the player's bar with gems and points, the mode buttons, the
// panel buttons, and the panels they open (quick play, leaderboard, wallet, shop, settings),
// with the toast above them all.
#include "Engine/Core/Scene.h"
#include "Engine/Core/SceneBuild.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Scenes/Prefabs/LeaderboardPanel.h"
#include "Scenes/Prefabs/QuickPlayPanel.h"
#include "Scenes/Prefabs/Services.h"
#include "Scenes/Prefabs/SettingsPanel.h"
#include "Scenes/Prefabs/Shop.h"
#include "Scenes/Prefabs/TableWidgets.h"
#include "Scenes/Prefabs/ToastAndPopups.h"
#include "Scenes/Prefabs/Wallet.h"
#include "Scripts/Core/SceneNames.h"
#include "Scripts/UI/GemDisplay.h"
#include "Scripts/UI/MainMenuController.h"
#include "Scripts/UI/QuickPlayController.h"
#include "Scripts/UI/ScoreDisplayUI.h"

namespace zuv {

using namespace table;

namespace {

// Anchor at the middle of the top edge, so a negative y offset moves a part down from there.
constexpr Vec2 kTop{0.5f, 1};

/// The bar along the top: avatar and name on the left, gems and points on the right.
Text* BuildPlayerBar(GameObject* canvas) {
    GameObject* bar = Panel("PlayerBar", canvas, {kTop, {0, -120}, {1020, 190}}, "ui/panel_dark")->gameObject();
    Picture("Avatar", bar, {{0.5f, 0.5f}, {-420, 0}, {140, 140}}, Art("avatars/avatar_0"));
    Text* name = Label("Username", bar, {{0.5f, 0.5f}, {-120, 0}, {420, 120}}, "Player", 50, kCream, TextAnchor::MiddleLeft);

    Picture("GemIcon", bar, {{0.5f, 0.5f}, {200, 40}, {64, 64}}, Art("icons/icon_gem"));
    Text* gems = Label("Gems", bar, {{0.5f, 0.5f}, {340, 40}, {200, 70}}, "0", 44, kGold, TextAnchor::MiddleLeft);
    // The gem and points displays sit on their labels' own objects, so the menu controller gets no
    // reference to either; only the name label is returned for it to fill.
    gems->gameObject()->AddComponent<GemDisplay>();
    Picture("PointsIcon", bar, {{0.5f, 0.5f}, {200, -42}, {64, 64}}, Art("medals/medal_gold"));
    Text* points = Label("Points", bar, {{0.5f, 0.5f}, {340, -42}, {200, 70}}, "0", 44, kCream, TextAnchor::MiddleLeft);
    points->gameObject()->AddComponent<ScoreDisplayUI>();
    return name;
}

/// The game's name over a fan of four aces.
void BuildTitle(GameObject* canvas) {
    GameObject* title = Box("Title", canvas, {{0.5f, 0.5f}, {0, 520}, {1000, 420}});
    static constexpr const char* kAces[] = {"Clubs", "Diamonds", "Spades", "Hearts"};
    for (int i = 0; i < 4; ++i) {
        // Offsets are -180, -60, 60 and 180. The cards are 150 wide and stand 120 apart, so
        // neighbours overlap by about 30 before the tilt.
        auto* card = Picture(std::string("Card") + kAces[i], title, {{0.5f, 0.5f}, {(i - 1.5f) * 120, 60}, {150, 210}},
                             Art(std::string("default_card/") + kAces[i] + "_Ace"));
        // The tilt runs against the x offset: 13.5, 4.5, -4.5 and -13.5 degrees from left to
        // right, which spreads the hand evenly about its middle.
        card->transform().localEulerAngles = Vec3{0, 0, (1.5f - i) * 9};
        card->raycastTarget = false;
    }
    Label("Name", title, {{0.5f, 0.5f}, {0, -120}, {900, 240}}, "ZUV", 170, kGold);
}

// Every menu button is anchored to the canvas centre, so `pos` is an offset from there; `key`
// names the caption's text entry and is not the caption itself.
Button* MenuButton(const char* name, GameObject* canvas, Vec2 pos, Vec2 size, const char* sprite, const char* key,
                   int fontSize) {
    return TextButton(name, canvas, {{0.5f, 0.5f}, pos, size}, sprite, key, fontSize);
}

void BuildMainMenu() {
    BuildServices();
    // Lives until the function returns, so the whole canvas and the controller are built during
    // its lifetime, while the services above are made before it.
    SceneBuild build;

    GameObject* canvasObject = GameObject::Create("Canvas");
    RectTransform::Of(canvasObject);
    auto* canvas = canvasObject->AddComponent<Canvas>();
    canvasObject->AddComponent<CanvasScaler>();
    // Children of the canvas created later lie above earlier ones, so the cloth and the dimming
    // layer come first. Both cover the full canvas and are no raycast targets, which leaves
    // pointer hits to the widgets.
    auto* cloth = FullBox("Background", canvasObject)->AddComponent<Image>();
    cloth->sprite = Art("boards/board_default");
    cloth->raycastTarget = false;
    Dim(canvasObject, 0.25f)->raycastTarget = false;

    auto* menu = GameObject::Create("MainMenu")->AddComponent<MainMenuController>();
    menu->mainCanvas = canvas;
    menu->usernameText = BuildPlayerBar(canvasObject);
    BuildTitle(canvasObject);

    // The column leaves small gaps: Play spans y 60 to 240 and Quick Play -105 to 45, 15 units
    // apart. Changing a height means moving the buttons below it too.
    const Vec2 wide{780, 150};
    menu->playButton = MenuButton("PlayButton", canvasObject, {0, 150}, {780, 180}, "ui/button_primary", "menu_play", 64);
    menu->quickPlayButton = MenuButton("QuickPlayButton", canvasObject, {0, -30}, wide, "ui/button_secondary", "qp_title", 50);
    menu->multiplayerButton =
        MenuButton("MultiplayerButton", canvasObject, {0, -200}, wide, "ui/button_secondary", "menu_multiplayer", 50);
    menu->friendsButton = MenuButton("FriendsButton", canvasObject, {0, -370}, wide, "ui/button_secondary", "menu_friendsmp", 46);
    // Two halves of 380 centred at -200 and 200 leave a gap of 20 and together span 780, the width
    // of the buttons above.
    const Vec2 half{380, 130};
    menu->walletButton = MenuButton("WalletButton", canvasObject, {-200, -560}, half, "ui/button_secondary", "menu_wallet", 44);
    menu->shopButton = MenuButton("ShopButton", canvasObject, {200, -560}, half, "ui/button_secondary", "menu_shop", 44);
    menu->leaderboardButton = MenuButton("LeaderboardButton", canvasObject, {-200, -710}, half, "ui/button_secondary", "menu_lb", 44);
    menu->settingsButton = MenuButton("SettingsButton", canvasObject, {200, -710}, half, "ui/button_secondary", "menu_settings", 44);

    // The panels follow the buttons so that an open one covers them.
    menu->quickPlayPanel = BuildQuickPlayPanel(canvasObject);
    GameObject* leaderboard = BuildLeaderboardPanel(canvasObject);
    // Only the leaderboard gets its backdrop here, which is why its object is held in a local
    // first.
    AddPopupBackdrop(leaderboard);
    menu->leaderboardPanel = leaderboard;
    menu->walletPanel = BuildWalletPanel(canvasObject);
    menu->shopPanel = BuildShopPanel(canvasObject);
    // Built after the shop panel so that it lies over it; the controller keeps no reference to it.
    BuildShopConfirmationPopup(canvasObject);
    // The settings panel is handed over as a template, without the canvas as parent, unlike the
    // panels above.
    menu->settingsPanelTemplate = SettingsPanelTemplate();
    // Has to stay the last child added here, or a panel built after it would cover the messages.
    BuildToast(canvasObject);
}

}  // namespace

// Passes the builder itself, so registering the scene creates no objects.
void RegisterMainMenuScene() { SceneRegistry::Register(SceneNames::MAIN_MENU, BuildMainMenu); }

}  // namespace zuv
