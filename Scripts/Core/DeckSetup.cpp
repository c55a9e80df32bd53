/*
 * Turns the scene's anchors and the skin's sprites into what a dealer needs: positions, and a deck
 * whose cards each have a face, looked up by the sprite name that FaceSpriteName gives for suit
 * and rank.
 */
#include "Scripts/Core/DeckSetup.h"

#include "Engine/Core/Log.h"
#include "Engine/Gfx/Sprite.h"

namespace zuv {

Vec3 DeckSetup::PositionOf(const Ref<GameObject>& anchor) {
    const GameObject* g = anchor.Get();
    return g ? g->transform().position() : Vec3{};
}

const Sprite* DeckSetup::FindFace(const std::string& name, bool warnMissing) const {
    const std::string numbered = name + "_0";
    // List order decides, not the form of the name: an earlier name_0 wins over a later plain
    // name.
    for (const Sprite* s : allCardSprites)
        if (s && (s->name == name || s->name == numbered)) return s;
    if (warnMissing)
        Log::Warning("Could not find sprite for: " + name + ". Checked " + std::to_string(allCardSprites.size()) +
                     " sprites.");
    return nullptr;
}

std::vector<CardRef> DeckSetup::FacedDeck(bool warnMissing) const {
    std::vector<CardRef> deck;
    for (Suit suit : kAllSuits)
        for (Rank rank : kAllRanks)
            if (const Sprite* face = FindFace(FaceSpriteName(suit, rank), warnMissing))
                deck.push_back(std::make_shared<CardData>(suit, rank, face));
    return deck;
}

}  // namespace zuv
