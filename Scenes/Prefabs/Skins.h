#pragma once
// The skins the game offers, as scene data: the card and board packs with their sprites, the
// price of each skin in gems (the game API's catalogue asks the same), and the skin loader
// that dresses a table scene with the equipped ones.
#include <string>
#include <vector>

#include "Scripts/Core/BoardSkinPack.h"
#include "Scripts/Core/CardSkinPack.h"
#include "Scripts/Core/WalletItem.h"

namespace zuv {

class DeckManager;
class SkinLoader;
class Sprite;
class SpriteRenderer;

/// One skin as the wallet and the shop offer it.
struct SkinOffer {
    std::string id;
    WalletItem::ItemType type;
    int gemCost;
    /// The skin every player owns.
    bool isDefault;
};

/// Every skin, card skins first, each kind in the order the tiles show them.
const std::vector<SkinOffer>& SkinOffers();

std::vector<CardSkinPack> AllCardSkins();
std::vector<BoardSkinPack> AllBoardSkins();

/// The picture of a skin on its tile and in the confirmation popup.
const Sprite* SkinPreview(const SkinOffer& offer);

/// Adds the "SkinLoader" object, with every pack, to the scene being built; either reference may
/// be null. The networked match sets the loader's `mpDeckManager` on the result.
SkinLoader* BuildSkinLoader(DeckManager* deck, SpriteRenderer* background);
/// The same for the bot table: the dealer on the root "DeckManager" and the background on the
/// root "Board" of the scene being built, when it has them so far.
SkinLoader* BuildSkinLoader();

}  // namespace zuv
