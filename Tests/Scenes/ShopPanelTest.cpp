// The skin panel through taps: the fresh-install look, buying behind the confirmation popup
// with exactly enough gems, the gem toast, equipping one kind of skin, failed purchases, and
// purchase answers that arrive after the panel closed or the scene was left.
#include <gtest/gtest.h>

#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"
#include "Scenes/Prefabs/Skins.h"
#include "Scripts/UI/LocalizationManager.h"
#include "Scripts/UI/LocalizationTables.h"
#include "Scripts/UI/ShoppingConfirmationPopup.h"
#include "Tests/Scenes/ShopFixture.h"

namespace zuv::test {
namespace {

// The fake transport leaves a purchase open until fake->Answer is called, so the tests can look at
// the tiles between request and answer, or take the panel or the scene away first. A purchase runs
// from the tile's button through the popup's confirm button to a POST, and a good answer then
// lowers the gem count, stores Owned_ plus the skin's id, and writes the equipped skin under the
// key for its kind. Skins seeded as owned must be in PlayerPrefs before Open, as the tiles take
// their labels from there. Both the tiles and the store are checked, since an answer has to count
// even when no tile is left to show it.
std::string Sinhala(const std::string& key) {
    for (const TranslationRow& row : TranslationRows())
        if (row.key == key) return std::string(row.sinhala);
    // A key without a row comes back unchanged, so a failed comparison shows the key itself.
    return key;
}

TEST_F(ShopTest, FreshInstallOwnsAndEquipsTheDefaultsAndPricesTheRest) {
    // The server reports no owned assets, so the ownership of the two default skins has to come
    // from the game itself.
    Open(1000);
    struct Expect {
        const char* id;
        const char* label;
        bool clickable;
        bool priced;
        const char* price;
    };
    for (const Expect& e : {Expect{"default_card", "Selected", false, false, ""},
                            Expect{"classic_card", "Buy", true, true, "400"},
                            Expect{"royal_card", "Buy", true, true, "600"},
                            Expect{"default_board", "Selected", false, false, ""},
                            Expect{"green_board", "Buy", true, true, "400"},
                            Expect{"royal_board", "Buy", true, true, "600"}}) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(Label(e.id), e.label);
        EXPECT_EQ(Clickable(e.id), e.clickable);
        EXPECT_EQ(w.Active(TilePath(e.id) + "/PriceBadge"), e.priced);
        // The price text is compared just for skins on sale. Owned ones have their badge hidden,
        // and their empty price in the table is not used.
        if (e.priced) {
            EXPECT_EQ(w.Text(TilePath(e.id) + "/PriceBadge/Price"), e.price);
        }
    }
    EXPECT_EQ(PlayerPrefs::GetInt("Owned_default_card"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Owned_default_board"), 1);
    EXPECT_EQ(w.Text(std::string(kShop) + "/Board/Gems/Count"), "1000");
    EXPECT_FALSE(w.Active(kPopup));
}

TEST_F(ShopTest, ExactlyEnoughGemsBuysTheSkinBehindThePopupAndEquipsIt) {
    // Exactly the price of classic_card, the lowest count that may buy it. The next test takes the
    // other side of the limit with 399.
    Open(400);
    ASSERT_EQ(Gems(), 400);
    OpenPopup("classic_card");
    EXPECT_EQ(w.Text(std::string(kPopup) + "/Board/PriceRow/Price"), "400");
    EXPECT_EQ(w.Get<Image>(std::string(kPopup) + "/Board/Item")->sprite, Tile("classic_card")->itemSprite);
    // Opening the popup sends nothing; the request goes out with the confirm tap.
    EXPECT_EQ(BuyRequests(), 0);

    ASSERT_TRUE(w.Click(kConfirm));
    EXPECT_FALSE(w.Active(kPopup));
    ASSERT_EQ(BuyRequests(), 1);
    const FakeHttpRecord& sent = fake->Sent().back();
    EXPECT_EQ(sent.method, "POST");
    // The whole body is compared as text, so the order of the fields counts, as does coin being a
    // number without quotes.
    EXPECT_EQ(sent.body, R"({"type":"card","name":"classic_card","id":"classic_card","coin":400,"gametype":"zuv"})");
    // While the answer is awaited the tile shows dots and cannot be tapped, which keeps the same
    // skin from being ordered twice.
    EXPECT_EQ(Label("classic_card"), "...");
    EXPECT_FALSE(Clickable("classic_card"));

    fake->Answer(kBuyUrl, 200, R"({"success":true})");
    w.RunFor(0.1);
    EXPECT_EQ(Label("classic_card"), "Selected");
    EXPECT_FALSE(Clickable("classic_card"));
    EXPECT_FALSE(w.Active(TilePath("classic_card") + "/PriceBadge"));
    EXPECT_EQ(Label("default_card"), "Select");
    EXPECT_TRUE(Clickable("default_card"));
    // 400 gems less the price of 400. The count comes down with the answer, without a new sync
    // from the server.
    EXPECT_EQ(Gems(), 0);
    EXPECT_EQ(w.Text(std::string(kShop) + "/Board/Gems/Count"), "0");
    EXPECT_EQ(PlayerPrefs::GetInt("Owned_classic_card"), 1);
    EXPECT_EQ(PlayerPrefs::GetString(WalletItem::KEY_CARD), "classic_card");
    // Buying a card must not write the board key. With that key missing, the default board still
    // counts as the equipped one, as the next check shows.
    EXPECT_FALSE(PlayerPrefs::HasKey(WalletItem::KEY_BOARD));
    EXPECT_EQ(Label("default_board"), "Selected");
}

TEST_F(ShopTest, OneGemShortShowsTheToastAndSendsNothing) {
    Open(399);
    // The popup opens and accepts the confirm tap even with too few gems, so the count is checked
    // after confirming and not at the tile.
    BuyThroughPopup("classic_card");
    EXPECT_TRUE(w.Active("Canvas/Toast"));
    EXPECT_EQ(w.Text("Canvas/Toast/Message"), "Not enough gems!");
    EXPECT_EQ(BuyRequests(), 0);
    EXPECT_EQ(Label("classic_card"), "Buy");
    EXPECT_TRUE(Clickable("classic_card"));
    EXPECT_EQ(Gems(), 399);
}

TEST_F(ShopTest, EquippingABoardLeavesTheCardSkinAlone) {
    PlayerPrefs::SetInt("Owned_royal_card", 1);
    PlayerPrefs::SetInt("Owned_green_board", 1);
    PlayerPrefs::SetString(WalletItem::KEY_CARD, "royal_card");
    // The server lists no assets, so the Select label on green_board rests on the stored flag
    // alone. Zero gems show that equipping an owned skin costs nothing.
    Open(0);
    EXPECT_EQ(Label("green_board"), "Select");
    ASSERT_TRUE(w.Click(TilePath("green_board") + "/ActionButton"));
    // The button that opens the popup for a skin on sale equips an owned one at once.
    EXPECT_FALSE(w.Active(kPopup));
    EXPECT_EQ(PlayerPrefs::GetString(WalletItem::KEY_BOARD), "green_board");
    EXPECT_EQ(PlayerPrefs::GetString(WalletItem::KEY_CARD), "royal_card");
    EXPECT_EQ(Label("green_board"), "Selected");
    EXPECT_EQ(Label("default_board"), "Select");
    EXPECT_EQ(Label("royal_card"), "Selected");
    EXPECT_EQ(Label("default_card"), "Select");
    EXPECT_EQ(BuyRequests(), 0);
}

TEST_F(ShopTest, AFailedPurchaseMakesTheSkinBuyableAgain) {
    Open(1000);
    BuyThroughPopup("royal_board");
    fake->Answer(kBuyUrl, 402, R"({"error":"not enough gems"})");
    w.RunFor(0.1);
    EXPECT_TRUE(w.log.ContainsExact("Purchase failed."));
    EXPECT_TRUE(w.log.Contains("Asset Buy Failed: "));
    EXPECT_EQ(Label("royal_board"), "Buy");
    EXPECT_TRUE(Clickable("royal_board"));
    EXPECT_EQ(PlayerPrefs::GetInt("Owned_royal_board"), 0);
    // Still 1000 and not 400: a refused purchase must leave the price of 600 with the player.
    EXPECT_EQ(Gems(), 1000);
    EXPECT_FALSE(PlayerPrefs::HasKey(WalletItem::KEY_BOARD));
}

TEST_F(ShopTest, CancelAndCloseDismissThePopupWithoutBuying) {
    Open(1000);
    // The second pass also shows that dismissing the popup leaves the tile ready to open it again.
    for (const char* dismiss : {"CancelButton", "CloseButton"}) {
        SCOPED_TRACE(dismiss);
        OpenPopup("royal_card");
        ASSERT_TRUE(w.Click(std::string(kPopup) + "/Board/" + dismiss));
        EXPECT_FALSE(w.Active(kPopup));
    }
    EXPECT_EQ(BuyRequests(), 0);
    EXPECT_EQ(Label("royal_card"), "Buy");
}

TEST_F(ShopTest, ThePopupScalesInWithEachOpening) {
    Open(1000);
    GameObject* board = w.Find(std::string(kPopup) + "/Board");
    // Tapped directly and not through OpenPopup, which runs 0.3 seconds itself and would miss the
    // small starting scale.
    ASSERT_TRUE(w.Click(TilePath("royal_card") + "/ActionButton"));
    EXPECT_LT(board->transform().localScale.x, 0.5f);
    w.RunFor(0.3);
    EXPECT_NEAR(board->transform().localScale.x, 1.0f, 1e-4);
}

// The answer is handled on the long-lived gem store whatever became of the tile.
TEST_F(ShopTest, APurchaseAnsweredAfterThePanelClosedIsKept) {
    Open(1000);
    BuyThroughPopup("royal_board");
    ASSERT_TRUE(w.Click(std::string(kShop) + "/Board/CloseButton"));
    w.RunFor(0.3);
    ASSERT_FALSE(w.Active(kShop));

    // Reopened while the answer is awaited, the tile still waits instead of offering the skin again.
    w.Find(kShop)->SetActive(true);
    w.Step();
    // The wait outlives the panel being hidden. A tile that went back to Buy here could send a
    // second request for the same skin.
    EXPECT_EQ(Label("royal_board"), "...");
    EXPECT_FALSE(Clickable("royal_board"));
    // Hidden again, so that the answer below arrives with the panel closed.
    w.Find(kShop)->SetActive(false);

    fake->Answer(kBuyUrl, 200, R"({"success":true})");
    w.RunFor(0.1);
    EXPECT_EQ(PlayerPrefs::GetInt("Owned_royal_board"), 1);
    EXPECT_EQ(PlayerPrefs::GetString(WalletItem::KEY_BOARD), "royal_board");
    // 1000 - 600 = 400: the price is taken once, in step with the single request counted below.
    EXPECT_EQ(Gems(), 400);
    EXPECT_EQ(BuyRequests(), 1);

    w.Find(kShop)->SetActive(true);
    w.Step();
    EXPECT_EQ(Label("royal_board"), "Selected");
    EXPECT_FALSE(Clickable("royal_board"));
    EXPECT_FALSE(w.Active(TilePath("royal_board") + "/PriceBadge"));
    EXPECT_EQ(Label("default_board"), "Select");
}

TEST_F(ShopTest, APurchaseAnsweredAfterTheSceneWasLeftIsKept) {
    // A scene with nothing but one empty object, so no tile, popup or toast is there when the
    // answer arrives.
    SceneRegistry::Register("ShopTestElsewhere", [] { GameObject::Create("Elsewhere"); });
    Open(1000);
    BuyThroughPopup("classic_card");
    w.Load("ShopTestElsewhere");
    w.Step();
    fake->Answer(kBuyUrl, 200, R"({"success":true})");
    w.RunFor(0.1);
    EXPECT_EQ(PlayerPrefs::GetInt("Owned_classic_card"), 1);
    EXPECT_EQ(PlayerPrefs::GetString(WalletItem::KEY_CARD), "classic_card");
    // 1000 - 400 = 600, counted by the gem store that outlived the scene.
    EXPECT_EQ(Gems(), 600);

    // The server now reports the count after the purchase, in place of the 1000 given to Open.
    fake->Answer(kGemsUrl, 200, R"({"userId":7,"coin":600})");
    w.Load(kShopScene);
    w.RunFor(0.2);
    EXPECT_EQ(Label("classic_card"), "Selected");
    EXPECT_EQ(Label("default_card"), "Select");
}

TEST_F(ShopTest, TileLabelsFollowTheLanguage) {
    Open(1000);
    ASSERT_TRUE(LocalizationManager::Instance);
    LocalizationManager::Instance->SetLanguage(1);
    // Gives the labels a frame to follow the language. An owned tile and one on sale are both
    // checked, as they use different table keys.
    w.Step();
    EXPECT_EQ(Label("default_card"), Sinhala("wallet_selected"));
    EXPECT_EQ(Label("royal_card"), Sinhala("shop_buy"));
    EXPECT_EQ(w.Text(std::string(kShop) + "/Board/Title"), Sinhala("shop_title"));
}

}  // namespace
}  // namespace zuv::test
