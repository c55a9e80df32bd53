#include "Scenes/Prefabs/MultiplayerTable.h"

#include <algorithm>
#include <string>

#include "Engine/Gfx/Camera.h"
#include "Engine/Gfx/Resources.h"
#include "Engine/Gfx/Sprite.h"
#include "Engine/Gfx/SpriteRenderer.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/LayoutGroup.h"
#include "Engine/UI/RectTransform.h"
#include "Scenes/Prefabs/SettingsPanel.h"
#include "Scenes/Prefabs/Skins.h"
#include "Scenes/Prefabs/Table.h"
#include "Scenes/Prefabs/TableMenu.h"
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
#include "Scripts/UI/RoundResultPopup.h"

namespace zuv {

using namespace table;

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr float kUnitsToCanvas = 1920.0f / (2 * TableLayout::CAMERA_SIZE);

std::vector<const Sprite*> SuitSprites(const std::string& prefix, const std::string& suffix = "") {
    std::vector<const Sprite*> out;
    for (Suit s : kAllSuits) out.push_back(Art(prefix + SuitName(s) + suffix));
    return out;
}

GameObject* Anchor(const std::string& name, GameObject* parent, Vec3 at) {
    GameObject* g = GameObject::Create(name, parent);
    g->transform().localPosition = at;
    return g;
}

SpriteRenderer* BuildWorld() {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->transform().localPosition = Vec3{0, 0, -10};
    auto* camera = cam->AddComponent<Camera>();
    camera->orthographicSize = TableLayout::CAMERA_SIZE;
    camera->backgroundColor = Color::Hex(0x143324);
    GameObject* board = GameObject::Create("Board");
    auto* felt = board->AddComponent<SpriteRenderer>();
    felt->sprite = Art("boards/board_default");
    felt->sortingOrder = -100;
    if (felt->sprite) {
        const Vec2 size = felt->sprite->worldSize();
        const float cover = std::max(2 * TableLayout::CAMERA_SIZE * 9 / 16 / size.x, 2 * TableLayout::CAMERA_SIZE / size.y);
        board->transform().localScale = Vec3{cover, cover, 1};
    }
    return felt;
}

Template TokenTemplate() {
    return {"Token", [](GameObject& g) {
                RectTransform::Of(&g)->sizeDelta = {36, 36};
                auto* image = g.AddComponent<Image>();
                image->sprite = Art("token");
                image->preserveAspect = true;
                image->raycastTarget = false;
            }};
}

Image* TrumpIcon(const std::string& name, GameObject* parent, Vec2 pos, float size) {
    Panel(name + "Back", parent, {kCentre, pos, {size, size}}, "ui/panel_light");
    Image* icon = Picture(name, parent, {kCentre, pos, {size * 0.72f, size * 0.72f}}, nullptr);
    icon->raycastTarget = false;
    return icon;
}

void BuildScoreRow(GameObject* bar, int team, float y, MultiplayerUIManager* ui, MultiplayerTokenDisplayUI* tokens) {
    const std::string t = std::to_string(team);
    KeyLabel(team == 1 ? "OurLabel" : "TheirLabel", bar, {kCentre, {-405, y}, {190, 60}}, team == 1 ? "game_our" : "game_their",
             38, kCream, TextAnchor::MiddleLeft);
    Panel("Team" + t + "ScoreBack", bar, {kCentre, {-270, y}, {76, 62}}, team == 1 ? "ui/button_primary" : "ui/button_secondary");
    Text* score = Label("Team" + t + "Score", bar, {kCentre, {-270, y + 2}, {76, 62}}, "0", 40);
    GameObject* row = Box("Team" + t + "Tokens", bar, {kCentre, {-24, y}, {396, 40}});
    auto* layout = row->AddComponent<HorizontalLayoutGroup>();
    layout->spacing = 4;
    layout->childAlignment = TextAnchor::MiddleLeft;
    layout->childForceExpandWidth = false;
    layout->childForceExpandHeight = false;
    Text* count = Label("Team" + t + "TokenCount", bar, {kCentre, {222, y}, {80, 60}}, "10", 40, kGold, TextAnchor::MiddleLeft);
    (team == 1 ? ui->team1ScoreText : ui->team2ScoreText) = score;
    (team == 1 ? ui->team1TokensText : ui->team2TokensText) = count;
    (team == 1 ? tokens->team1TokenContainer : tokens->team2TokenContainer) = row;
    (team == 1 ? tokens->team1TokenTemplate : tokens->team2TokenTemplate) = TokenTemplate();
}

void BuildBars(GameObject* canvas, MultiplayerUIManager* ui, MultiplayerTokenDisplayUI* tokens,
               MultiplayerGameMenuController* menu) {
    GameObject* bar = Panel("TopBar", canvas, {{0.5f, 1}, {0, -150}, {1080, 300}}, "ui/panel_dark", Color{1, 1, 1, 0.9f})
                          ->gameObject();
    BuildMenuButtons(bar, menu);
    KeyLabel("TrumpLabel", bar, {kCentre, {-75, 75}, {200, 60}}, "game_trump", 38, kGold, TextAnchor::MiddleRight);
    ui->topTrumpIcon = TrumpIcon("TopTrumpIcon", bar, {90, 75}, 104);
    BuildScoreRow(bar, 1, -35, ui, tokens);
    BuildScoreRow(bar, 2, -105, ui, tokens);
    Button* lastTrick = TextButton("LastTrickButton", bar, {kCentre, {405, -70}, {230, 124}}, "ui/button_secondary",
                                   "game_last_round", 32);
    lastTrick->onClick.AddListener([display = Ref<MultiplayerUIManager>(ui)] {
        if (MultiplayerUIManager* u = display.Get()) u->OnLastTrickClicked();
    });
    ui->lastTrickButton = lastTrick;
    GameObject* bottom =
        Panel("BottomBar", canvas, {{0.5f, 0}, {0, 75}, {1080, 150}}, "ui/panel_dark", Color{1, 1, 1, 0.85f})->gameObject();
    ui->bottomTrumpIcon = TrumpIcon("BottomTrumpIcon", bottom, {-450, 0}, 104);
}

void BuildNames(GameObject* canvas, MultiplayerUIManager* ui) {
    GameObject* names = FullBox("Names", canvas);
    const float side = TableLayout::SEATS[1].y * kUnitsToCanvas - 150;
    const Place places[4] = {
        {{0.5f, 0}, {0, 190}, {520, 70}},
        {kCentre, {-410, side}, {230, 60}},
        {kCentre, {0, TableLayout::SEATS[2].y * kUnitsToCanvas - 180}, {260, 60}},
        {kCentre, {410, side}, {230, 60}},
    };
    for (int v = 0; v < 4; ++v) ui->playerNames[v] = Label("Name" + std::to_string(v), names, places[v], "", v == 0 ? 44 : 38);
}

GameObject* BuildTrumpPanel(GameObject* canvas, MultiplayerDeckManager* deck) {
    GameObject* panel = FullBox("TrumpPanel", canvas);
    Dim(panel, 0.7f);
    GameObject* board = Panel("Board", panel, {kCentre, {0, 0}, {980, 1240}}, "ui/panel_light")->gameObject();
    KeyLabel("Title", board, {kCentre, {0, 535}, {900, 90}}, "trumpselectTitle", 60, kInk);
    auto* ui = panel->AddComponent<MultiplayerTrumpSelectionUI>();
    const float xs[4] = {-360, -120, 120, 360};
    for (int i = 0; i < 4; ++i) {
        Image* preview = Picture("Preview" + std::to_string(i), board, {kCentre, {xs[i], 200}, {220, 308}}, nullptr);
        preview->raycastTarget = false;
        ui->cardPreviewImages.emplace_back(preview);
        Image* glow = Picture("Highlight" + std::to_string(i), board, {kCentre, {xs[i], 200}, {256, 344}}, Art("card_highlight"));
        glow->raycastTarget = false;
        glow->gameObject()->SetActive(false);
        ui->cardHighlights.emplace_back(glow->gameObject());
    }
    ui->normalSprites = SuitSprites("suit_button_");
    ui->selectedSprites = SuitSprites("suit_button_", "_selected");
    for (int i = 0; i < 4; ++i) {
        Button* suit = MakeButton("SuitButton" + std::to_string(i), board, {kCentre, {xs[i], -140}, {190, 190}}, "");
        Image* face = suit->GetComponent<Image>();
        face->type = Image::Type::Simple;
        face->sprite = ui->normalSprites[static_cast<size_t>(i)];
        face->preserveAspect = true;
        suit->onClick.AddListener([panelUi = Ref<MultiplayerTrumpSelectionUI>(ui), i] {
            if (MultiplayerTrumpSelectionUI* p = panelUi.Get()) p->OnSuitClicked(i);
        });
        ui->suitButtons.emplace_back(suit);
    }
    Button* confirm = TextButton("ConfirmButton", board, {kCentre, {0, -440}, {460, 130}}, "ui/button_primary", "trumpselectPlay", 52);
    confirm->onClick.AddListener([panelUi = Ref<MultiplayerTrumpSelectionUI>(ui)] {
        if (MultiplayerTrumpSelectionUI* p = panelUi.Get()) p->OnConfirmClicked();
    });
    ui->confirmButton = confirm;
    panel->SetActive(false);
    deck->trumpSelectionPanel = panel;
    return panel;
}

GameObject* PopupBoard(GameObject* popup, Vec2 size) {
    Dim(popup, 0.6f);
    GameObject* board = Panel("Board", popup, {kCentre, {0, 0}, size}, "ui/panel_light")->gameObject();
    board->AddComponent<TablePopIn>();
    return board;
}

void BuildPopups(GameObject* canvas, MultiplayerUIManager* ui) {
    GameObject* last = FullBox("LastRoundPopup", canvas);
    GameObject* lastBoard = PopupBoard(last, {900, 1080});
    auto* popup = last->AddComponent<MultiplayerLastRoundPopup>();
    popup->titleText = Label("Title", lastBoard, {kCentre, {0, 445}, {760, 90}}, "No previous trick.", 46, kInk);
    popup->trumpImage = Picture("TrumpImage", lastBoard, {kCentre, {80, 345}, {76, 76}}, nullptr);
    const Vec2 slots[4] = {{0, -250}, {-265, -40}, {0, 160}, {265, -40}};
    for (int v = 0; v < 4; ++v) {
        Image* slot = Picture("Slot" + std::to_string(v), lastBoard, {kCentre, slots[v], {180, 252}}, nullptr);
        slot->raycastTarget = false;
        slot->SetEnabled(false);
        popup->cardSlots[static_cast<size_t>(v)] = slot;
    }
    popup->closeButton = IconButton("CloseButton", lastBoard, {kCentre, {385, 470}, {100, 100}}, "ui/button_danger", "icon_close");
    last->SetActive(false);
    ui->lastRoundPopup = last;

    GameObject* roundObject = FullBox("RoundResultPopup", canvas);
    GameObject* roundBoard = PopupBoard(roundObject, {900, 740});
    auto* round = roundObject->AddComponent<RoundResultPopup>();
    round->titleText = KeyLabel("Title", roundBoard, {kCentre, {0, 240}, {820, 100}}, "round_Draw", 54, kInk);
    round->messageText = KeyLabel("Message", roundBoard, {kCentre, {0, 40}, {800, 240}}, "roundDraw_msg", 38, kInk);
    round->okayButton = TextButton("OkayButton", roundBoard, {kCentre, {0, -250}, {380, 130}}, "ui/button_primary", "round_okay");
    roundObject->SetActive(false);
    ui->roundResultPopup = round;

    GameObject* panel = FullBox("GameResultPanel", canvas);
    Dim(panel, 0.7f);
    GameObject* board = Panel("Board", panel, {kCentre, {0, 0}, {900, 1220}}, "ui/panel_light")->gameObject();
    auto* result = panel->AddComponent<MultiplayerGameResultPanel>();
    result->titleText = KeyLabel("Title", board, {kCentre, {0, 490}, {820, 110}}, "game_won", 66, kInk);
    result->resultImage = Picture("ResultImage", board, {kCentre, {0, 210}, {256, 320}}, Art("medal_gold"));
    result->winSprite = Art("medal_gold");
    result->loseSprite = Art("medal_bronze");
    result->subtitleText = KeyLabel("Subtitle", board, {kCentre, {0, -45}, {800, 120}}, "game_won_msg", 42, kInk);
    Button* home = TextButton("HomeButton", board, {kCentre, {0, -340}, {540, 130}}, "ui/button_secondary", "game_home");
    result->homeButton = home;
    result->homeButtonText = home->gameObject()->Find("Label")->GetComponent<LocalizedText>();
    panel->SetActive(false);
    ui->gameResultPanel = result;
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
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        deck->seatPositions[static_cast<size_t>(i)] = Anchor("Seat" + n, deckObject, TableLayout::SEATS[i]);
        game->seatTransforms[static_cast<size_t>(i)] = Anchor("SeatAnchor" + n, matchObject, TableLayout::SEATS[i]);
        game->playSlots[static_cast<size_t>(i)] = Anchor("Slot" + n, matchObject, TableLayout::SLOTS[i]);
    }
    deck->allCardSprites = Resources::Get().GetSprites("default_card");
    deck->cardBackSprite = Art("card_back_default");

    SpriteRenderer* board = BuildWorld();
    BuildSkinLoader(nullptr, board)->mpDeckManager = deck;
    GameObject* canvasObject = GameObject::Create("Canvas");
    auto* canvas = canvasObject->AddComponent<Canvas>();
    canvasObject->AddComponent<CanvasScaler>();
    GameObject* controllers = GameObject::Create("MatchUI");
    auto* ui = controllers->AddComponent<MultiplayerUIManager>();
    ui->suitIcons = SuitSprites("suit_");
    auto* tokens = controllers->AddComponent<MultiplayerTokenDisplayUI>();
    ui->tokenDisplay = tokens;
    auto* menu = controllers->AddComponent<MultiplayerGameMenuController>();
    menu->gameCanvas = canvas;
    menu->settingsPanelTemplate = SettingsPanelTemplate();

    BuildBars(canvasObject, ui, tokens, menu);
    BuildNames(canvasObject, ui);
    BuildTrumpPanel(canvasObject, deck);
    BuildPopups(canvasObject, ui);
    BuildTableMenu(canvasObject, menu);
    return canvasObject;
}

}  // namespace zuv
