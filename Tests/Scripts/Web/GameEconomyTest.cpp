// The gem store and the points total: the synchronisation at creation and after
// registration, the one store that outlives scenes, local deductions, and the two labels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Text.h"
#include "Scripts/Core/GameEconomy.h"
#include "Scripts/Core/PlayerStats.h"
#include "Scripts/UI/GemDisplay.h"
#include "Scripts/UI/ScoreDisplayUI.h"
#include "Tests/Engine/Platform/TempDir.h"
#include "Tests/Scripts/Web/WebFixture.h"

namespace zuv::test {
namespace {

// The fake transport is given its answers by full address and the tests compare sent addresses
// with these strings, so query order and letter case count, including gametype here against
// gameType in the points address.
const std::string kGems = kFakeBase + "/api/gems/coins?gametype=zuv&platformname=mobile";
const std::string kAssets = kFakeBase + "/api/assets?gametype=zuv&platformname=mobile";
const std::string kPoints = kFakeBase + "/api/users/points/total?gameType=zuv";

// Drives GameEconomy through a fake transport. A test stores the starting values, sets the
// answers, creates the store, attaches listeners and then calls Settle, which lets the answers
// arrive.
class GameEconomyTest : public WebTest {
protected:
    // With a token stored, creating a GameEconomy synchronises at once. A test of the unregistered
    // state has to delete the key before it makes the store.
    GameEconomyTest() { PlayerPrefs::SetString("AccessToken", "tok-5a6b7c8d"); }
    // The requests go out while the component is being added, before a frame runs, so answers
    // should be set first. Listeners may be attached afterwards, because the answers are not
    // handled until Settle.
    GameEconomy* MakeEconomy() { return GameObject::Create("GameEconomy")->AddComponent<GameEconomy>(); }

    // The scene text is written before the label component is added; in the other order it would
    // overwrite whatever the component shows on creation.
    template <class Label>
    Text* MakeLabel(const std::string& name, const std::string& sceneText) {
        GameObject* g = GameObject::Create(name);
        Text* text = g->AddComponent<Text>();
        text->text = sceneText;
        g->AddComponent<Label>();
        return text;
    }

    // Sets one answer for each request of a synchronisation. Calling it again replaces the earlier
    // answers for the same addresses, which lets a test follow a failed round with a good one.
    void AnswerSync(const std::string& gems, const std::string& assets, const std::string& points) {
        fake.Answer(kGems, 200, gems);
        fake.Answer(kAssets, 200, assets);
        fake.Answer(kPoints, 200, points);
    }

    FakeHttpTransport& fake = Fake();
};

TEST_F(GameEconomyTest, CreationLoadsTheStoredCountAndSynchronisesAllThree) {
    PlayerPrefs::SetInt("PlayerGems", 250);
    // This asset is missing from the server's list below, yet its flag is still 1 at the end: a
    // synchronisation adds flags and does not clear those already stored.
    PlayerPrefs::SetInt("Owned_c", 1);
    AnswerSync(R"({"userId":1,"coin":1000})", R"({"assets":[{"assetId":"a"},{"assetId":"b"}]})", "300");
    std::vector<int> gemEvents, scoreEvents;
    const uint32_t id = PlayerStats::OnScoreChanged.AddListener([&](int s) { scoreEvents.push_back(s); });

    GameEconomy* economy = MakeEconomy();
    economy->OnGemsChanged.AddListener([&](int g) { gemEvents.push_back(g); });
    EXPECT_EQ(economy->GetGems(), 250) << "loaded without an event";
    EXPECT_EQ(GameEconomy::Instance.Get(), economy);
    ASSERT_EQ(fake.Sent().size(), 3u);
    EXPECT_EQ(fake.Sent()[0].url, kGems);
    EXPECT_EQ(fake.Sent()[1].url, kAssets);
    EXPECT_EQ(fake.Sent()[2].url, kPoints);
    Settle();

    EXPECT_EQ(economy->GetGems(), 1000);
    // Exactly one event is expected: the count of 250 loaded at creation raises none, and the
    // answer of 1000 raises one.
    EXPECT_EQ(gemEvents, std::vector<int>{1000});
    EXPECT_EQ(scoreEvents, std::vector<int>{300});
    EXPECT_EQ(PlayerStats::TotalScore(), 300);
    for (const char* key : {"Owned_a", "Owned_b", "Owned_c"}) EXPECT_EQ(PlayerPrefs::GetInt(key), 1) << key;
    EXPECT_TRUE(Logged(LogLevel::Info, "Synced Assets: Found 2 items."));
    EXPECT_TRUE(Logged(LogLevel::Info, "Synced Score: 300"));

    // What was stored reached the file.
    PlayerPrefs::Close();
    PlayerPrefs::Open(w.dataDir());
    EXPECT_EQ(PlayerPrefs::GetInt("PlayerGems"), 1000);
    EXPECT_EQ(PlayerPrefs::GetInt("Owned_b"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("UserTotalScore"), 300);
    // The score event belongs to PlayerStats and outlives this test, while the listener refers to
    // a local vector, so it must be removed before the function returns.
    PlayerStats::OnScoreChanged.RemoveListener(id);
}

TEST_F(GameEconomyTest, FailedOrUnreadableAnswersChangeNothing) {
    PlayerPrefs::SetInt("PlayerGems", 40);
    PlayerPrefs::SetInt("UserTotalScore", 9);
    // Three kinds of failure at once: a refused request, a connection that fails, and a success
    // status whose body cannot be read. The stored 40 gems and 9 points must survive all of them.
    fake.Answer(kGems, 401, "");
    fake.Fail(kAssets, "Couldn't connect to server");
    fake.Answer(kPoints, 200, "{not json");
    GameEconomy* economy = MakeEconomy();
    int events = 0;
    economy->OnGemsChanged.AddListener([&](int) { ++events; });
    Settle();
    EXPECT_EQ(economy->GetGems(), 40);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(PlayerStats::TotalScore(), 9);
    EXPECT_EQ(LinesStartingWith("Synced").size(), 0u);

    // An empty asset list still saves, and reports no items.
    AnswerSync(R"({"coin":7})", R"({"assets":[]})", "11");
    economy->RefreshBalance();
    Settle();
    // The new values replace the old ones and are not added to them: 40 becomes 7 here, and 9
    // points become 11.
    EXPECT_EQ(economy->GetGems(), 7);
    EXPECT_EQ(PlayerStats::TotalScore(), 11);
    EXPECT_TRUE(Logged(LogLevel::Info, "Synced Assets: Found 0 items."));
}

TEST_F(GameEconomyTest, BeforeRegistrationNothingIsAskedAndTheStoredValuesStay) {
    PlayerPrefs::DeleteKey("AccessToken");
    PlayerPrefs::SetInt("PlayerGems", 40);
    PlayerPrefs::SetInt("UserTotalScore", 9);
    GameEconomy* economy = MakeEconomy();
    economy->RefreshBalance();
    Settle();
    EXPECT_TRUE(fake.Sent().empty());
    EXPECT_EQ(economy->GetGems(), 40);
    EXPECT_EQ(PlayerStats::TotalScore(), 9);
    // The first line comes from the store's creation and the second from the RefreshBalance call.
    EXPECT_EQ(LinesStartingWith("Not registered yet").size(), 2u) << "one line for each synchronisation";
    for (const LogLine& line : w.log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;

    // Registration stores the token; the next synchronisation asks with it.
    PlayerPrefs::SetString("AccessToken", "tok-5a6b7c8d");
    AnswerSync(R"({"coin":70})", "{}", "3");
    economy->RefreshBalance();
    Settle();
    // The two earlier attempts sent nothing, so these three requests all belong to the round after
    // the token was stored, and the first is the gem request.
    ASSERT_EQ(fake.Sent().size(), 3u);
    EXPECT_EQ(*fake.Sent()[0].Header("Authorization"), "Bearer tok-5a6b7c8d");
    EXPECT_EQ(economy->GetGems(), 70);
}

TEST_F(GameEconomyTest, AHugeAssetListStoresABoundedSetOfFlags) {
    // 200,000 ids, with two that are far too long and one repeated, as a hostile server may send.
    const std::string longId(GameEconomy::MAX_ASSET_ID_BYTES + 1, 'L');
    // The list holds one id of 129 bytes, then s0 to s199999, then one of 130 bytes: 200002
    // entries, of which the first and last exceed the limit of 128.
    std::string body = R"({"assets":[{"assetId":")" + longId + R"("},{"assetId":"s0"})";
    for (int i = 1; i < 200000; ++i) body += R"(,{"assetId":"s)" + std::to_string(i) + R"("})";
    body += R"(,{"assetId":")" + longId + "x" + R"("}]})";
    AnswerSync("{}", body, "0");
    MakeEconomy();
    Settle();
    EXPECT_TRUE(Logged(LogLevel::Info, "Synced Assets: Found 200002 items."));
    EXPECT_TRUE(Logged(LogLevel::Warning, "Synced Assets: left out 2 ids longer than 128 bytes"));
    // The total here is counted after the overlong ids are dropped: 200002 - 2 = 200000. The first
    // 1000 of those are s0 to s999, so s1000 is the first id without a flag.
    EXPECT_TRUE(Logged(LogLevel::Warning, "Synced Assets: stored the first 1000 of 200000 ids; the rest are left out"));
    EXPECT_EQ(LinesStartingWith("Synced Assets: ").size(), 3u) << "one line each, not one per id";
    EXPECT_EQ(PlayerPrefs::GetInt("Owned_s0"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Owned_s999"), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("Owned_s1000"));
    EXPECT_FALSE(PlayerPrefs::HasKey("Owned_" + longId));

    // The file holds what was stored and nothing more.
    const std::string saved = testing::ReadFile(PlayerPrefs::FilePath());
    size_t flags = 0;
    // The search text includes the opening quote, so it counts keys that begin with Owned_ and not
    // the same letters further inside a string.
    for (size_t at = saved.find("\"Owned_"); at != std::string::npos; at = saved.find("\"Owned_", at + 1)) ++flags;
    EXPECT_EQ(flags, 1000u);
}

TEST_F(GameEconomyTest, ASecondStoreDestroysItsObjectAndStartsNothing) {
    AnswerSync("{}", "{}", "0");
    GameEconomy* first = MakeEconomy();
    Settle();
    // Taken after the first store has finished its synchronisation, so an unchanged number later
    // means that the second store sent no request.
    const size_t sent = fake.Sent().size();
    GameObject* copy = GameObject::Create("GameEconomy");
    copy->AddComponent<GameEconomy>();
    // The duplicate's object is gone only after a frame has run, so the checks on the name lookup
    // and the number of stores come after this step.
    w.Step();
    EXPECT_EQ(fake.Sent().size(), sent);
    EXPECT_EQ(GameEconomy::Instance.Get(), first);
    EXPECT_EQ(w.world.Find("GameEconomy"), first->gameObject());
    EXPECT_EQ(w.world.FindObjectsOfType<GameEconomy>().size(), 1u);

    // The store outlives a scene load; its sequences run on it.
    SceneRegistry::Register("WebEmpty", [] {});
    w.Load("WebEmpty");
    w.Step();
    EXPECT_EQ(GameEconomy::Instance.Get(), first);
}

TEST_F(GameEconomyTest, DeductionHasNoLowerBound) {
    PlayerPrefs::SetInt("PlayerGems", 300);
    // The failed gem request leaves the stored 300 in place, so the deduction gives 300 - 500 =
    // -200, which is stored and announced without being raised to 0.
    fake.Answer(kGems, 500, "");
    GameEconomy* economy = MakeEconomy();
    Settle();
    std::vector<int> events;
    economy->OnGemsChanged.AddListener([&](int g) { events.push_back(g); });
    economy->DeductLocalGems(500);
    EXPECT_EQ(economy->GetGems(), -200);
    EXPECT_EQ(PlayerPrefs::GetInt("PlayerGems"), -200);
    EXPECT_EQ(events, std::vector<int>{-200});
}

TEST_F(GameEconomyTest, TheGemLabelFollowsTheStoreFromItsFirstFrameInPlainDigits) {
    Text* early = MakeLabel<GemDisplay>("EarlyGems", "--");
    w.Step();  // its first frame passes with no store
    AnswerSync(R"({"coin":1234567})", "{}", "0");
    MakeEconomy();
    // Made after the store but before its answer is handled, so this label receives the change to
    // 1234567. The earlier label had its first frame without a store and stays as it was.
    Text* label = MakeLabel<GemDisplay>("Gems", "--");
    Settle();
    EXPECT_EQ(label->text, "1234567");
    EXPECT_EQ(early->text, "--") << "a label made before the store never changes";
    GameEconomy::Instance->DeductLocalGems(67);
    EXPECT_EQ(label->text, "1234500");

    // Subscribed while inactive too, and unsubscribed when destroyed.
    label->gameObject()->SetActive(false);
    // An inactive gem label still follows the store: 1234500 - 500 = 1234000. The score label
    // behaves differently and drops its subscription while disabled.
    GameEconomy::Instance->DeductLocalGems(500);
    EXPECT_EQ(label->text, "1234000");
    const size_t listeners = GameEconomy::Instance->OnGemsChanged.listenerCount();
    Destroy(label->gameObject());
    w.Step();
    // Destroy takes effect during the frame, so the count is read after the step. A listener left
    // behind would keep the number unchanged.
    EXPECT_EQ(GameEconomy::Instance->OnGemsChanged.listenerCount(), listeners - 1);
}

TEST_F(GameEconomyTest, TheScoreLabelGroupsThousandsAndRereadsTheStoreWhenEnabled) {
    PlayerPrefs::SetInt("UserTotalScore", 1234567);
    Text* label = MakeLabel<ScoreDisplayUI>("Score", "");
    // The label reads the stored total as soon as it is added, with no frame run and no score
    // event.
    EXPECT_EQ(label->text, "1,234,567");
    PlayerStats::SetScore(-1500);
    EXPECT_EQ(label->text, "-1,500");
    label->gameObject()->SetActive(false);
    PlayerStats::SetScore(999);
    EXPECT_EQ(label->text, "-1,500") << "not subscribed while disabled";
    // Written straight to the preferences, which raises no score event. The label can therefore
    // show 1,000 only by reading the store again when it is enabled.
    PlayerPrefs::SetInt("UserTotalScore", 1000);
    label->gameObject()->SetActive(true);
    EXPECT_EQ(label->text, "1,000");
}

}  // namespace
}  // namespace zuv::test
