/*
 * Builds the shop's three pieces of interface. The panel is a named and titled use of
 * `BuildSkinPanel`; the popup is a controller on an outer root with its visible parts under one
 * overlay; the redirect button sizes its contents from the place it is given. The functions share
 * no state and can be called separately.
 */
#include "Scenes/Prefabs/Shop.h"

#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"
#include "Scenes/Prefabs/Wallet.h"
#include "Scripts/UI/LocalizedText.h"
#include "Scripts/UI/ShopRedirectButton.h"
#include "Scripts/UI/ShoppingConfirmationPopup.h"

namespace zuv {

using namespace table;

namespace {
constexpr Vec2 kCentre{0.5f, 0.5f};
}  // namespace

GameObject* BuildShopPanel(GameObject* canvas) { return BuildSkinPanel(canvas, "ShopPanel", "shop_title"); }

ShopConfirmationPopup* BuildShopConfirmationPopup(GameObject* canvas) {
    GameObject* root = FullBox("ShopConfirmation", canvas);
    // The component sits outside the overlay it controls, so hiding the overlay leaves the popup
    // itself active.
    auto* popup = root->AddComponent<ShopConfirmationPopup>();
    GameObject* overlay = FullBox("Overlay", root);
    Dim(overlay, 0.7f);
    GameObject* board = Panel("Board", overlay, {kCentre, {0, 0}, {820, 1020}}, "ui/panel_light")->gameObject();
    popup->panelOverlay = overlay;
    popup->popupBoard = board;
    popup->titleText = KeyLabel("Title", board, {kCentre, {0, 405}, {640, 100}}, "shop_confirm_title", 58, kInk);
    // Built without a sprite, and the price below as "0"; both are stand-by contents until an item
    // is put into these fields.
    popup->itemDisplayImage = Picture("Item", board, {kCentre, {0, 90}, {300, 420}}, nullptr);
    popup->itemDisplayImage->raycastTarget = false;
    GameObject* priceRow = Panel("PriceRow", board, {kCentre, {0, -205}, {300, 90}}, "ui/panel_dark")->gameObject();
    Picture("Gem", priceRow, {kCentre, {-95, 0}, {60, 60}}, Art("icon_gem"))->raycastTarget = false;
    popup->priceText = Label("Price", priceRow, {kCentre, {35, 0}, {180, 76}}, "0", 48, kGold, TextAnchor::MiddleLeft);
    popup->confirmButton = TextButton("ConfirmButton", board, {kCentre, {110, -385}, {400, 120}}, "ui/button_primary", "shop_buy", 48);
    popup->cancelButton = IconButton("CancelButton", board, {kCentre, {-235, -385}, {150, 120}}, "ui/button_secondary", "icon_back");
    popup->closePopupButton = IconButton("CloseButton", board, {kCentre, {345, 445}, {100, 100}}, "ui/button_danger", "icon_close");
    return popup;
}

// Icon, caption and font scale with the button's height. A 400 by 100 place gives a 62-unit icon
// 55 units from the left edge, and a caption 300 wide, moved 35 to the right, in size 40. The
// width must exceed the height, or the caption gets no room.
Button* BuildShopRedirectButton(GameObject* parent, Place place) {
    Button* button = MakeButton("ShopRedirectButton", parent, place, "ui/button_secondary");
    const float h = place.size.y;
    Picture("Icon", button->gameObject(), {{0, 0.5f}, {h * 0.55f, 0}, {h * 0.62f, h * 0.62f}}, Art("icon_gem"))
        ->raycastTarget = false;
    Text* caption = Label("Label", button->gameObject(), {kCentre, {h * 0.35f, 2}, {place.size.x - h, h}}, "menu_shop",
                          static_cast<int>(h * 0.4f));
    // `Label` took the key as plain text; this call ties the caption to the key so that it is
    // translated.
    Localize(caption, "menu_shop");
    button->gameObject()->AddComponent<ShopRedirectButton>();
    return button;
}

}  // namespace zuv
