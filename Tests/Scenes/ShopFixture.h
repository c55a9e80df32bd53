#pragma once
// A scene with the skin panel, its confirmation popup, a toast and the long-lived services,
// and a fixture whose gem store talks to the fake transport: tests choose the synchronised
// gem count and when (and how) each purchase is answered.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/SceneManager.h"
#include "Engine/Platform/AppConfig.h"
#include "Tests/Support/FakeHttpTransport.h"
#include "Engine/Platform/HttpClient.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/RectTransform.h"
#include "Scenes/Prefabs/Shop.h"
#include "Scenes/Prefabs/TableServices.h"
#include "Scenes/Prefabs/ToastAndPopups.h"
#include "Scenes/SceneCatalog.h"
#include "Scripts/Core/GameEconomy.h"
#include "Scripts/Core/WalletItem.h"
#include "Tests/Support/TestWorld.h"

namespace zuv::test {

inline const std::string kShopBase = "http://127.0.0.1:9";
inline const std::string kGemsUrl = kShopBase + "/api/gems/coins?gametype=zuv&platformname=mobile";
inline const std::string kAssetsUrl = kShopBase + "/api/assets?gametype=zuv&platformname=mobile";
inline const std::string kPointsUrl = kShopBase + "/api/users/points/total?gameType=zuv";
inline const std::string kBuyUrl = kShopBase + "/api/assets/buy";

inline constexpr const char* kShopScene = "ShopTestScene";
inline constexpr const char* kShop = "Canvas/ShopPanel";
inline constexpr const char* kPopup = "Canvas/ShopConfirmation/Overlay";
inline constexpr const char* kConfirm = "Canvas/ShopConfirmation/Overlay/Board/ConfirmButton";

/// The path of a skin's tile in the shop panel.
inline std::string TilePath(const std::string& id) {
    const bool card = id.ends_with("_card");
    return std::string(kShop) + "/Board/" + (card ? "Cards" : "Boards") + "/Tile_" + id;
}

/// The shop test scene: the long-lived services with the gem store, the shop panel, its
/// popup and a toast on one canvas.
inline void RegisterShopTestScene() {
    SceneRegistry::Register(kShopScene, [] {
        BuildTableServices();
        GameObject::Create("GameEconomy")->AddComponent<GameEconomy>();
        GameObject* canvas = GameObject::Create("Canvas");
        RectTransform::Of(canvas);
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();
        BuildShopPanel(canvas);
        BuildShopConfirmationPopup(canvas);
        BuildToast(canvas);
    });
}

class ShopTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedConfig_ = AppConfig::Current();
        AppConfig config = savedConfig_;
        config.game_api_base = kShopBase;
        AppConfig::SetCurrent(config);
        RegisterAllScenes();
        fake = &UseFakeTransport(w.world.Service<HttpClient>());
        RegisterShopTestScene();
    }
    void TearDown() override { AppConfig::SetCurrent(savedConfig_); }

    /// Opens the shop scene for a registered player, the server reporting `gems` and no owned assets.
    void Open(int gems) {
        PlayerPrefs::SetString("AccessToken", "tok-shop-0042");
        fake->Answer(kGemsUrl, 200, "{\"userId\":7,\"coin\":" + std::to_string(gems) + "}");
        fake->Answer(kAssetsUrl, 200, "{\"assets\":[]}");
        fake->Answer(kPointsUrl, 200, "0");
        w.Load(kShopScene);
        w.RunFor(0.2);
    }

    /// Taps a tile's button and, once the popup has scaled in, its confirm button.
    void BuyThroughPopup(const std::string& id) {
        OpenPopup(id);
        ASSERT_TRUE(w.Click(kConfirm));
    }
    void OpenPopup(const std::string& id) {
        ASSERT_TRUE(w.Click(TilePath(id) + "/ActionButton"));
        ASSERT_TRUE(w.Active(kPopup));
        w.RunFor(0.3);
    }

    int BuyRequests() const {
        int n = 0;
        for (const FakeHttpRecord& r : fake->Sent()) n += r.url == kBuyUrl;
        return n;
    }

    std::string Label(const std::string& id) { return w.Text(TilePath(id) + "/ActionButton/Label"); }
    bool Clickable(const std::string& id) {
        Button* b = w.Get<Button>(TilePath(id) + "/ActionButton");
        return b && b->interactable;
    }
    WalletItem* Tile(const std::string& id) { return w.Get<WalletItem>(TilePath(id)); }
    int Gems() { return GameEconomy::Instance ? GameEconomy::Instance->GetGems() : -1; }

    TestWorld w;
    FakeHttpTransport* fake = nullptr;

private:
    AppConfig savedConfig_;
};

}  // namespace zuv::test
