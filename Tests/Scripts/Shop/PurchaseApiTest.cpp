// Buying skins in the shop scene against the real stand-in game API, in-process on an
// ephemeral 127.0.0.1 port: a registered player spends the starting gems down to exactly
// the last skin's price, and the server and the client agree on every count.
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "Tests/Engine/Platform/LocalHttpServer.h"
#include "Tests/Scenes/ShopFixture.h"
#include "Tools/zuv-api/Service/ApiServer.h"

namespace zuv::test {
namespace {

using Json = nlohmann::json;

// Runs the shop scene against a live ApiServer and compares both sides after each purchase. SetUp
// starts the server, points the game's config at its port, signs a player up over a separate
// httplib client and stores the token and user id in PlayerPrefs, all before a test loads the
// scene. Tests then click through Buy and wait in Pump for the game's own requests to finish.
// ServerGems asks the server directly, so its number does not depend on what the game believes.
class PurchaseApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedConfig_ = AppConfig::Current();
        ZuvApi::ApiConfig config;
        config.dbPath = (w.dataDir() / "api.db").string();
        config.logSink = [](const std::string&) {};
        server = std::make_unique<ZuvApi::ApiServer>(config);
        std::string error;
        ASSERT_TRUE(server->Start(error)) << error;
        AppConfig app = savedConfig_;
        // The port can be read only now that Start has succeeded.
        app.game_api_base = "http://127.0.0.1:" + std::to_string(server->Port());
        AppConfig::SetCurrent(app);
        client = std::make_unique<httplib::Client>("127.0.0.1", server->Port());

        const Json signup = {{"username", "Ishara"}, {"phoneNumber", "0771234567"}, {"countryCode", "+94"},
                             {"country", "Sri Lanka"}, {"platformName", "mobile"}, {"email", ""}};
        auto answer = client->Post("/api/users", signup.dump(), "application/json");
        // A failed connection gives an empty result, which the next line would dereference.
        ASSERT_TRUE(answer);
        const Json user = Json::parse(answer->body)["user"];
        token = user["authToken"].get<std::string>();
        PlayerPrefs::SetString("AccessToken", token);
        PlayerPrefs::SetInt("UserId", user["id"].get<int>());
        RegisterShopTestScene();
    }
    void TearDown() override {
        // The transport is replaced while the server still runs; the server stops after that.
        HttpClient::Current().SetTransport(MakeCurlTransport());
        server->Stop();
        AppConfig::SetCurrent(savedConfig_);
    }

    bool Pump(const std::function<bool()>& done) {
        // The condition is tested only once no request is in flight, so a label or count that
        // changes early cannot end the wait.
        return zuv::testing::PumpUntil(w.world, [&] { return HttpClient::Current().InFlight() == 0 && done(); });
    }
    int ServerGems() {
        auto answer = client->Get("/api/gems/coins?gametype=zuv&platformname=mobile", {{"Authorization", "Bearer " + token}});
        // -1 marks a missing answer or field, which keeps a failure distinct from a true balance
        // of 0.
        return answer ? Json::parse(answer->body).value("coin", -1) : -1;
    }
    int Gems() { return GameEconomy::Instance ? GameEconomy::Instance->GetGems() : -1; }

    void Buy(const std::string& id) {
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(w.Click(TilePath(id) + "/ActionButton"));
        w.RunFor(0.3);
        ASSERT_TRUE(w.Click(kConfirm));
    }
    std::string Label(const std::string& id) { return w.Text(TilePath(id) + "/ActionButton/Label"); }

    // Declared first and therefore destroyed last, after the server whose database lies in this
    // world's data folder.
    TestWorld w;
    std::unique_ptr<ZuvApi::ApiServer> server;
    std::unique_ptr<httplib::Client> client;
    std::string token;

private:
    AppConfig savedConfig_;
};

TEST_F(PurchaseApiTest, TheLastGemsBuyTheSkinThatCostsExactlyThatMuch) {
    w.Load(kShopScene);
    ASSERT_TRUE(Pump([this] { return Gems() == 1000; }));

    Buy("royal_card");
    ASSERT_TRUE(Pump([this] { return Label("royal_card") == "Selected"; }));
    // 1000 less 600 leaves 400, exactly the price of the green board bought next.
    EXPECT_EQ(Gems(), 400);
    EXPECT_EQ(ServerGems(), 400);

    Buy("green_board");
    ASSERT_TRUE(Pump([this] { return Label("green_board") == "Selected"; }));
    EXPECT_EQ(Gems(), 0);
    EXPECT_EQ(ServerGems(), 0);
    EXPECT_EQ(PlayerPrefs::GetString(WalletItem::KEY_CARD), "royal_card");
    EXPECT_EQ(PlayerPrefs::GetString(WalletItem::KEY_BOARD), "green_board");
    // Buying also equips, so the default skins lose their selection but stay owned: "Select", not
    // "Buy".
    EXPECT_EQ(Label("default_board"), "Select");
    EXPECT_EQ(Label("default_card"), "Select");

    // Nothing left: the toast, and the server is not asked.
    Buy("classic_card");
    EXPECT_EQ(w.Text("Canvas/Toast/Message"), "Not enough gems!");
    EXPECT_EQ(HttpClient::Current().InFlight(), 0u);
    EXPECT_EQ(Label("classic_card"), "Buy");

    // The next synchronisation agrees: both bought skins are owned on the server too.
    PlayerPrefs::DeleteKey("Owned_royal_card");
    PlayerPrefs::DeleteKey("Owned_green_board");
    // With both local marks deleted, a 1 can come back only through this refresh.
    GameEconomy::Instance->RefreshBalance();
    ASSERT_TRUE(Pump([] { return PlayerPrefs::GetInt("Owned_royal_card") == 1 && PlayerPrefs::GetInt("Owned_green_board") == 1; }));
    EXPECT_EQ(Gems(), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("Owned_classic_card"), 0);
}

}  // namespace
}  // namespace zuv::test
