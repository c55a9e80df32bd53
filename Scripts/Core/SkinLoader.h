#pragma once
// Dresses a table scene with the equipped skins when the scene is built: the card faces and
// back of the equipped card skin go to the deck managers before they build their decks, and
// the equipped board skin's picture to the table background.
#include <vector>

#include "Engine/Core/Component.h"
#include "Scripts/Core/BoardSkinPack.h"
#include "Scripts/Core/CardSkinPack.h"

namespace zuv {

class DeckManager;
class MultiplayerDeckManager;
class SpriteRenderer;

class SkinLoader : public Behaviour {
public:
    /// Each one optional: the bot table's dealer, the networked match's dealer, the background.
    Ref<DeckManager> deckManager;
    Ref<MultiplayerDeckManager> mpDeckManager;
    Ref<SpriteRenderer> tableBackground;
    std::vector<CardSkinPack> allCardSkins;
    std::vector<BoardSkinPack> allBoardSkins;

    void Awake() override;

    /// Applies the packs whose ids match the stored equipped ids; without a match the scene's
    /// own sprites stay.
    void ApplySkins();
};

}  // namespace zuv
