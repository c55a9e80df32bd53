/*
 * Builds the online table in one pass: the match and deck objects, the table world, the canvas,
 * and a "MatchUI" object whose controllers drive that canvas. Most widgets come from builders
 * shared with other tables; this code passes in the multiplayer component types and, through
 * callbacks, the extra labels and buttons they need. Components are created before the helpers
 * that wire them, since the helpers store pointers straight into their fields. The trump panel is
 * the link between canvas and deck: it is built under the one and handed to the other.
 */
#include "Scenes/Prefabs/MultiplayerTable.h"

#include <string>

#include "Engine/Gfx/Resources.h"
#include "Engine/Gfx/SpriteRenderer.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Scenes/Prefabs/SettingsPanel.h"
#include "Scenes/Prefabs/Skins.h"
#include "Scenes/Prefabs/Table.h"
#include "Scenes/Prefabs/TableParts.h"
#include "Scenes/Prefabs/TableWidgets.h"
#include "Scripts/Core/SkinLoader.h"
#include "Scripts/Multiplayer/MultiplayerDeckManager.h"
#include "Scripts/Multiplayer/MultiplayerGameManager.h"
#include "Scripts/Multiplayer/MultiplayerGameMenuController.h"
#include "Scripts/Multiplayer/MultiplayerGameResultPanel.h"
#include "Scripts/Multiplayer/MultiplayerLastRoundPopup.h"
#include "Scripts/Multiplayer/MultiplayerTokenDisplayUI.h"
#include "Scripts/Multiplayer/MultiplayerTrumpSelectionUI.h"
#include "Scripts/Multiplayer/MultiplayerUIManager.h"
#include "Scripts/UI/LocalizedText.h"

namespace zuv {

using namespace table;

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};

// An empty object used as a position marker; `at` is local to `parent`.
GameObject* Anchor(const std::string& name, GameObject* parent, Vec3 at) {
    GameObject* g = GameObject::Create(name, parent);
    g->transform().localPosition = at;
    return g;
}

void BuildBars(GameObject* canvas, MultiplayerUIManager* ui, MultiplayerTokenDisplayUI* tokens,
               MultiplayerGameMenuController* menu) {
    const auto rows = BuildTopBar(canvas, ui, menu, "10");
    // The token display and the UI manager end up with the same two rows, index 0 for team 1 and
    // index 1 for team 2, so both can reach the same count texts.
    AttachTokenRows(tokens, rows);
    ui->team1TokensText = rows[0].count;
    ui->team2TokensText = rows[1].count;
    GameObject* bottom = BuildBottomBar(canvas, ui);
    KeyLabel("TrumpLabel", bottom, {kCentre, {-290, 0}, {200, 60}}, "game_trump", 36, kGold, TextAnchor::MiddleLeft);
}

// Leaves the panel hidden and gives it to the deck manager, which holds the reference needed to
// show it.
GameObject* BuildTrumpPanel(GameObject* canvas, MultiplayerDeckManager* deck) {
    GameObject* panel = FullBox("TrumpPanel", canvas);
    auto* ui = panel->AddComponent<MultiplayerTrumpSelectionUI>();
    GameObject* board = BuildTrumpChoiceBoard(
        panel, ui, [](GameObject* b) { KeyLabel("Info", b, {kCentre, {0, 455}, {900, 60}}, "trumpselectInfo", 34, kInk); },
        [ui](int i, Button* suit) {
        // Holds a Ref, not the raw pointer, and looks it up at click time, so a click after the
        // panel's component is gone does nothing. `i` is copied, which gives each button its own
        // suit index.
        suit->onClick.AddListener([panelUi = Ref<MultiplayerTrumpSelectionUI>(ui), i] {
            if (MultiplayerTrumpSelectionUI* p = panelUi.Get()) p->OnSuitClicked(i);
        });
        // Appended in callback order, so position in the list equals the suit index as long as the
        // board asks for its buttons in the order 0, 1, 2 and so on.
        ui->suitButtons.emplace_back(suit);
    });
    ui->confirmButton = TrumpChoicePlayButton("ConfirmButton", board);
    BindClick(ui->confirmButton, ui, &MultiplayerTrumpSelectionUI::OnConfirmClicked);
    panel->SetActive(false);
    deck->trumpSelectionPanel = panel;
    return panel;
}

void BuildPopups(GameObject* canvas, MultiplayerUIManager* ui) {
    // The callback adds what this table's popup has beyond the shared board: a title that first
    // reads "No previous trick." and a trump caption.
    BuildLastTrickPopup<MultiplayerLastRoundPopup>(canvas, ui, [](GameObject* board, MultiplayerLastRoundPopup* last) {
        last->titleText = Label("Title", board, {kCentre, {0, 445}, {640, 90}}, "No previous trick.", 46, kInk);
        KeyLabel("TrumpLabel", board, {kCentre, {-75, 345}, {220, 60}}, "game_trump", 34, kInk, TextAnchor::MiddleRight);
    });
    ui->roundResultPopup = BuildRoundResultPopup(canvas);
    BuildGameResultPanel<MultiplayerGameResultPanel>(canvas, ui, [](GameObject* board, MultiplayerGameResultPanel* result) {
        Button* home = TextButton("HomeButton", board, {kCentre, {0, -340}, {540, 130}}, "ui/button_secondary", "game_home");
        result->homeButton = home;
        // Depends on TextButton giving its caption child the name "Label" and a LocalizedText; the
        // component is kept, not the plain text, so the caption can be switched by key.
        result->homeButtonText = home->gameObject()->Find("Label")->GetComponent<LocalizedText>();
    });
}

}  // namespace

GameObject* BuildMultiplayerTable() {
    // The two networked objects come first, so every peer names them alike.
    GameObject* matchObject = GameObject::Create("MultiplayerGameManager");
    auto* game = matchObject->AddComponent<MultiplayerGameManager>();
    GameObject* deckObject = GameObject::Create("MultiplayerDeckManager");
    auto* deck = deckObject->AddComponent<MultiplayerDeckManager>();
    deck->cardTemplate = TableCardTemplate();
    deck->deckSpawnPoint = Anchor("SpawnPoint", deckObject, TableLayout::SPAWN);
    // One index means one seat throughout. Deck and match manager each get their own anchor object
    // at the same SEATS[i], so moving one at run time would not move the other.
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        deck->seatPositions[static_cast<size_t>(i)] = Anchor("Seat" + n, deckObject, TableLayout::SEATS[i]);
        game->seatTransforms[static_cast<size_t>(i)] = Anchor("SeatAnchor" + n, matchObject, TableLayout::SEATS[i]);
        game->playSlots[static_cast<size_t>(i)] = Anchor("Slot" + n, matchObject, TableLayout::SLOTS[i]);
    }
    deck->allCardSprites = Resources::Get().GetSprites("default_card");
    deck->cardBackSprite = Art("card_back_default");
    // The networked deck's default played-card size, 0.08, is a scale for card faces about six
    // times as large as ours (0.08 x 6.25 = 0.5): on our faces a card in the trick was a few
    // pixels wide. A card in the trick takes the bot table's scale, so it shows at the
    // same size on both tables.
    deck->playedCardSize = TableLayout::PLAYED_CARD_SIZE;

    // The world comes before the skin loader, which takes the board's renderer. The loader's first
    // argument is null here, and the online deck is attached through mpDeckManager instead.
    SpriteRenderer* board = BuildTableWorld();
    BuildSkinLoader(nullptr, board)->mpDeckManager = deck;
    GameObject* canvasObject = GameObject::Create("Canvas");
    auto* canvas = canvasObject->AddComponent<Canvas>();
    canvasObject->AddComponent<CanvasScaler>();
    // The controllers sit on a root object of their own, outside the canvas, so the menu has to be
    // given the canvas explicitly.
    GameObject* controllers = GameObject::Create("MatchUI");
    auto* ui = controllers->AddComponent<MultiplayerUIManager>();
    ui->suitIcons = SuitSprites("suit_");
    auto* tokens = controllers->AddComponent<MultiplayerTokenDisplayUI>();
    ui->tokenDisplay = tokens;
    auto* menu = controllers->AddComponent<MultiplayerGameMenuController>();
    menu->gameCanvas = canvas;
    menu->settingsPanelTemplate = SettingsPanelTemplate();

    // The trump panel, the popups and the menu are added after the bars and seat names, which
    // places them later among the canvas's children and so in front where they overlap.
    BuildBars(canvasObject, ui, tokens, menu);
    BuildSeatNames(canvasObject, ui, {{0.5f, 0}, {0, 190}, {520, 70}}, 44);
    BuildTrumpPanel(canvasObject, deck);
    BuildPopups(canvasObject, ui);
    BuildTableMenu(canvasObject, menu);
    return canvasObject;
}

}  // namespace zuv
