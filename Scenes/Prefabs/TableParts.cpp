/*
 * Supplies the pieces that tables and their popups are put together from: the camera and felt,
 * seat names, score rows, trump icons, popup boards and the round result. The functions create
 * objects under the parent they are given and return what the caller has to wire up, except
 * `BuildSeatNames`, which writes into the `TableDisplayUI` itself. `TokenTemplate` is a recipe
 * that makes nothing until it is instantiated. Positions tied to the world are turned into canvas
 * units with `TableLayout::UNITS_TO_CANVAS`.
 */
#include "Scenes/Prefabs/TableParts.h"

#include <algorithm>

#include "Engine/Gfx/Camera.h"
#include "Engine/Gfx/Sprite.h"
#include "Engine/Gfx/SpriteRenderer.h"
#include "Engine/UI/LayoutGroup.h"
#include "Engine/UI/RectTransform.h"
#include "Scenes/Prefabs/Table.h"
#include "Scripts/Core/Card.h"
#include "Scripts/UI/LocalizedText.h"

namespace zuv::table {
namespace {
constexpr Vec2 kCentre{0.5f, 0.5f};
}  // namespace

void BuildSeatNames(GameObject* canvas, TableDisplayUI* ui, Place bottom, int bottomFontSize) {
    constexpr Vec2 kCentre{0.5f, 0.5f};
    // A side name grown to 1.2 by the turn highlight keeps inside the view's 540 from its centre.
    constexpr float kSideX = 410, kSideWidth = 210;
    // 0.6 is half of the 1.2 growth: 410 + 0.6 * 210 = 536, just inside 540. Widening or moving
    // the side names past that stops the build.
    static_assert(kSideX + 0.6f * kSideWidth <= 540);
    // A side seat's name has room for two lines under its cards; the top seat's name has a wide
    // line between its cards and the trick. A plate behind a name fits the name as drawn.
    constexpr float sideHeight = 100;
    // One world unit is 1920 / 14, about 137.1 canvas units, so the first term is about -130.3.
    // The second lowers the centre by 20, to about -150.3, which keeps the top edge where a 60
    // high box would have it while the second line grows downwards.
    const float sideY = -0.95f * TableLayout::UNITS_TO_CANVAS - (sideHeight - 60) / 2;
    GameObject* names = FullBox("Names", canvas);
    const Place places[4] = {
        bottom,
        {kCentre, {-kSideX, sideY}, {kSideWidth, sideHeight}},
        {kCentre, {0, 3.2f * TableLayout::UNITS_TO_CANVAS}, {420, 60}},
        {kCentre, {kSideX, sideY}, {kSideWidth, sideHeight}},
    };
    for (int seat = 0; seat < 4; ++seat) {
        const Place& place = places[seat];
        const std::string suffix = std::to_string(seat);
        // The bottom seat has no plate, so `plate` is null for seat 0 and the steps below check
        // it.
        Image* plate = seat != 0 ? Panel("Plate" + suffix, names, place, "ui/panel_dark") : nullptr;
        // A plated name keeps inside its place with the plate's padding beside it.
        Place text = place;
        // Changes the copy; the plate was made from `place` and keeps its full width.
        if (plate) text.size.x -= CaptionFit::kBackdropPadding.x;
        Text* label = Label("Name" + suffix, names, text, "", seat == 0 ? bottomFontSize : 38);
        // Side places are 100 high and get two lines; the top one, at 60, gets one. The bottom
        // seat depends on the height the caller passes, such as 80 for one line.
        FitName(label, place.size.y >= 100 ? 2 : 1);
        // Has to come after `FitName`, as the label must carry a `CaptionFit` by now.
        if (plate) label->GetComponent<CaptionFit>()->backdrop = plate->rectTransform();
        ui->playerNames[static_cast<size_t>(seat)] = label;
    }
}

SpriteRenderer* BuildTableWorld() {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->transform().localPosition = Vec3{0, 0, -10};
    auto* camera = cam->AddComponent<Camera>();
    // Half the view's height: 7 shows 14 world units from top to bottom.
    camera->orthographicSize = TableLayout::CAMERA_SIZE;
    camera->backgroundColor = Color::Hex(0x143324);

    GameObject* board = GameObject::Create("Board");
    auto* felt = board->AddComponent<SpriteRenderer>();
    felt->sprite = Art("boards/board_default");
    // Far below the default order, so the felt stays behind the cards.
    felt->sortingOrder = -100;
    if (felt->sprite) {
        const Vec2 size = felt->sprite->worldSize();
        // The larger ratio wins, so the felt covers a 9:16 view with no gaps and keeps its
        // proportions. The view is 7.875 by 14, so a 10 by 10 picture gives max(0.7875, 1.4) = 1.4
        // and runs over at the sides.
        const float cover = std::max(2 * TableLayout::CAMERA_SIZE * 9 / 16 / size.x, 2 * TableLayout::CAMERA_SIZE / size.y);
        board->transform().localScale = Vec3{cover, cover, 1};
    }
    return felt;
}

std::vector<const Sprite*> SuitSprites(const std::string& prefix, const std::string& suffix) {
    std::vector<const Sprite*> out;
    // A suit without a picture still takes its place as null, so an index matches the suit's
    // position in `kAllSuits`.
    for (Suit s : kAllSuits) out.push_back(Art(prefix + SuitName(s) + suffix));
    return out;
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
    // Made before the icon so that it lies behind it. A `size` of 100 gives a plate of 100 and an
    // icon of 72; the icon has no sprite until the trump is set.
    Panel(name + "Back", parent, {kCentre, pos, {size, size}}, "ui/panel_light");
    Image* icon = Picture(name, parent, {kCentre, pos, {size * 0.72f, size * 0.72f}}, nullptr);
    icon->raycastTarget = false;
    return icon;
}

GameObject* PopupBoard(GameObject* popup, Vec2 size) {
    Dim(popup, 0.6f);
    GameObject* board = Panel("Board", popup, {kCentre, {0, 0}, size}, "ui/panel_light")->gameObject();
    // Placed on the board and not on the popup, so the effect belongs to the board and the dim
    // layer stays out of it.
    board->AddComponent<TablePopIn>();
    return board;
}

// Any `team` other than 1 is drawn as the opponents. `tokenCount` is just the starting text.
ScoreRow BuildScoreRow(GameObject* bar, int team, float y, const std::string& tokenCount) {
    const std::string t = std::to_string(team);
    KeyLabel(team == 1 ? "OurLabel" : "TheirLabel", bar, {kCentre, {-405, y}, {190, 60}}, team == 1 ? "game_our" : "game_their",
             38, kCream, TextAnchor::MiddleLeft);
    Panel("Team" + t + "ScoreBack", bar, {kCentre, {-270, y}, {76, 62}}, team == 1 ? "ui/button_primary" : "ui/button_secondary");
    ScoreRow row;
    row.score = Label("Team" + t + "Score", bar, {kCentre, {-270, y + 2}, {76, 62}}, "0", 40);
    // Fits ten tokens exactly: 10 * 36 wide plus 9 gaps of 4 is 396. A change to the token size or
    // the spacing needs this width changed too.
    row.tokens = Box("Team" + t + "Tokens", bar, {kCentre, {-24, y}, {396, 40}});
    auto* layout = row.tokens->AddComponent<HorizontalLayoutGroup>();
    layout->spacing = 4;
    layout->childAlignment = TextAnchor::MiddleLeft;
    layout->childForceExpandWidth = false;
    layout->childForceExpandHeight = false;
    row.count = Label("Team" + t + "TokenCount", bar, {kCentre, {222, y}, {80, 60}}, tokenCount, 40, kGold, TextAnchor::MiddleLeft);
    return row;
}

Button* TrumpChoicePlayButton(const std::string& name, GameObject* board) {
    return TextButton(name, board, {kCentre, {0, -440}, {460, 130}}, "ui/button_primary", "trumpselectPlay", 52);
}

RoundResultPopup* BuildRoundResultPopup(GameObject* canvas) {
    GameObject* popup = FullBox("RoundResultPopup", canvas);
    GameObject* board = PopupBoard(popup, {900, 740});
    auto* round = popup->AddComponent<RoundResultPopup>();
    // Title and message start on the draw texts; the popup holds both localizers so that another
    // result can replace the keys.
    round->titleText = KeyLabel("Title", board, {kCentre, {0, 240}, {820, 100}}, "round_Draw", 54, kInk);
    round->messageText = KeyLabel("Message", board, {kCentre, {0, 40}, {800, 240}}, "roundDraw_msg", 38, kInk);
    round->okayButton = TextButton("OkayButton", board, {kCentre, {0, -250}, {380, 130}}, "ui/button_primary", "round_okay");
    // Hidden once it is wired; the returned controller is the caller's way to reach it while
    // inactive.
    popup->SetActive(false);
    return round;
}

}  // namespace zuv::table
