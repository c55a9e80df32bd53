/*
 * Builds the quick-play panel and leaves it hidden, with its buttons and count text stored in the
 * controller on the root. No click listeners are added here and no starting count is passed on;
 * the controller works from the widgets it is given. The sign buttons are drawn from plain bars by
 * one helper.
 */
#include "Scenes/Prefabs/QuickPlayPanel.h"

#include "Engine/Core/SceneBuild.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Scenes/Prefabs/TableWidgets.h"
#include "Scripts/UI/LocalizedText.h"
#include "Scripts/UI/QuickPlayController.h"

namespace zuv {

using namespace table;

namespace {

/// A square count button with a minus or plus drawn as bars, so both signs are the same size.
Button* SignButton(const char* name, GameObject* board, float x, bool plus) {
    Button* button = MakeButton(name, board, {{0.5f, 0.5f}, {x, 40}, {170, 170}}, "ui/button_secondary");
    constexpr Vec2 kBar{72, 16};
    const auto bar = [button](const char* part, Vec2 size) {
        Image* image = Picture(part, button->gameObject(), {{0.5f, 0.5f}, {0, 4}, size}, Art("ui/white"));
        // Lets the bar take the exact size asked for, whatever the proportions of the white
        // sprite.
        image->preserveAspect = false;
        image->raycastTarget = false;
    };
    bar("Bar", kBar);
    // Swaps the bar's sides: 72 x 16 becomes 16 x 72, and the two crossed make the plus.
    if (plus) bar("Upright", {kBar.y, kBar.x});
    return button;
}

}  // namespace

QuickPlayController* BuildQuickPlayPanel(GameObject* canvas) {
    // Keeps the controller from waking until the function ends, when its fields are set.
    SceneBuild build;
    GameObject* root = FullBox("QuickPlayPanel", canvas);
    Dim(root, 0.65f);
    GameObject* board = Panel("Board", root, {{0.5f, 0.5f}, {0, 0}, {900, 1040}}, "ui/panel_light")->gameObject();
    KeyLabel("Title", board, {{0.5f, 0.5f}, {0, 410}, {640, 120}}, "qp_title", 76, kInk);
    Button* close =
        IconButton("CloseButton", board, {{0.5f, 0.5f}, {370, 420}, {110, 110}}, "ui/button_danger", "icon_close");
    KeyLabel("Select", board, {{0.5f, 0.5f}, {0, 260}, {780, 90}}, "qp_select", 50, kInk);

    auto* controller = root->AddComponent<QuickPlayController>();
    controller->minusBtn = SignButton("MinusButton", board, -280, false);
    controller->plusBtn = SignButton("PlusButton", board, 280, true);
    // Spans -130 to 130, between buttons whose inner edges are at -195 and 195. Token and count
    // meet inside it at -40.
    Image* well = Panel("CountWell", board, {{0.5f, 0.5f}, {0, 40}, {260, 200}}, "ui/panel_dark");
    well->raycastTarget = false;
    Picture("Token", board, {{0.5f, 0.5f}, {-80, 40}, {80, 80}}, Art("icons/token"))->raycastTarget = false;
    controller->tokenCountText = Label("Count", board, {{0.5f, 0.5f}, {40, 40}, {160, 180}}, "2", 110, kGold);

    // Wraps within 780 units, since the text's length changes with the language.
    Text* info = KeyLabel("Info", board, {{0.5f, 0.5f}, {0, -160}, {780, 150}}, "qp_info", 40, kInk)->textComp.Get();
    info->horizontalOverflow = HorizontalWrapMode::Wrap;
    controller->playBtn = TextButton("PlayButton", board, {{0.5f, 0.5f}, {0, -370}, {560, 160}}, "ui/button_primary",
                                     "menu_play", 58);
    controller->closeBtn = close;
    root->SetActive(false);
    return controller;
}

}  // namespace zuv
