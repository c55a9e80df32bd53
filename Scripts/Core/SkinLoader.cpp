/*
 * Reads the two equipped ids from the preferences, finds their packs in the scene's lists and
 * copies the sprites to whichever targets are set. Cards and board are resolved separately, so a
 * missing pack for one does not hold back the other.
 */
#include "Scripts/Core/SkinLoader.h"

#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Gfx/SpriteRenderer.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Scripts/Core/DeckManager.h"
#include "Scripts/Core/WalletItem.h"
#include "Scripts/Multiplayer/MultiplayerDeckManager.h"

namespace zuv {

namespace {

// Gives a pointer into the caller's list, valid only while that list is unchanged; the first
// matching id wins.
template <class Pack>
const Pack* FindPack(const std::vector<Pack>& packs, const std::string& id) {
    for (const Pack& pack : packs)
        if (pack.id == id) return &pack;
    return nullptr;
}

// A template lets both deck managers share this code, as it needs only the two sprite members by
// name.
template <class Deck>
void DressDeck(Deck* deck, const CardSkinPack& pack) {
    if (!deck) return;
    deck->allCardSprites = pack.faceSprites;
    deck->cardBackSprite = pack.cardBack;
}

}  // namespace

void SkinLoader::Awake() { ApplySkins(); }

void SkinLoader::ApplySkins() {
    const std::string cardId = PlayerPrefs::GetString(WalletItem::KEY_CARD, WalletItem::DEFAULT_CARD);
    const std::string boardId = PlayerPrefs::GetString(WalletItem::KEY_BOARD, WalletItem::DEFAULT_BOARD);
    Log::Info("Loading Skins... Card: " + cardId + ", Board: " + boardId);

    if (const CardSkinPack* cards = FindPack(allCardSkins, cardId)) {
        DressDeck(deckManager.Get(), *cards);
        DressDeck(mpDeckManager.Get(), *cards);
    }
    if (const BoardSkinPack* board = FindPack(allBoardSkins, boardId))
        if (SpriteRenderer* background = tableBackground.Get()) background->sprite = board->backgroundSprite;
}

}  // namespace zuv
