// The skin loader on its own: both dealers and the background take the packs whose ids
// equal the stored ones, at creation, before any dealer's first frame builds its deck.
#include <gtest/gtest.h>

#include "Engine/Gfx/Resources.h"
#include "Engine/Gfx/SpriteRenderer.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Scenes/Prefabs/Skins.h"
#include "Scripts/Core/DeckManager.h"
#include "Scripts/Core/SkinLoader.h"
#include "Scripts/Multiplayer/MultiplayerDeckManager.h"
#include "Tests/Support/TestWorld.h"

namespace zuv::test {
namespace {

// The stored ids are written before the scene is built, and no frame is stepped before the checks,
// so the sprites compared here can only have been set while the scene came up. mpDeckManager is
// assigned after BuildSkinLoader has returned but still inside the SceneBuild scope. The checks on
// mpDeck therefore hold only if the loader applies its packs when that scope closes, not while it
// is being built.
TEST(SkinLoaderTest, DressesBothDealersAndTheBackgroundWithTheEquippedPacks) {
    TestWorld w;
    PlayerPrefs::SetString(WalletItem::KEY_CARD, "royal_card");
    PlayerPrefs::SetString(WalletItem::KEY_BOARD, "green_board");
    DeckManager* deck = nullptr;
    MultiplayerDeckManager* mpDeck = nullptr;
    SpriteRenderer* board = nullptr;
    {
        SceneBuild build(w.world);
        deck = GameObject::Create("DeckManager")->AddComponent<DeckManager>();
        mpDeck = GameObject::Create("MultiplayerDeckManager")->AddComponent<MultiplayerDeckManager>();
        board = GameObject::Create("Board")->AddComponent<SpriteRenderer>();
        BuildSkinLoader(deck, board)->mpDeckManager = mpDeck;
    }

    const std::vector<const Sprite*> royal = Resources::Get().GetSprites("royal_card");
    // Stops here if the pack is missing: two empty lists would compare equal and the checks below
    // would pass without proving anything.
    ASSERT_EQ(royal.size(), 32u);
    EXPECT_EQ(deck->allCardSprites, royal);
    EXPECT_EQ(mpDeck->allCardSprites, royal);
    EXPECT_EQ(deck->cardBackSprite, Resources::Get().GetSprite("card_back_royal"));
    EXPECT_EQ(mpDeck->cardBackSprite, Resources::Get().GetSprite("card_back_royal"));
    EXPECT_EQ(board->sprite, Resources::Get().GetSprite("boards/board_green"));
}

TEST(SkinLoaderTest, WithoutStoredIdsTheDefaultPacksApplyAndAbsentTargetsAreSkipped) {
    TestWorld w;
    // The lambda closes the SceneBuild scope before the loader is used, so the log line and the
    // pack lists are read from a loader that has already woken with both of its targets null.
    SkinLoader* loader = [&] {
        SceneBuild build(w.world);
        return BuildSkinLoader(nullptr, nullptr);
    }();
    EXPECT_TRUE(w.log.ContainsExact("Loading Skins... Card: default_card, Board: default_board"));
    ASSERT_EQ(loader->allCardSkins.size(), 3u);
    ASSERT_EQ(loader->allBoardSkins.size(), 3u);
    for (const CardSkinPack& pack : loader->allCardSkins) {
        SCOPED_TRACE(pack.id);
        EXPECT_EQ(pack.faceSprites.size(), 32u);
        EXPECT_NE(pack.cardBack, nullptr);
    }
    for (const BoardSkinPack& pack : loader->allBoardSkins) EXPECT_NE(pack.backgroundSprite, nullptr) << pack.id;
}

}  // namespace
}  // namespace zuv::test
