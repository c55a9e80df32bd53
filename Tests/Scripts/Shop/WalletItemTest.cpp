// A skin tile on its own, without the shop scene around it: where its label comes from with
// and without a localized label or a language manager, the purchase without a popup, the
// gem check without a toast or a gem store, and what the first frame stores.
#include <gtest/gtest.h>

#include "Engine/Platform/AppConfig.h"
#include "Tests/Support/FakeHttpTransport.h"
#include "Engine/Platform/HttpClient.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Scripts/Core/GameEconomy.h"
#include "Scripts/Core/WalletItem.h"
#include "Scripts/UI/LocalizationManager.h"
#include "Scripts/UI/LocalizedText.h"
#include "Tests/Support/TestWorld.h"

namespace zuv::test {
namespace {

// Every test gets its own world whose HTTP client answers from a fake transport. The app
// configuration is shared by the whole process, so SetUp keeps a copy and TearDown puts it back;
// otherwise the changed base address would leak into later tests.
class WalletItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = AppConfig::Current();
        AppConfig config = saved_;
        config.game_api_base = "http://127.0.0.1:9";
        AppConfig::SetCurrent(config);
        fake = &UseFakeTransport(w.world.Service<HttpClient>());
    }
    void TearDown() override { AppConfig::SetCurrent(saved_); }

    /// A tile with a button and its label; `localized` puts a localized label on the label's object.
    WalletItem* MakeTile(const std::string& id, bool localized) {
        GameObject* g = CreateUIObject("Tile_" + id, nullptr);
        GameObject* buttonObject = CreateUIObject("ActionButton", g);
        GameObject* labelObject = CreateUIObject("Label", buttonObject);
        Text* label = labelObject->AddComponent<Text>();
        if (localized) labelObject->AddComponent<LocalizedText>();
        auto* tile = g->AddComponent<WalletItem>();
        tile->skinID = id;
        // The price the gem cases are built around: 900 gems cover it, 399 fall one short.
        tile->gemCost = 400;
        tile->actionButton = buttonObject->AddComponent<Button>();
        tile->buttonText = label;
        // Runs the tile's first frame only after every field is set, so a returned tile has
        // already chosen its first label and tests can read it at once.
        w.Step();
        return tile;
    }
    int BuyRequests() const {
        int n = 0;
        // The comparison adds 1 or 0. Matching the end of the URL keeps the count independent of
        // the configured base address.
        for (const FakeHttpRecord& r : fake->Sent()) n += r.url.ends_with("/api/assets/buy");
        return n;
    }

    TestWorld w;
    FakeHttpTransport* fake = nullptr;

private:
    AppConfig saved_;
};

TEST_F(WalletItemTest, TheLabelComesFromTheLocalizerTheManagerOrTheKeyItself) {
    // With neither a localized label nor a language manager there is nothing to translate the key,
    // so the key itself becomes the text.
    WalletItem* bare = MakeTile("classic_card", false);
    EXPECT_EQ(bare->buttonText->text, "shop_buy");

    WalletItem* localized = MakeTile("royal_card", true);
    // MakeTile never assigns buttonLocalizer, so a set pointer shows that the tile found the
    // component on its label's object by itself.
    ASSERT_TRUE(localized->buttonLocalizer);
    EXPECT_EQ(localized->buttonLocalizer->key, "shop_buy");

    // The manager arrives after both tiles have run their first frame, so it can affect only the
    // SetButtonText calls below. The bare tile then takes text and font straight from the manager,
    // while the localized one passes the key on to its localizer, which fills in the text.
    GameObject::Create("LocalizationManager")->AddComponent<LocalizationManager>();
    bare->SetButtonText("wallet_select");
    EXPECT_EQ(bare->buttonText->text, "Select");
    EXPECT_EQ(bare->buttonText->font, LocalizationManager::Instance->GetCurrentFont());
    localized->SetButtonText("wallet_selected");
    EXPECT_EQ(localized->buttonLocalizer->key, "wallet_selected");
    EXPECT_EQ(localized->buttonText->text, "Selected");
}

TEST_F(WalletItemTest, ADefaultTileOwnsItsSkinFromItsFirstFrameWithoutSaving) {
    // This tile is built by hand without a button or label, so the first frame also has to cope
    // with both being null. Ownership is written to the preferences in memory; the missing file at
    // the end shows that nothing was flushed to disk.
    GameObject* g = CreateUIObject("Tile", nullptr);
    auto* tile = g->AddComponent<WalletItem>();
    tile->skinID = "default_board";
    tile->itemType = WalletItem::ItemType::BoardSkin;
    tile->isDefaultItem = true;
    w.Step();
    EXPECT_EQ(PlayerPrefs::GetInt("Owned_default_board"), 1);
    EXPECT_TRUE(tile->isOwned);
    EXPECT_TRUE(tile->isEquipped);
    EXPECT_FALSE(std::filesystem::exists(PlayerPrefs::FilePath()));
}

TEST_F(WalletItemTest, WithoutAPopupTheTileWarnsAndBuysAtOnce) {
    PlayerPrefs::SetInt(GameEconomy::PREF_GEMS, 900);
    GameObject::Create("GameEconomy")->AddComponent<GameEconomy>();
    WalletItem* tile = MakeTile("classic_card", false);
    // No frame is stepped after the click, so no answer has been handled yet. The checks see the
    // tile while its purchase is pending: one request out, the label at \"...\" and the button
    // locked against a second click.
    tile->OnClicked();
    EXPECT_TRUE(w.log.ContainsExact("ShopConfirmationPopup is missing in the scene!"));
    EXPECT_EQ(BuyRequests(), 1);
    EXPECT_EQ(tile->buttonText->text, "...");
    EXPECT_FALSE(tile->actionButton->interactable);
}

TEST_F(WalletItemTest, TooFewGemsWithoutAToastWarnsAndSendsNothing) {
    struct Case {
        const char* what;
        bool economy;
        int gems;
    };
    // The order of the cases matters. The world is shared by both, and a GameEconomy made for the
    // second case stays in it, so the case without a gem store has to come first.
    for (const Case& c : {Case{"no gem store", false, 0}, Case{"one gem short", true, 399}}) {
        SCOPED_TRACE(c.what);
        PlayerPrefs::SetInt(GameEconomy::PREF_GEMS, c.gems);
        if (c.economy && !GameEconomy::Instance) GameObject::Create("GameEconomy")->AddComponent<GameEconomy>();
        // Cleared for each case, so the warning from the first one cannot satisfy the check in the
        // second.
        w.log.Clear();
        WalletItem* tile = MakeTile("green_board", false);
        tile->TryBuyItem();
        EXPECT_TRUE(w.log.ContainsExact("ToastManager not found in scene."));
        EXPECT_EQ(BuyRequests(), 0);
        EXPECT_TRUE(tile->actionButton->interactable);
    }
}

}  // namespace
}  // namespace zuv::test
