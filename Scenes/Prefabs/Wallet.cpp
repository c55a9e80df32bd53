/*
 * Builds the skin panel top down: dimmed screen, board, gem count, then one row of tiles for each
 * of two skin kinds. Every row walks the same offer list and keeps the offers of its own kind, and
 * each kept offer becomes a tile whose `WalletItem` holds both the offer's data and references to
 * the widgets it drives. The wallet is this panel with a fixed name and title.
 */
#include "Scenes/Prefabs/Wallet.h"

#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Scenes/Prefabs/Skins.h"
#include "Scenes/Prefabs/TableWidgets.h"
#include "Scripts/Core/WalletItem.h"
#include "Scripts/UI/GemDisplay.h"
#include "Scripts/UI/UIBackHandler.h"

namespace zuv {

using namespace table;

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kTileSize{300, 470};
// Measured from tile centre to tile centre: with tiles 300 wide, 320 leaves 20 between neighbours.
constexpr float kTileGap = 320;

/// The gem count: an icon and a label that follows the gem store.
void BuildGemCount(GameObject* board, Vec2 at) {
    GameObject* row = Panel("Gems", board, {kCentre, at, {300, 84}}, "ui/panel_dark")->gameObject();
    Picture("Icon", row, {kCentre, {-95, 0}, {60, 60}}, Art("icon_gem"))->raycastTarget = false;
    Text* count = Label("Count", row, {kCentre, {35, 0}, {180, 70}}, "0", 44, kGold, TextAnchor::MiddleLeft);
    // The "0" above is a starting text; the display component sits on the label's own object.
    count->gameObject()->AddComponent<GemDisplay>();
}

/// One kind's heading and its row of tiles.
void BuildSkinRow(GameObject* board, const std::string& name, const std::string& headingKey, WalletItem::ItemType type,
                  float headingY, float tilesY) {
    KeyLabel(name + "Heading", board, {kCentre, {0, headingY}, {900, 70}}, headingKey, 46, kInk);
    // The row is three gaps wide, 3 x 320 = 960, which fits the board's 1020.
    GameObject* row = Box(name, board, {kCentre, {0, tilesY}, {3 * kTileGap, kTileSize.y}});
    int column = 0;
    for (const SkinOffer& offer : SkinOffers()) {
        if (offer.type != type) continue;
        WalletItem* tile = BuildSkinTile(row, offer);
        // Column 1 is the centre, so columns 0, 1 and 2 land at -320, 0 and 320. The layout suits
        // three offers of a kind; a fourth would land at 640, beyond the row's half width of 480.
        RectTransform::Of(tile->gameObject())->anchoredPosition = {(static_cast<float>(column) - 1) * kTileGap, 0};
        // Counts only the offers kept, so skipped ones of the other kind leave no hole in the row.
        ++column;
    }
}

}  // namespace

WalletItem* BuildSkinTile(GameObject* parent, const SkinOffer& offer) {
    GameObject* tileObject = Panel("Tile_" + offer.id, parent, {kCentre, {0, 0}, kTileSize}, "ui/panel_dark")->gameObject();
    auto* tile = tileObject->AddComponent<WalletItem>();
    tile->itemType = offer.type;
    tile->skinID = offer.id;
    tile->gemCost = offer.gemCost;
    tile->isDefaultItem = offer.isDefault;
    tile->itemSprite = SkinPreview(offer);

    // The picture starts without a sprite; the offer's preview is held in `itemSprite` above.
    tile->previewImage = Picture("Preview", tileObject, {kCentre, {0, 30}, {210, 290}}, nullptr);
    tile->previewImage->preserveAspect = true;
    tile->previewImage->raycastTarget = false;

    Image* badge = Panel("PriceBadge", tileObject, {kCentre, {0, 196}, {210, 64}}, "ui/panel_light");
    Picture("Gem", badge->gameObject(), {kCentre, {-70, 0}, {44, 44}}, Art("icon_gem"))->raycastTarget = false;
    tile->priceText = Label("Price", badge->gameObject(), {kCentre, {22, 0}, {140, 56}},
                            std::to_string(offer.gemCost), 38, kInk, TextAnchor::MiddleLeft);
    // The whole badge is handed over, so gem icon and price can be shown or hidden together.
    tile->topPricePanel = badge->gameObject();

    Button* action = TextButton("ActionButton", tileObject, {kCentre, {0, -178}, {260, 90}}, "ui/button_primary", "shop_buy", 38);
    tile->actionButton = action;
    // Depends on `TextButton` giving the button a child "Label" with a `Text`; the lookup is
    // dereferenced unchecked, so renaming that child breaks every tile.
    tile->buttonText = action->gameObject()->Find("Label")->GetComponent<Text>();
    return tile;
}

GameObject* BuildSkinPanel(GameObject* canvas, const std::string& name, const std::string& titleKey) {
    GameObject* panel = FullBox(name, canvas);
    Dim(panel, 0.65f);
    GameObject* board = Panel("Board", panel, {kCentre, {0, 0}, {1020, 1460}}, "ui/panel_light")->gameObject();
    KeyLabel("Title", board, {kCentre, {0, 640}, {760, 100}}, titleKey, 64, kInk);
    Button* close = IconButton("CloseButton", board, {kCentre, {430, 640}, {110, 110}}, "ui/button_danger", "icon_close");
    // The handler closes the full-screen panel, not just the board, so the dimming goes with it.
    close->gameObject()->AddComponent<UIBackHandler>()->panelToClose = panel;
    BuildGemCount(board, {0, 545});
    BuildSkinRow(board, "Cards", "wallet_card_des", WalletItem::ItemType::CardSkin, 455, 190);
    // The last two numbers are the heights of heading and tiles. In the second row the tiles reach
    // from -385 + 235 = -150 down to -620, just under their heading and inside the board's lower
    // edge at -730.
    BuildSkinRow(board, "Boards", "wallet_board_des", WalletItem::ItemType::BoardSkin, -105, -385);
    return panel;
}

GameObject* BuildWalletPanel(GameObject* canvas) { return BuildSkinPanel(canvas, "WalletPanel", "wallet_title"); }

}  // namespace zuv
