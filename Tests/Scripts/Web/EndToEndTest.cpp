// The client against the real stand-in game API, in-process on an ephemeral 127.0.0.1 port:
// registration from the form, the token stored, balance, assets and points synchronised, a
// purchase, a points submission, and the leaderboard panel showing the new player.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/SceneManager.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Scenes/Prefabs/LeaderboardPanel.h"
#include "Scenes/Prefabs/RegistrationForm.h"
#include "Scripts/Core/EconomyAPI.h"
#include "Scripts/Core/GameEconomy.h"
#include "Scripts/Core/LeaderboardAPI.h"
#include "Scripts/Core/PlayerStats.h"
#include "Scripts/UI/GemDisplay.h"
#include "Scripts/UI/LeaderboardRowUI.h"
#include "Scripts/UI/RegistrationController.h"
#include "Scripts/UI/ScoreDisplayUI.h"
#include "Tests/Engine/Platform/LocalHttpServer.h"
#include "Tests/Scripts/Web/WebFixture.h"
#include "Tools/zuv-api/Service/ApiServer.h"

namespace zuv::test {
namespace {

// Both scenes build their interface under this root. Its name is the first segment of the paths
// passed to w.Click, w.Find and w.Text, so renaming it breaks those lookups.
GameObject* MakeCanvas() {
    GameObject* canvas = CreateUIObject("Canvas", nullptr);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    return canvas;
}

// The text is set to "-" before the label component is added, so a later "0" or "1000" shows that
// the component wrote it and is not left over from the scene.
template <class Label>
void MakeLabel(const char* name, GameObject* canvas, float y) {
    GameObject* g = CreateUIObject(name, canvas);
    RectTransform::Of(g)->anchoredPosition = {0, y};
    g->AddComponent<Text>()->text = "-";
    g->AddComponent<Label>();
}

// Runs the server and the client in one process. The scenes are registered in SetUp, but their
// builders run only when a scene is loaded, by the test or by the client after registration.
class EndToEndTest : public WebTest {
protected:
    void SetUp() override {
        WebTest::SetUp();
        ZuvApi::ApiConfig config;
        config.dbPath = (w.dataDir() / "api.db").string();
        config.logSink = [](const std::string&) {};
        server = std::make_unique<ZuvApi::ApiServer>(config);
        std::string error;
        ASSERT_TRUE(server->Start(error)) << error;
        // Must come after Start, because the port is read from the running server.
        UseBase("http://127.0.0.1:" + std::to_string(server->Port()));

        // GameEconomy is created only in this scene. The steps after the change to MainMenu still
        // reach it through GameEconomy::Instance, so they depend on it outliving the scene.
        SceneRegistry::Register("WebPractice", [] {
            BuildRegistrationForm(MakeCanvas());
            GameObject::Create("GameEconomy")->AddComponent<GameEconomy>();
        });
        SceneRegistry::Register("MainMenu", [] {
            GameObject* canvas = MakeCanvas();
            MakeLabel<GemDisplay>("Gems", canvas, 800);
            MakeLabel<ScoreDisplayUI>("Score", canvas, 700);
            // The panel stays inactive until the points have been submitted. It asks for its rows
            // in its first frame, so an active panel would load the board too early to show the 50
            // points.
            BuildLeaderboardPanel(canvas)->SetActive(false);
            // The purchase and the points submission are coroutines and need a component to run
            // on; this object gives them one.
            GameObject::Create("Table")->AddComponent<RequestHost>();
        });
    }
    void TearDown() override {
        // Closing the client's kept-alive connections first lets the server stop at once.
        HttpClient::Current().SetTransport(MakeCurlTransport());
        // The server stops before the base fixture is torn down, because its database file lies in
        // that fixture's data directory.
        server->Stop();
        WebTest::TearDown();
    }

    // Runs the world until no request is in flight and the condition holds; the condition is not
    // evaluated while a request is pending. An idle client alone does not prove that a step has
    // happened, so most callers pass a condition that only the awaited answer makes true.
    bool Pump(const std::function<bool()>& done) {
        return zuv::testing::PumpUntil(w.world, [&] { return HttpClient::Current().InFlight() == 0 && done(); });
    }

    std::unique_ptr<ZuvApi::ApiServer> server;
};

// The steps form one chain: the purchase and the submission act for the player registered at the
// start, and the expected numbers build on earlier ones, 1000 - 400 = 600 gems and 0 + 50 = 50
// points.
TEST_F(EndToEndTest, RegisterSynchroniseBuySubmitAndSeeTheLeaderboard) {
    w.Load("WebPractice");
    ASSERT_TRUE(Pump([] { return true; }));
    EXPECT_TRUE(Logged(LogLevel::Info, "Not registered yet: the gems, assets and points are not fetched"));
    EXPECT_TRUE(LinesStartingWith("Fetch").empty()) << "no token yet, so nothing is asked and nothing refused";

    w.RunFor(2.5);
    RegistrationController::Instance->OpenRegistration();
    w.RunFor(0.5);
    ASSERT_TRUE(w.Click("Canvas/RegistrationForm/DetailsPanel/UsernameInput"));
    w.Type("Kasun");
    ASSERT_TRUE(w.Click("Canvas/RegistrationForm/DetailsPanel/PhoneInput"));
    w.Type("77 123 4567");  // the field keeps the digits
    ASSERT_TRUE(w.Click("Canvas/RegistrationForm/DetailsPanel/SubmitButton"));
    // The scene change and the stored balance are separate results of registration, so both are
    // awaited before the values below are read.
    ASSERT_TRUE(Pump([] { return SceneManager::ActiveSceneName() == "MainMenu" && PlayerPrefs::GetInt("PlayerGems") == 1000; }));

    const std::string token = PlayerPrefs::GetString("AccessToken");
    EXPECT_FALSE(token.empty());
    EXPECT_GT(PlayerPrefs::GetInt("UserId"), 0);
    EXPECT_EQ(PlayerPrefs::GetString("Username"), "Kasun");
    // The nine digits kept by the field, 771234567, are stored with a leading 0.
    EXPECT_EQ(PlayerPrefs::GetString("Mobile"), "0771234567");
    EXPECT_EQ(PlayerPrefs::GetInt("IsRegisteredUser"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Owned_default_card"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Owned_default_board"), 1);
    EXPECT_EQ(PlayerStats::TotalScore(), 0);
    EXPECT_EQ(w.Text("Canvas/Gems"), "1000");
    EXPECT_EQ(w.Text("Canvas/Score"), "0");

    // A purchase, then the next synchronisation confirms it.
    auto* table = w.Get<RequestHost>("Table");
    bool bought = false;
    table->StartCoroutine(EconomyAPI::BuyAsset("classic_card", "card", "classic_card", 400, [&] { bought = true; }, {}));
    ASSERT_TRUE(Pump([&] { return bought; }));
    // The purchase call leaves the local count to its caller, so the price is taken off here and
    // the label follows at once.
    GameEconomy::Instance->DeductLocalGems(400);
    EXPECT_EQ(w.Text("Canvas/Gems"), "600");
    // The deduction has already stored 600. Overwriting it with -1 means that the 600 awaited
    // below can only come from the server's answer.
    PlayerPrefs::SetInt("PlayerGems", -1);
    GameEconomy::Instance->RefreshBalance();
    ASSERT_TRUE(Pump([] { return PlayerPrefs::GetInt("PlayerGems") == 600; }));
    EXPECT_EQ(PlayerPrefs::GetInt("Owned_classic_card"), 1);

    // A won match's points.
    bool submitted = false;
    table->StartCoroutine(LeaderboardAPI::SubmitScore(50, [&] { submitted = true; }, {}));
    ASSERT_TRUE(Pump([&] { return submitted; }));
    EXPECT_EQ(PlayerStats::TotalScore(), 50);
    EXPECT_EQ(w.Text("Canvas/Score"), "50");

    // The leaderboard shows the new player.
    w.Find("Canvas/LeaderboardPanel")->SetActive(true);
    // Rows appear only after the panel's first frame has sent its request and the answer has
    // arrived. Waiting for an idle client alone could end before that request starts.
    ASSERT_TRUE(Pump([&] { return w.Find("Canvas/LeaderboardPanel/Board/Viewport/Content")->childCount() == 1; }));
    auto* row = w.Find("Canvas/LeaderboardPanel/Board/Viewport/Content")->GetChild(0)->GetComponent<LeaderboardRowUI>();
    EXPECT_EQ(row->nameText->text, "Kasun");
    EXPECT_EQ(row->scoreText->text, "50");
    EXPECT_TRUE(row->rankBackground->enabled()) << "first place has the gold medal";

    // The access token must not appear in a log line. The earlier check that it is not empty
    // matters here too, since an empty string would be found in any text.
    for (const LogLine& l : w.log.Lines()) EXPECT_EQ(l.text.find(token), std::string::npos) << l.text;
}

}  // namespace
}  // namespace zuv::test
