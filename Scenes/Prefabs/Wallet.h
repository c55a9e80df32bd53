#pragma once
// The wallet's scene data: a panel of skin tiles (card designs above, board designs below)
// with the gem count, a title and a close button. Each tile is a wired `WalletItem`.
#include <string>

#include "Engine/Core/GameObject.h"

namespace zuv {

struct SkinOffer;
class WalletItem;

/// One tile for `offer` under `parent`, named "Tile_" + the skin id, with its "Preview",
/// "PriceBadge" (holding "Price") and "ActionButton" (holding its localized "Label").
WalletItem* BuildSkinTile(GameObject* parent, const SkinOffer& offer);

/// A full-screen panel named `name` under `canvas` (a full-screen canvas object at the 1080 x
/// 1920 reference): a dimmed backdrop and "Board" with the title `titleKey`, the gem count
/// ("Gems/Count"), a "CloseButton" that closes the panel after its feedback, and the tiles of
/// every skin in "Cards" and "Boards". Built active; the host hides it until it is opened.
GameObject* BuildSkinPanel(GameObject* canvas, const std::string& name, const std::string& titleKey);

/// The wallet: `BuildSkinPanel` as "WalletPanel", titled "wallet_title".
GameObject* BuildWalletPanel(GameObject* canvas);

}  // namespace zuv
