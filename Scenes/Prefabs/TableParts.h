#pragma once
// The pieces both tables build alike: the camera and board, the top bar with its trick counts,
// token rows, trump icon and last-trick button, the bottom bar's trump icon, the trump choice
// board, and the last-trick, round result and match result popups. The bot table's display and
// the match display (and their popups) name their fields alike; each table adds its own parts.
#include <array>
#include <string>
#include <vector>

#include "Engine/Core/GameObject.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Scenes/Prefabs/TableMenu.h"
#include "Scenes/Prefabs/TableWidgets.h"
#include "Scripts/UI/ButtonBinding.h"
#include "Scripts/UI/RoundResultPopup.h"
#include "Scripts/UI/TableDisplayUI.h"
#include "Scripts/UI/TokenRowsUI.h"

namespace zuv {

class SpriteRenderer;

namespace table {

/// The camera over the table and the felt board that covers its view; returns the board.
SpriteRenderer* BuildTableWorld();

/// One sprite per suit, in `Suit` order: prefix + suit name + suffix.
std::vector<const Sprite*> SuitSprites(const std::string& prefix, const std::string& suffix = "");

/// One token icon of a team's row.
Template TokenTemplate();

/// A trump icon on a light round backdrop.
Image* TrumpIcon(const std::string& name, GameObject* parent, Vec2 pos, float size);

/// A popup's dimmed layer and its light board, which pops in each time the popup opens.
GameObject* PopupBoard(GameObject* popup, Vec2 size);

/// A team's line in the top bar: its caption, trick count, token row and token count.
struct ScoreRow {
    Text* score = nullptr;
    GameObject* tokens = nullptr;
    Text* count = nullptr;
};
ScoreRow BuildScoreRow(GameObject* bar, int team, float y, const std::string& tokenCount);

/// The top bar: the menu's buttons (when there is a menu), the trump icon, both teams' lines
/// (returned, team 1 first) and the last-trick button bound to the display.
inline std::array<ScoreRow, 2> BuildTopBar(GameObject* canvas, TableDisplayUI* ui, TableMenuController* menu,
                                           const std::string& tokenCount) {
    constexpr Vec2 kCentre{0.5f, 0.5f};
    GameObject* bar = Panel("TopBar", canvas, {{0.5f, 1}, {0, -150}, {1080, 300}}, "ui/panel_dark")->gameObject();
    if (menu) BuildMenuButtons(bar, menu);
    KeyLabel("TrumpLabel", bar, {kCentre, {-75, 75}, {200, 60}}, "game_trump", 38, kGold, TextAnchor::MiddleRight);
    ui->topTrumpIcon = TrumpIcon("TopTrumpIcon", bar, {90, 75}, 104);
    const std::array<ScoreRow, 2> rows{BuildScoreRow(bar, 1, -35, tokenCount), BuildScoreRow(bar, 2, -105, tokenCount)};
    ui->team1ScoreText = rows[0].score;
    ui->team2ScoreText = rows[1].score;
    Button* lastTrick = TextButton("LastTrickButton", bar, {kCentre, {405, -70}, {230, 124}}, "ui/button_secondary",
                                   "game_last_round", 32);
    ui->lastTrickButton = lastTrick;
    BindClick(ui->lastTrickButton, ui, &TableDisplayUI::OnLastTrickClicked);
    return rows;
}

/// Gives a token display its two rows and their icon templates.
inline void AttachTokenRows(TokenRowsUI* tokens, const std::array<ScoreRow, 2>& rows) {
    tokens->team1TokenContainer = rows[0].tokens;
    tokens->team1TokenTemplate = TokenTemplate();
    tokens->team2TokenContainer = rows[1].tokens;
    tokens->team2TokenTemplate = TokenTemplate();
}

/// The four seats' name labels, each table's local player's at `bottom` (by its own hand, in
/// `bottomFontSize`), the side and top seats' under their cards, clear of the trick. A side
/// seat's name may wrap onto two lines; past that a name shrinks to stay inside its place, and
/// the side places leave room for the turn highlight's growth inside the view. A dark plate,
/// fitted to the name, lies behind each of the other three names.
void BuildSeatNames(GameObject* canvas, TableDisplayUI* ui, Place bottom, int bottomFontSize);

/// The bottom bar with the second trump icon; returns the bar.
inline GameObject* BuildBottomBar(GameObject* canvas, TableDisplayUI* ui) {
    GameObject* bottom = Panel("BottomBar", canvas, {{0.5f, 0}, {0, 75}, {1080, 150}}, "ui/panel_dark")->gameObject();
    ui->bottomTrumpIcon = TrumpIcon("BottomTrumpIcon", bottom, {-450, 0}, 104);
    return bottom;
}

/// The trump choice panel (hidden): its title, then `addInfo(board)`, four card previews with
/// their hidden highlights, and four suit buttons handed to `addSuit(i, button)`; returns the board.
template <class PanelUi, class Info, class AddSuit>
GameObject* BuildTrumpChoiceBoard(GameObject* panel, PanelUi* ui, Info addInfo, AddSuit addSuit) {
    constexpr Vec2 kCentre{0.5f, 0.5f};
    Dim(panel, 0.7f);
    GameObject* board = Panel("Board", panel, {kCentre, {0, 0}, {980, 1240}}, "ui/panel_light")->gameObject();
    KeyLabel("Title", board, {kCentre, {0, 535}, {900, 90}}, "trumpselectTitle", 60, kInk);
    addInfo(board);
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
        face->sprite = ui->normalSprites[static_cast<size_t>(i)];
        face->preserveAspect = true;
        addSuit(i, suit);
    }
    return board;
}

/// The trump choice panel's play button at the foot of its board.
Button* TrumpChoicePlayButton(const std::string& name, GameObject* board);

/// The last-trick popup (hidden): `addTitle(board, popup)` puts its title first, then the trump
/// picture, four card slots (disabled) and the close button.
template <class Popup, class Ui, class Title>
void BuildLastTrickPopup(GameObject* canvas, Ui* ui, Title addTitle) {
    constexpr Vec2 kCentre{0.5f, 0.5f};
    GameObject* popup = FullBox("LastRoundPopup", canvas);
    GameObject* board = PopupBoard(popup, {900, 1080});
    auto* last = popup->AddComponent<Popup>();
    addTitle(board, last);
    last->trumpImage = Picture("TrumpImage", board, {kCentre, {80, 345}, {76, 76}}, nullptr);
    const Vec2 slots[4] = {{0, -250}, {-265, -40}, {0, 160}, {265, -40}};
    for (size_t i = 0; i < 4; ++i) {
        Image* slot = Picture("Slot" + std::to_string(i), board, {kCentre, slots[i], {180, 252}}, nullptr);
        slot->raycastTarget = false;
        slot->SetEnabled(false);
        last->cardSlots[i] = slot;
    }
    last->closeButton = IconButton("CloseButton", board, {kCentre, {385, 470}, {100, 100}}, "ui/button_danger", "icon_close");
    popup->SetActive(false);
    ui->lastRoundPopup = popup;
}

/// The round result popup (hidden) with its Okay button.
RoundResultPopup* BuildRoundResultPopup(GameObject* canvas);

/// The match result panel (hidden): title, medal and subtitle, then `addButtons(board, panel)`.
template <class ResultPanel, class Ui, class Buttons>
void BuildGameResultPanel(GameObject* canvas, Ui* ui, Buttons addButtons) {
    constexpr Vec2 kCentre{0.5f, 0.5f};
    GameObject* panel = FullBox("GameResultPanel", canvas);
    Dim(panel, 0.7f);
    GameObject* board = Panel("Board", panel, {kCentre, {0, 0}, {900, 1220}}, "ui/panel_light")->gameObject();
    auto* result = panel->AddComponent<ResultPanel>();
    result->titleText = KeyLabel("Title", board, {kCentre, {0, 490}, {820, 110}}, "game_won", 66, kInk);
    result->resultImage = Picture("ResultImage", board, {kCentre, {0, 210}, {256, 320}}, Art("medal_gold"));
    result->winSprite = Art("medal_gold");
    result->loseSprite = Art("medal_bronze");
    result->subtitleText = KeyLabel("Subtitle", board, {kCentre, {0, -45}, {800, 120}}, "game_won_msg", 42, kInk);
    addButtons(board, result);
    panel->SetActive(false);
    ui->gameResultPanel = result;
}

}  // namespace table
}  // namespace zuv
