/*
 * Assembles the leaderboard board and hands its controller a row template and a container, without
 * making a single row itself. The template pairs a name with BuildRow, which draws one row and
 * wires the component that fills it. Row height, layout gap, viewport height and the controller's
 * rowHeight all derive from the same constants and have to stay in step. The column heads repeat
 * the horizontal centres of the row's cells.
 */
#include "Scenes/Prefabs/LeaderboardPanel.h"

#include "Engine/Core/SceneBuild.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/ContentSizeFitter.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/LayoutGroup.h"
#include "Engine/UI/RectMask2D.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Scenes/Prefabs/TableWidgets.h"
#include "Scripts/UI/LeaderboardController.h"
#include "Scripts/UI/LeaderboardRowUI.h"

namespace zuv {
namespace {

// The viewport is 20 units wider than this, which leaves 10 on either side of a centred row.
constexpr float kListWidth = 860;
// Taken out of the row's height and given back as the layout gap, so the distance from row to row
// stays 130: 118 + 12.
constexpr float kRowSpacing = 12;
constexpr Color kHighlight{1.0f, 0.8f, 0.25f, 0.45f};

void BuildRow(GameObject& row) {
    auto* rt = RectTransform::Of(&row);
    rt->sizeDelta = {kListWidth, LEADERBOARD_ROW_HEIGHT - kRowSpacing};
    auto* face = row.AddComponent<Image>();
    face->sprite = table::Art("ui/panel_light");
    face->type = Image::Type::Sliced;

    // Top-three rows glow gold over the row's own shape.
    GameObject* glow = table::FullBox("Highlight", &row);
    auto* glowImage = glow->AddComponent<Image>();
    glowImage->sprite = face->sprite;
    glowImage->type = Image::Type::Sliced;
    glowImage->color = kHighlight;
    // The glow covers the whole row, so as a raycast target it could catch touches meant for what
    // lies around it.
    glowImage->raycastTarget = false;

    const float h = LEADERBOARD_ROW_HEIGHT - kRowSpacing;
    // Starts without a sprite and shares its centre with the rank text; the row component gets
    // both, together with the three medal sprites.
    Image* medal = table::Picture("RankBadge", &row, {{0.5f, 0.5f}, {-350, 0}, {96, 96}}, nullptr);
    medal->raycastTarget = false;
    Text* rank = table::Label("RankText", &row, {{0.5f, 0.5f}, {-350, 0}, {110, h}}, "", 50, table::kInk);
    Text* name = table::Label("NameText", &row, {{0.5f, 0.5f}, {-40, 0}, {480, h}}, "", 44, table::kInk,
                              TextAnchor::MiddleLeft);
    Text* score = table::Label("ScoreText", &row, {{0.5f, 0.5f}, {300, 0}, {220, h}}, "", 44, table::kInk,
                               TextAnchor::MiddleRight);

    auto* ui = row.AddComponent<LeaderboardRowUI>();
    ui->rankText = rank;
    ui->nameText = name;
    ui->scoreText = score;
    ui->rankBackground = medal;
    ui->goldSprite = table::Art("medals/medal_gold");
    ui->silverSprite = table::Art("medals/medal_silver");
    ui->bronzeSprite = table::Art("medals/medal_bronze");
    ui->topRankDecorations = {glow};
}

}  // namespace

Template LeaderboardRowTemplate() { return {"Row", BuildRow}; }

GameObject* BuildLeaderboardPanel(GameObject* canvas) {
    // Stays alive to the end of the function, so the controller, which is added before its fields
    // are set, does not wake half wired.
    SceneBuild build;
    GameObject* root = table::FullBox("LeaderboardPanel", canvas);
    table::Dim(root, 0.6f);

    GameObject* board = table::Panel("Board", root, {{0.5f, 0.5f}, {0, 0}, {960, 1340}}, "ui/panel_dark")->gameObject();
    table::KeyLabel("Title", board, {{0.5f, 0.5f}, {0, 575}, {700, 110}}, "menu_lb", 72, table::kGold);
    Button* close = table::IconButton("CloseButton", board, {{0.5f, 0.5f}, {400, 575}, {110, 110}}, "ui/button_danger",
                                      "icon_close");
    // Hides the panel and keeps its objects, so it can be activated again.
    close->onClick.AddListener([root] { root->SetActive(false); });

    // The centres -350, -40 and 300 match those in BuildRow; move a head and its cells together.
    const float headY = 465;
    table::Label("RankHead", board, {{0.5f, 0.5f}, {-350, headY}, {140, 60}}, "#", 36, table::kCream);
    table::Label("NameHead", board, {{0.5f, 0.5f}, {-40, headY}, {480, 60}}, "Player", 36, table::kCream,
                 TextAnchor::MiddleLeft);
    table::Label("ScoreHead", board, {{0.5f, 0.5f}, {300, headY}, {220, 60}}, "Points", 36, table::kCream,
                 TextAnchor::MiddleRight);

    const float viewportHeight = static_cast<float>(LEADERBOARD_ROW_HEIGHT * LEADERBOARD_VISIBLE_ROWS);
    // The top edge is fixed at 425 and the box grows downwards: with 8 rows of 130 it is 1040
    // high, centred at -95, and ends at -615, inside the board's lower edge at -670.
    GameObject* viewport = table::Box("Viewport", board, {{0.5f, 0.5f}, {0, 425 - viewportHeight / 2}, {kListWidth + 20, viewportHeight}});
    viewport->AddComponent<RectMask2D>();
    viewport->AddComponent<Image>()->color = Color{0, 0, 0, 0};  // takes drags between and below the rows

    GameObject* content = CreateUIObject("Content", viewport);
    auto* contentRect = content->GetComponent<RectTransform>();
    // Anchored along the viewport's top edge with a top pivot, so added rows extend the content
    // downwards and the first row keeps its place.
    contentRect->anchorMin = {0, 1};
    contentRect->anchorMax = {1, 1};
    contentRect->pivot = {0.5f, 1};
    contentRect->sizeDelta = {0, viewportHeight};
    auto* layout = content->AddComponent<VerticalLayoutGroup>();
    layout->spacing = kRowSpacing;
    // Half a gap above the first row: 6 + 8 x 118 + 7 x 12 = 1034, which leaves the same 6 below
    // the eighth row.
    layout->padding.top = kRowSpacing / 2;
    layout->childAlignment = TextAnchor::UpperCenter;
    layout->childForceExpandWidth = false;
    layout->childForceExpandHeight = false;
    content->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;

    auto* controller = root->AddComponent<LeaderboardController>();
    controller->useFakeData = false;
    controller->rowTemplate = LeaderboardRowTemplate();
    controller->contentContainer = content;
    // The full step of 130 including the gap, not the 118 of the visible face.
    controller->rowHeight = LEADERBOARD_ROW_HEIGHT;
    controller->visibleRows = LEADERBOARD_VISIBLE_ROWS;
    return root;
}

}  // namespace zuv
