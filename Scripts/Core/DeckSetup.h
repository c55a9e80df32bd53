#pragma once
// What both tables' dealers take from the scene alike: the card template and the anchors it is
// dealt from and to, the trump panel, the skin's faces and back, and the hand's sizes and fan;
// and the deck built from those faces.
#include <array>
#include <string>
#include <vector>

#include "Engine/Core/GameObject.h"
#include "Scripts/Core/Card.h"

namespace zuv {

class DeckSetup {
public:
    Template cardTemplate;
    Ref<GameObject> deckSpawnPoint;
    std::array<Ref<GameObject>, 4> seatPositions{};
    Ref<GameObject> trumpSelectionPanel;
    std::vector<const Sprite*> allCardSprites;
    const Sprite* cardBackSprite = nullptr;
    float playerCardSize = 0.6f;
    float opponentCardSize = 0.3f;
    float fanSpacing = 0.8f;
    float fanAngle = 5.0f;
    float fanHeight = 0.05f;

    /// The world position of a scene anchor (the origin when it is missing).
    static Vec3 PositionOf(const Ref<GameObject>& anchor);

protected:
    /// The first face sprite named `name` or `name` + "_0"; none otherwise (with a warning when `warnMissing`).
    const Sprite* FindFace(const std::string& name, bool warnMissing) const;
    /// The cards in suit then rank order, each with its face; a card without a face is left out.
    std::vector<CardRef> FacedDeck(bool warnMissing) const;
};

}  // namespace zuv
