/*
 * Turns one fixed list of skin offers into everything else about skins: the card packs, the board
 * packs, the preview pictures and a filled `SkinLoader`. Sprite names are derived from the offer's
 * id, so an id must match the names of its art.
 */
#include "Scenes/Prefabs/Skins.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Engine/Gfx/Resources.h"
#include "Engine/Gfx/SpriteRenderer.h"
#include "Scripts/Core/DeckManager.h"
#include "Scripts/Core/SkinLoader.h"

namespace zuv {

namespace {

/// The skin's id without its kind: "classic" for "classic_card".
std::string Variant(const std::string& id) { return id.substr(0, id.rfind('_')); }

// Null when the scene being built has no such root object, and also when the object lacks the
// component.
template <class T>
T* RootComponent(const char* name) {
    GameObject* g = World::Current().TargetScene().Find(name);
    return g ? g->GetComponent<T>() : nullptr;
}

}  // namespace

const std::vector<SkinOffer>& SkinOffers() {
    using Type = WalletItem::ItemType;
    // Made on the first call and shared by later ones. Since the pack builders read it, a new
    // entry here reaches them too.
    static const std::vector<SkinOffer> offers = {
        {"default_card", Type::CardSkin, 0, true},   {"classic_card", Type::CardSkin, 400, false},
        {"royal_card", Type::CardSkin, 600, false},  {"default_board", Type::BoardSkin, 0, true},
        {"green_board", Type::BoardSkin, 400, false}, {"royal_board", Type::BoardSkin, 600, false},
    };
    return offers;
}

// "royal_card" takes its back from "card_back_royal" and its faces from the sprites under
// "royal_card".
std::vector<CardSkinPack> AllCardSkins() {
    std::vector<CardSkinPack> packs;
    for (const SkinOffer& offer : SkinOffers())
        if (offer.type == WalletItem::ItemType::CardSkin)
            packs.push_back({offer.id, Resources::Get().GetSprite("card_back_" + Variant(offer.id)),
                             Resources::Get().GetSprites(offer.id)});
    return packs;
}

// The words swap places: "green_board" becomes "boards/board_green".
std::vector<BoardSkinPack> AllBoardSkins() {
    std::vector<BoardSkinPack> packs;
    for (const SkinOffer& offer : SkinOffers())
        if (offer.type == WalletItem::ItemType::BoardSkin)
            packs.push_back({offer.id, Resources::Get().GetSprite("boards/board_" + Variant(offer.id))});
    return packs;
}

// A card skin is shown by its ace of spades, a board skin by the same sprite its pack uses.
const Sprite* SkinPreview(const SkinOffer& offer) {
    if (offer.type == WalletItem::ItemType::CardSkin) return Resources::Get().GetSprite(offer.id + "/Spades_Ace");
    return Resources::Get().GetSprite("boards/board_" + Variant(offer.id));
}

SkinLoader* BuildSkinLoader(DeckManager* deck, SpriteRenderer* background) {
    auto* loader = GameObject::Create("SkinLoader")->AddComponent<SkinLoader>();
    loader->deckManager = deck;
    loader->tableBackground = background;
    loader->allCardSkins = AllCardSkins();
    loader->allBoardSkins = AllBoardSkins();
    return loader;
}

// Finds its objects by name, so they must be built first; `BuildTable` calls it right after
// `BuildDeck`. One that is not found is passed on as null.
SkinLoader* BuildSkinLoader() {
    return BuildSkinLoader(RootComponent<DeckManager>("DeckManager"), RootComponent<SpriteRenderer>("Board"));
}

}  // namespace zuv
