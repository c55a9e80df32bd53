#include "Scenes/Prefabs/Table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "Engine/Core/Physics2D.h"
#include "Engine/Gfx/Camera.h"
#include "Engine/Gfx/LottiePlayer.h"
#include "Engine/Gfx/Resources.h"
#include "Engine/Gfx/Sprite.h"
#include "Engine/Gfx/SpriteRenderer.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/LayoutGroup.h"
#include "Engine/UI/RawImage.h"
#include "Engine/UI/RectTransform.h"
#include "Scenes/Prefabs/SettingsPanel.h"
#include "Scenes/Prefabs/Skins.h"
#include "Scenes/Prefabs/TableMenu.h"
#include "Scenes/Prefabs/TableWidgets.h"
#include "Scripts/Core/CardObject.h"
#include "Scripts/Core/DeckManager.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/UI/GameMenuController.h"
#include "Scripts/UI/GameResultPanel.h"
#include "Scripts/UI/LastRoundPopup.h"
#include "Scripts/UI/LocalizedText.h"
#include "Scripts/UI/RoundResultPopup.h"
#include "Scripts/UI/TokenDisplayUI.h"
#include "Scripts/UI/TrumpAnimationController.h"
#include "Scripts/UI/TrumpSelectionUI.h"
#include "Scripts/UI/UIManager.h"

namespace zuv {

using namespace table;

namespace {

constexpr const char* kCardSkin = "default_card";
constexpr const char* kCardBack = "card_back_default";
constexpr const char* kBoard = "boards/board_default";
constexpr float kUnitsToCanvas = 1920.0f / (2 * TableLayout::CAMERA_SIZE);
constexpr Vec2 kCentre{0.5f, 0.5f};

Vec2 CanvasPoint(Vec3 world) { return {world.x * kUnitsToCanvas, world.y * kUnitsToCanvas}; }

Template TokenTemplate() {
    return {"Token", [](GameObject& g) {
                RectTransform::Of(&g)->sizeDelta = {36, 36};
                auto* image = g.AddComponent<Image>();
                image->sprite = Art("token");
                image->preserveAspect = true;
                image->raycastTarget = false;
            }};
}

void BuildWorld() {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->transform().localPosition = Vec3{0, 0, -10};
    auto* camera = cam->AddComponent<Camera>();
    camera->orthographicSize = TableLayout::CAMERA_SIZE;
    camera->backgroundColor = Color::Hex(0x143324);

    GameObject* board = GameObject::Create("Board");
    auto* felt = board->AddComponent<SpriteRenderer>();
    felt->sprite = Art(kBoard);
    felt->sortingOrder = -100;
    if (felt->sprite) {
        const Vec2 size = felt->sprite->worldSize();
        const float cover = std::max(2 * TableLayout::CAMERA_SIZE * 9 / 16 / size.x, 2 * TableLayout::CAMERA_SIZE / size.y);
        board->transform().localScale = Vec3{cover, cover, 1};
    }
}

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
    for (int seat = 0; seat < 4; ++seat) {
        deck->seatPositions[seat] = anchor("Seat" + std::to_string(seat), TableLayout::SEATS[seat]);
        deck->playSlots[seat] = anchor("Slot" + std::to_string(seat), TableLayout::SLOTS[seat]);
    }
    deck->allCardSprites = Resources::Get().GetSprites(kCardSkin);
    deck->cardBackSprite = Art(kCardBack);
    deck->trumpSelectionPanel = trumpPanel;
    deck->trumpRevealAnimation = reveal;
    return deck;
}

std::vector<const Sprite*> SuitSprites(const std::string& prefix, const std::string& suffix = "") {
    std::vector<const Sprite*> out;
    for (Suit s : kAllSuits) out.push_back(Art(prefix + SuitName(s) + suffix));
    return out;
}

/// A trump icon on a light round backdrop; the icon stays hidden until the trump is known.
Image* TrumpIcon(const std::string& name, GameObject* parent, Vec2 pos, float size) {
    Panel(name + "Back", parent, {kCentre, pos, {size, size}}, "ui/panel_light");
    Image* icon = Picture(name, parent, {kCentre, pos, {size * 0.72f, size * 0.72f}}, nullptr);
    icon->raycastTarget = false;
    icon->SetEnabled(false);
    return icon;
}

void BuildNames(GameObject* canvas, UIManager* ui) {
    GameObject* names = FullBox("Names", canvas);
    const Place places[4] = {
        {{0.5f, 0}, {0, 75}, {520, 80}},
        {kCentre, {-410, CanvasPoint({0, -0.95f, 0}).y}, {230, 60}},
        {kCentre, CanvasPoint({0, 3.2f, 0}), {260, 60}},
        {kCentre, {410, CanvasPoint({0, -0.95f, 0}).y}, {230, 60}},
    };
    for (int seat = 0; seat < 4; ++seat) {
        const std::string suffix = std::to_string(seat);
        if (seat != 0)
            Panel("Plate" + suffix, names, {places[seat].anchor, places[seat].pos, places[seat].size + Vec2{10, 0}},
                  "ui/panel_dark", Color{1, 1, 1, 0.7f});
        ui->playerNames[seat] = Label("Name" + suffix, names, places[seat], "", seat == 0 ? 46 : 38);
    }
}

void BuildScoreRow(GameObject* bar, int team, float y, UIManager* ui, TokenDisplayUI* tokens) {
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
    Text* count = Label("Team" + t + "TokenCount", bar, {kCentre, {222, y}, {80, 60}}, "0", 40, kGold, TextAnchor::MiddleLeft);
    if (team == 1) {
        ui->team1ScoreText = score;
        tokens->team1TokenContainer = row;
        tokens->team1CountText = count;
        tokens->team1TokenTemplate = TokenTemplate();
    } else {
        ui->team2ScoreText = score;
        tokens->team2TokenContainer = row;
        tokens->team2CountText = count;
        tokens->team2TokenTemplate = TokenTemplate();
    }
}

void BuildBars(GameObject* canvas, UIManager* ui, TokenDisplayUI* tokens, GameMenuController* menu) {
    GameObject* bar = Panel("TopBar", canvas, {{0.5f, 1}, {0, -150}, {1080, 300}}, "ui/panel_dark", Color{1, 1, 1, 0.9f})
                          ->gameObject();
    if (menu) BuildMenuButtons(bar, menu);
    KeyLabel("TrumpLabel", bar, {kCentre, {-75, 75}, {200, 60}}, "game_trump", 38, kGold, TextAnchor::MiddleRight);
    ui->topTrumpIcon = TrumpIcon("TopTrumpIcon", bar, {90, 75}, 104);
    BuildScoreRow(bar, 1, -35, ui, tokens);
    BuildScoreRow(bar, 2, -105, ui, tokens);
    Button* lastTrick = TextButton("LastTrickButton", bar, {kCentre, {405, -70}, {230, 124}}, "ui/button_secondary",
                                   "game_last_round", 32);
    lastTrick->onClick.AddListener([display = Ref<UIManager>(ui)] {
        if (UIManager* u = display.Get()) u->OnLastTrickClicked();
    });
    ui->lastTrickButton = lastTrick;

    GameObject* bottom =
        Panel("BottomBar", canvas, {{0.5f, 0}, {0, 75}, {1080, 150}}, "ui/panel_dark", Color{1, 1, 1, 0.85f})->gameObject();
    ui->bottomTrumpIcon = TrumpIcon("BottomTrumpIcon", bottom, {-450, 0}, 104);
    KeyLabel("TrumpLabel", bottom, {kCentre, {-290, 0}, {200, 60}}, "game_trump", 36, kGold, TextAnchor::MiddleLeft);
}

GameObject* BuildTrumpPanel(GameObject* canvas) {
    GameObject* panel = FullBox("TrumpPanel", canvas);
    Dim(panel, 0.7f);
    GameObject* board = Panel("Board", panel, {kCentre, {0, 0}, {980, 1240}}, "ui/panel_light")->gameObject();
    KeyLabel("Title", board, {kCentre, {0, 535}, {900, 90}}, "trumpselectTitle", 60, kInk);
    KeyLabel("Info", board, {kCentre, {0, 455}, {900, 60}}, "trumpselectInfo", 34, kInk);
    auto* ui = panel->AddComponent<TrumpSelectionUI>();
    const float xs[4] = {-360, -120, 120, 360};
    for (int i = 0; i < 4; ++i) {
        Image* preview = Picture("Preview" + std::to_string(i), board, {kCentre, {xs[i], 200}, {220, 308}}, nullptr);
        preview->raycastTarget = false;
        ui->cardPreviewImages.emplace_back(preview);
    }
    for (int i = 0; i < 4; ++i) {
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
        face->sprite = ui->normalSprites[i];
        face->preserveAspect = true;
        ui->suitButtons[i] = suit;
    }
    ui->playButton = TextButton("PlayButton", board, {kCentre, {0, -440}, {460, 130}}, "ui/button_primary", "trumpselectPlay", 52);
    panel->SetActive(false);
    return panel;
}

TrumpAnimationController* BuildReveal(GameObject* canvas) {
    GameObject* reveal = FullBox("TrumpReveal", canvas);
    Dim(reveal, 0.35f);
    GameObject* view = Box("Animation", reveal, {kCentre, {0, 60}, {720, 720}});
    auto* image = view->AddComponent<RawImage>();
    image->raycastTarget = false;
    image->SetEnabled(false);
    auto* player = view->AddComponent<LottiePlayer>();
    auto* bridge = view->AddComponent<TableLottieView>();
    bridge->player = player;
    bridge->view = image;
    auto* controller = reveal->AddComponent<TrumpAnimationController>();
    controller->lottiePlayer = player;
    for (Suit s : kAllSuits) {
        std::string suit = SuitName(s);
        for (char& c : suit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        controller->suitLottieFiles.push_back(Resources::Get().LoadText("Lottie/reveal_" + suit).value_or(""));
    }
    reveal->SetActive(false);
    return controller;
}

/// A popup: a dimmed layer with a light board that pops in each time it opens.
GameObject* PopupBoard(GameObject* popup, Vec2 size) {
    Dim(popup, 0.6f);
    GameObject* board = Panel("Board", popup, {kCentre, {0, 0}, size}, "ui/panel_light")->gameObject();
    board->AddComponent<TablePopIn>();
    return board;
}

void BuildLastRoundPopup(GameObject* canvas, UIManager* ui) {
    GameObject* popup = FullBox("LastRoundPopup", canvas);
    GameObject* board = PopupBoard(popup, {900, 1080});
    auto* last = popup->AddComponent<LastRoundPopup>();
    last->titleText = KeyLabel("Title", board, {kCentre, {0, 445}, {760, 90}}, "lr_none", 46, kInk);
    KeyLabel("TrumpLabel", board, {kCentre, {-75, 345}, {220, 60}}, "game_trump", 34, kInk, TextAnchor::MiddleRight);
    last->trumpImage = Picture("TrumpImage", board, {kCentre, {80, 345}, {76, 76}}, nullptr);
    const Vec2 seats[4] = {{0, -250}, {-265, -40}, {0, 160}, {265, -40}};
    for (int seat = 0; seat < 4; ++seat) {
        Image* slot = Picture("Slot" + std::to_string(seat), board, {kCentre, seats[seat], {180, 252}}, nullptr);
        slot->raycastTarget = false;
        slot->SetEnabled(false);
        last->cardSlots[seat] = slot;
    }
    last->closeButton = IconButton("CloseButton", board, {kCentre, {385, 470}, {100, 100}}, "ui/button_danger", "icon_close");
    popup->SetActive(false);
    ui->lastRoundPopup = popup;
}

void BuildRoundResultPopup(GameObject* canvas, UIManager* ui) {
    GameObject* popup = FullBox("RoundResultPopup", canvas);
    GameObject* board = PopupBoard(popup, {900, 740});
    auto* round = popup->AddComponent<RoundResultPopup>();
    round->titleText = KeyLabel("Title", board, {kCentre, {0, 240}, {820, 100}}, "round_Draw", 54, kInk);
    round->messageText = KeyLabel("Message", board, {kCentre, {0, 40}, {800, 240}}, "roundDraw_msg", 38, kInk);
    round->okayButton = TextButton("OkayButton", board, {kCentre, {0, -250}, {380, 130}}, "ui/button_primary", "round_okay");
    popup->SetActive(false);
    ui->roundResultPopup = round;
}

void BuildGameResultPanel(GameObject* canvas, UIManager* ui) {
    GameObject* panel = FullBox("GameResultPanel", canvas);
    Dim(panel, 0.7f);
    GameObject* board = Panel("Board", panel, {kCentre, {0, 0}, {900, 1220}}, "ui/panel_light")->gameObject();
    auto* result = panel->AddComponent<GameResultPanel>();
    result->titleText = KeyLabel("Title", board, {kCentre, {0, 490}, {820, 110}}, "game_won", 66, kInk);
    result->resultImage = Picture("ResultImage", board, {kCentre, {0, 210}, {256, 320}}, Art("medal_gold"));
    result->winSprite = Art("medal_gold");
    result->loseSprite = Art("medal_bronze");
    result->subtitleText = KeyLabel("Subtitle", board, {kCentre, {0, -45}, {800, 120}}, "game_won_msg", 42, kInk);
    Button* again = TextButton("PlayAgainButton", board, {kCentre, {0, -255}, {540, 130}}, "ui/button_primary", "game_play_again");
    Button* home = TextButton("HomeButton", board, {kCentre, {0, -420}, {540, 130}}, "ui/button_secondary", "game_home");
    result->playAgainButton = again;
    result->homeButton = home;
    result->playAgainBtnText = again->gameObject()->Find("Label")->GetComponent<LocalizedText>();
    result->homeBtnText = home->gameObject()->Find("Label")->GetComponent<LocalizedText>();
    panel->SetActive(false);
    ui->gameResultPanel = result;
}


}  // namespace

Template TableCardTemplate() {
    return {"Card", [](GameObject& g) {
                auto* renderer = g.AddComponent<SpriteRenderer>();
                auto* collider = g.AddComponent<BoxCollider2D>();
                const Sprite* back = Art(kCardBack);
                collider->size = back ? back->worldSize() : Vec2{2.4f, 3.36f};
                g.AddComponent<CardObject>()->spriteRenderer = renderer;
            }};
}

GameObject* BuildTable(const TableOptions& options) {
    BuildWorld();

    GameObject* canvasObject = GameObject::Create("Canvas");
    auto* canvas = canvasObject->AddComponent<Canvas>();
    canvasObject->AddComponent<CanvasScaler>();

    GameObject* controllers = GameObject::Create("TableUI");
    auto* ui = controllers->AddComponent<UIManager>();
    ui->suitIcons = SuitSprites("suit_");
    auto* tokens = controllers->AddComponent<TokenDisplayUI>();
    GameMenuController* menu = options.practice ? nullptr : controllers->AddComponent<GameMenuController>();

    BuildBars(canvasObject, ui, tokens, menu);
    BuildNames(canvasObject, ui);
    GameObject* trumpPanel = BuildTrumpPanel(canvasObject);
    TrumpAnimationController* reveal = BuildReveal(canvasObject);
    BuildLastRoundPopup(canvasObject, ui);
    if (menu) {
        BuildRoundResultPopup(canvasObject, ui);
        BuildGameResultPanel(canvasObject, ui);
        menu->gameCanvas = canvas;
        menu->settingsPanelTemplate = SettingsPanelTemplate();
        BuildTableMenu(canvasObject, menu);
    }

    BuildDeck(trumpPanel, reveal);
    BuildSkinLoader();
    GameObject::Create("GameManager")->AddComponent<GameManager>()->isPracticeMode = options.practice;
    return canvasObject;
}

}  // namespace zuv
