// The equipped skins on both bot tables: the skin loader gives the dealer the equipped card
// skin's faces and back before the deck is built, and the board its background; ids without
// a pack (letter case counts) leave the scene's own sprites.
#include <gtest/gtest.h>

#include <algorithm>

#include "Engine/Gfx/Resources.h"
#include "Engine/Gfx/SpriteRenderer.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Scripts/Core/WalletItem.h"
#include "Tests/Scenes/TableSceneFixture.h"

namespace zuv::test {
namespace {

// Both helpers look at whatever scene is open at the moment, so a test has to call Open first.
class ShopSkinsTest : public TableSceneTest {
protected:
    const Sprite* Board() { return w.Get<SpriteRenderer>("Board")->sprite; }
    // Compares sprite addresses, not names or pixels, so a card passes only when it holds one of
    // the very sprites in the skin. An empty card list also gives true.
    static bool AllFrom(const std::vector<const Sprite*>& skin, const std::vector<CardObject*>& cards) {
        return std::all_of(cards.begin(), cards.end(), [&](CardObject* c) {
            return std::find(skin.begin(), skin.end(), c->frontSprite) != skin.end();
        });
    }
};

TEST_F(ShopSkinsTest, BothTablesDealTheEquippedCardSkinOnTheEquippedBoard) {
    for (const char* scene : {"GameScene", "PracticeScene"}) {
        SCOPED_TRACE(scene);
        // The ids have to be stored before Open, because the skins are loaded while the scene
        // starts.
        PlayerPrefs::SetString(WalletItem::KEY_CARD, "classic_card");
        PlayerPrefs::SetString(WalletItem::KEY_BOARD, "royal_board");
        // Without this, a line logged by the first scene could satisfy the check for the second.
        w.log.Clear();
        Open(scene);
        EXPECT_TRUE(w.log.ContainsExact("Loading Skins... Card: classic_card, Board: royal_board"));
        EXPECT_EQ(Board(), Resources::Get().GetSprite("boards/board_royal"));
        DealFirstBatch();
        const std::vector<CardObject*> cards = w.world.FindObjectsOfType<CardObject>();
        // Stops the test here if no cards were dealt, since both checks below would pass on an
        // empty list.
        ASSERT_EQ(cards.size(), 16u);
        EXPECT_TRUE(AllFrom(Resources::Get().GetSprites("classic_card"), cards));
        for (CardObject* c : cards) EXPECT_EQ(c->backSprite, Resources::Get().GetSprite("card_back_classic"));
    }
}

TEST_F(ShopSkinsTest, IdsWithoutAPackKeepTheScenesOwnSprites) {
    struct Case {
        const char* card;
        const char* board;
    };
    // The first pair differs from the working ids of the test above only in its capitals; the
    // second pair resembles no pack at all.
    for (const Case& c : {Case{"Classic_Card", "Royal_Board"}, Case{"removed_card", "removed_board"}}) {
        SCOPED_TRACE(c.card);
        PlayerPrefs::SetString(WalletItem::KEY_CARD, c.card);
        PlayerPrefs::SetString(WalletItem::KEY_BOARD, c.board);
        w.log.Clear();
        Open("GameScene");
        EXPECT_TRUE(w.log.ContainsExact(std::string("Loading Skins... Card: ") + c.card + ", Board: " + c.board));
        // The log was cleared for this case, so one line means the loader ran once for this Open.
        EXPECT_EQ(w.log.Count("Loading Skins"), 1);
        EXPECT_EQ(Board(), Resources::Get().GetSprite("boards/board_default"));
        DealFirstBatch();
        EXPECT_TRUE(AllFrom(Resources::Get().GetSprites("default_card"), w.world.FindObjectsOfType<CardObject>()));
        EXPECT_EQ(DeckManager::Instance->cardBackSprite, Resources::Get().GetSprite("card_back_default"));
    }
}

}  // namespace
}  // namespace zuv::test
