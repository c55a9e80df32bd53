#pragma once
// The shop's scene data: the shop panel of skin tiles, the confirmation popup every scene
// with tiles carries once, and the shop button for any scene.
#include "Engine/Core/GameObject.h"
#include "Scenes/Prefabs/TableWidgets.h"

namespace zuv {

class Button;
class ShopConfirmationPopup;

/// The shop: the skin panel of Wallet.h as "ShopPanel", titled "shop_title". Built active;
/// the host hides it until it is opened.
GameObject* BuildShopPanel(GameObject* canvas);

/// The confirmation popup under `canvas` as "ShopConfirmation"; its "Overlay" (dimmed, holding
/// "Board" with "Title", "Item", "PriceRow/Price", "ConfirmButton", "CancelButton" and
/// "CloseButton") starts hidden. Build it after the panels so that it draws over them.
ShopConfirmationPopup* BuildShopConfirmationPopup(GameObject* canvas);

/// A shop button named "ShopRedirectButton" under `parent`, with a gem icon and the "menu_shop" caption,
/// carrying a `ShopRedirectButton`.
Button* BuildShopRedirectButton(GameObject* parent, table::Place place);

}  // namespace zuv
