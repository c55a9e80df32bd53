/*
 * Assembles the bot table: first the world, then the canvas with its panels, then the managers
 * that use them. The builders create widgets and write them into the fields of `UIManager`,
 * `TokenDisplayUI`, `GameMenuController` and the popups' own controllers. The order matters: the
 * deck needs the trump panel and the reveal, and the skin loader looks for the deck and the board
 * by name. A practice table has a null menu, and that one pointer decides whether the menu and
 * result parts are built.
 */
#include "Scenes/Prefabs/Table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "Engine/Core/Physics2D.h"
#include "Engine/Gfx/LottiePlayer.h"
#include "Engine/Gfx/Resources.h"
#include "Engine/Gfx/Sprite.h"
#include "Engine/Gfx/SpriteRenderer.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RawImage.h"
#include "Scenes/Prefabs/SettingsPanel.h"
#include "Scenes/Prefabs/Skins.h"
#include "Scenes/Prefabs/TableParts.h"
#include "Scenes/Prefabs/TableWidgets.h"
#include "Scripts/Core/CardObject.h"
#include "Scripts/Core/DeckManager.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/UI/GameMenuController.h"
#include "Scripts/UI/GameResultPanel.h"
#include "Scripts/UI/LastRoundPopup.h"
#include "Scripts/UI/LocalizedText.h"
#include "Scripts/UI/TokenDisplayUI.h"
#include "Scripts/UI/TrumpAnimationController.h"
#include "Scripts/UI/TrumpSelectionUI.h"
#include "Scripts/UI/UIManager.h"

namespace zuv {

using namespace table;

namespace {

constexpr const char* kCardSkin = "default_card";
constexpr const char* kCardBack = "card_back_default";
constexpr Vec2 kCentre{0.5f, 0.5f};

// Both arguments must already be built, since the deck stores them as they are. The anchors are
// children of a root that is not moved, so the `TableLayout` numbers serve directly as world
// positions.
DeckManager* BuildDeck(GameObject* trumpPanel, TrumpAnimationController* reveal) {
    GameObject* root = GameObject::Create("DeckManager");
    auto* deck = root->AddComponent<DeckManager>();
    deck->cardTemplate = TableCardTemplate();
    auto anchor = [root](const std::string& name, Vec3 at) {
        GameObject* g = GameObject::Create(name, root);
        g->transform().localPosition = at;
        return g;
    };
    deck->deckSpawnPoint = anchor("SpawnPoint", TableLayout::SPAWN);
    // Seats run bottom, left, top, right. Names, anchors and slots share this index, so a change
    // of order in one must be made in all.
    for (int seat = 0; seat < 4; ++seat) {
        deck->seatPositions[seat] = anchor("Seat" + std::to_string(seat), TableLayout::SEATS[seat]);
        deck->playSlots[seat] = anchor("Slot" + std::to_string(seat), TableLayout::SLOTS[seat]);
    }
    // The default look; the skin loader is what dresses the table with the equipped skin.
    deck->allCardSprites = Resources::Get().GetSprites(kCardSkin);
    deck->cardBackSprite = Art(kCardBack);
    deck->playedCardSize = TableLayout::PLAYED_CARD_SIZE;
    deck->trumpSelectionPanel = trumpPanel;
    deck->trumpRevealAnimation = reveal;
    return deck;
}

// `menu` may be null, for the practice table. Row 0 belongs to team 1 and row 1 to team 2, and the
// token counts start at "0".
void BuildBars(GameObject* canvas, UIManager* ui, TokenDisplayUI* tokens, GameMenuController* menu) {
    const auto rows = BuildTopBar(canvas, ui, menu, "0");
    AttachTokenRows(tokens, rows);
    tokens->team1CountText = rows[0].count;
    tokens->team2CountText = rows[1].count;
    GameObject* bottom = BuildBottomBar(canvas, ui);
    KeyLabel("TrumpLabel", bottom, {kCentre, {-290, 0}, {200, 60}}, "game_trump", 36, kGold, TextAnchor::MiddleLeft);
    // The icons stay hidden until the trump is known.
    ui->topTrumpIcon->SetEnabled(false);
    ui->bottomTrumpIcon->SetEnabled(false);
}

GameObject* BuildTrumpPanel(GameObject* canvas) {
    GameObject* panel = FullBox("TrumpPanel", canvas);
    auto* ui = panel->AddComponent<TrumpSelectionUI>();
    // The shared board calls back twice: once with the board, to add this table's info line, and
    // then with an index and a button for the suits, which are stored at that same index.
    GameObject* board = BuildTrumpChoiceBoard(
        panel, ui, [](GameObject* b) { KeyLabel("Info", b, {kCentre, {0, 455}, {900, 60}}, "trumpselectInfo", 34, kInk); },
        [ui](int i, Button* suit) { ui->suitButtons[static_cast<size_t>(i)] = suit; });
    ui->playButton = TrumpChoicePlayButton("PlayButton", board);
    // The deck keeps a pointer to this panel, so it can be shown later although it starts
    // inactive.
    panel->SetActive(false);
    return panel;
}

TrumpAnimationController* BuildReveal(GameObject* canvas) {
    GameObject* reveal = FullBox("TrumpReveal", canvas);
    Dim(reveal, 0.35f);
    GameObject* view = Box("Animation", reveal, {kCentre, {0, 60}, {720, 720}});
    auto* image = view->AddComponent<RawImage>();
    image->raycastTarget = false;
    // With the picture disabled, activating the reveal shows just the dim layer until something
    // enables the image.
    image->SetEnabled(false);
    auto* player = view->AddComponent<LottiePlayer>();
    auto* bridge = view->AddComponent<TableLottieView>();
    bridge->player = player;
    bridge->view = image;
    auto* controller = reveal->AddComponent<TrumpAnimationController>();
    controller->lottiePlayer = player;
    // One entry is pushed per suit, in `kAllSuits` order. A missing file adds an empty string
    // instead of being skipped, so later suits keep their index.
    for (Suit s : kAllSuits) {
        std::string suit = SuitName(s);
        // File names are lower case: a suit named "Hearts" would load "Lottie/reveal_hearts". The
        // cast to `unsigned char` is needed because `std::tolower` is undefined for negative
        // values.
        for (char& c : suit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        controller->suitLottieFiles.push_back(Resources::Get().LoadText("Lottie/reveal_" + suit).value_or(""));
    }
    reveal->SetActive(false);
    return controller;
}

void BuildLastRoundPopup(GameObject* canvas, UIManager* ui) {
    // The shared builder makes the popup; the callback adds what this table has of its own, a
    // title that starts on the "lr_none" key and the trump caption.
    BuildLastTrickPopup<LastRoundPopup>(canvas, ui, [](GameObject* board, LastRoundPopup* last) {
        last->titleText = KeyLabel("Title", board, {kCentre, {0, 445}, {640, 90}}, "lr_none", 46, kInk);
        ShrinkToFit(last->titleText->GetComponent<Text>(), 30);  // Sinhala runs longer than a line at full size
        KeyLabel("TrumpLabel", board, {kCentre, {-75, 345}, {220, 60}}, "game_trump", 34, kInk, TextAnchor::MiddleRight);
    });
}

void BuildResultPanel(GameObject* canvas, UIManager* ui) {
    BuildGameResultPanel<GameResultPanel>(canvas, ui, [](GameObject* board, GameResultPanel* result) {
        Button* again =
            TextButton("PlayAgainButton", board, {kCentre, {0, -255}, {540, 130}}, "ui/button_primary", "game_play_again");
        Button* home = TextButton("HomeButton", board, {kCentre, {0, -420}, {540, 130}}, "ui/button_secondary", "game_home");
        result->playAgainButton = again;
        result->homeButton = home;
        // `TextButton` names its caption object "Label". The lookup is used without a null check,
        // so renaming that child or dropping its `LocalizedText` would crash here.
        result->playAgainBtnText = again->gameObject()->Find("Label")->GetComponent<LocalizedText>();
        result->homeBtnText = home->gameObject()->Find("Label")->GetComponent<LocalizedText>();
    });
}

}  // namespace

Template TableCardTemplate() {
    return {"Card", [](GameObject& g) {
                auto* renderer = g.AddComponent<SpriteRenderer>();
                auto* collider = g.AddComponent<BoxCollider2D>();
                const Sprite* back = Art(kCardBack);
                // The collider follows the card back's size in world units. Without the picture it
                // falls back to 2.4 by 3.36, a 5:7 card, so the card can still be hit.
                collider->size = back ? back->worldSize() : Vec2{2.4f, 3.36f};
                g.AddComponent<CardObject>()->spriteRenderer = renderer;
            }};
}

// Fields are set after `AddComponent` throughout, so this must run while a scene is being built,
// before its components wake.
GameObject* BuildTable(const TableOptions& options) {
    BuildTableWorld();

    GameObject* canvasObject = GameObject::Create("Canvas");
    auto* canvas = canvasObject->AddComponent<Canvas>();
    canvasObject->AddComponent<CanvasScaler>();

    GameObject* controllers = GameObject::Create("TableUI");
    auto* ui = controllers->AddComponent<UIManager>();
    ui->suitIcons = SuitSprites("suit_");
    auto* tokens = controllers->AddComponent<TokenDisplayUI>();
    // Null on the practice table; `BuildBars` and the block below both go by it.
    GameMenuController* menu = options.practice ? nullptr : controllers->AddComponent<GameMenuController>();

    BuildBars(canvasObject, ui, tokens, menu);
    // Seat 0's name is anchored to the bottom edge of the canvas, 75 above it, so it follows that
    // edge; the other three names are placed from the centre.
    BuildSeatNames(canvasObject, ui, {{0.5f, 0}, {0, 75}, {520, 80}}, 46);
    GameObject* trumpPanel = BuildTrumpPanel(canvasObject);
    TrumpAnimationController* reveal = BuildReveal(canvasObject);
    BuildLastRoundPopup(canvasObject, ui);
    if (menu) {
        ui->roundResultPopup = BuildRoundResultPopup(canvasObject);
        BuildResultPanel(canvasObject, ui);
        menu->gameCanvas = canvas;
        // Stored as a template, so no settings panel is built until one is asked for.
        menu->settingsPanelTemplate = SettingsPanelTemplate();
        BuildTableMenu(canvasObject, menu);
    }

    BuildDeck(trumpPanel, reveal);
    // Must follow `BuildTableWorld` and `BuildDeck`: it picks up the root objects "Board" and
    // "DeckManager" that exist at this moment.
    BuildSkinLoader();
    GameObject::Create("GameManager")->AddComponent<GameManager>()->isPracticeMode = options.practice;
    return canvasObject;
}

}  // namespace zuv
