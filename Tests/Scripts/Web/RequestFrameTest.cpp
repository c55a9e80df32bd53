// Every game API request as a recording server on 127.0.0.1 receives it: method, path and
// query with their letter case, the bearer header (also for an empty token, none on the
// registration), "Content-Type" only on the POSTs and the leaderboard list, compact UTF-8
// JSON bodies in declaration order; and the 30 s time-out every request carries.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Engine/Platform/PlayerPrefs.h"
#include "Scripts/Core/EconomyAPI.h"
#include "Scripts/Core/LeaderboardAPI.h"
#include "Scripts/UI/RegistrationController.h"
#include "Tests/Engine/Platform/LocalHttpServer.h"
#include "Tests/Scripts/Web/WebFixture.h"

namespace zuv::test {
namespace {

// Expected as the header value wherever a request must not carry that header at all, which keeps a
// missing header apart from one that is sent empty.
constexpr const char* kAbsent = "<absent>";

// One request: how to start it on a host, and what must then be seen of it. The target is the part
// after the base address, so the same row serves the local server and the fake transport, where
// the base is put in front of it.
struct FrameCase {
    const char* name;
    std::function<void(RequestHost& host)> start;
    std::string method;
    std::string target;
    bool authorised;
    bool json;  // "Content-Type: application/json"
    std::string body;
};

// The table is built on the first call and then shared. Its order matters: the fake transport test
// pairs the request at index i with the row at index i.
const std::vector<FrameCase>& FrameCases() {
    static const std::vector<FrameCase> cases = {
        {"gem balance", [](RequestHost& h) { h.StartCoroutine(EconomyAPI::FetchGemBalance({})); }, "GET",
         "/api/gems/coins?gametype=zuv&platformname=mobile", true, false, ""},
        {"owned assets", [](RequestHost& h) { h.StartCoroutine(EconomyAPI::FetchMyAssets({})); }, "GET",
         "/api/assets?gametype=zuv&platformname=mobile", true, false, ""},
        {"points total", [](RequestHost& h) { h.StartCoroutine(EconomyAPI::FetchUserPoints("zuv", {})); }, "GET",
         "/api/users/points/total?gameType=zuv", true, false, ""},
        {"purchase",
         [](RequestHost& h) { h.StartCoroutine(EconomyAPI::BuyAsset("royal_card", "card", "Royal Cards", 600, {}, {})); },
         "POST", "/api/assets/buy", true, true,
         R"({"type":"card","name":"Royal Cards","id":"royal_card","coin":600,"gametype":"zuv"})"},
        {"leaderboard", [](RequestHost& h) { h.StartCoroutine(LeaderboardAPI::FetchLeaderboard({}, {})); }, "GET",
         "/api/leaderboard?platformName=mobile&gameType=zuv&limit=50", true, true, ""},
        {"points submission", [](RequestHost& h) { h.StartCoroutine(LeaderboardAPI::SubmitScore(50, {}, {})); }, "POST",
         "/api/leaderboard/points", true, true, R"({"userId":7,"points":50,"platformName":"mobile","gameType":"zuv"})"},
        {"registration",
         [](RequestHost& h) {
             // The table runs more than once on the same host, so the form may already be there
             // from an earlier pass; reusing it keeps a single form on the object.
             auto* form = h.gameObject()->GetComponent<RegistrationController>();
             if (!form) form = h.gameObject()->AddComponent<RegistrationController>();
             form->CompleteRegistration("කසුන් \"K\"", "0771234567");
         },
         "POST", "/api/users", false, true,
         R"({"username":"කසුන් \"K\"","phoneNumber":"0771234567","countryCode":"+94","country":"LKR","platformName":"mobile","email":"filler"})"},
    };
    return cases;
}

class RequestFrameTest : public WebTest {};

TEST_F(RequestFrameTest, EachRequestArrivesExactlyAsFramed) {
    // With a stored token, and with none: the header is then "Bearer " alone (the server's
    // parser drops the trailing blank, so it reads "Bearer").
    for (const std::string token : {"tok-5e1f9a", ""}) {
        // Each token gets a server of its own, so the recorded requests of one pass cannot mix
        // with those of the other.
        zuv::testing::LocalHttpServer server([](httplib::Server& s) {
            s.set_keep_alive_max_count(1);  // so the server stops at once
            // The pattern matches every path, so a request with a wrong path is still answered and
            // recorded, and then fails in the target comparison with both texts shown.
            s.Get(".*", [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
            s.Post(".*", [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
        });
        UseBase(server.Url(""));
        PlayerPrefs::SetString("AccessToken", token);
        // This is the 7 that the points submission must carry as its "userId".
        PlayerPrefs::SetInt("UserId", 7);
        for (const FrameCase& c : FrameCases()) {
            SCOPED_TRACE(std::string(c.name) + (token.empty() ? ", no token" : ", with a token"));
            // Taken before the start so that exactly one more request can be demanded afterwards:
            // a request sent twice, or none at all, fails the row.
            const size_t before = server.ReceivedCount();
            c.start(*host);
            // Waits until nothing is in flight before the next row starts, so the last recorded
            // request belongs to this row.
            ASSERT_TRUE(zuv::testing::PumpUntil(w.world, [&] { return HttpClient::Current().InFlight() == 0; }));
            ASSERT_EQ(server.ReceivedCount(), before + 1);
            const zuv::testing::ReceivedRequest got = server.Received().back();
            EXPECT_EQ(got.method, c.method);
            EXPECT_EQ(got.target, c.target);
            // With the token "tok-5e1f9a" this expects "Bearer tok-5e1f9a", with the empty one
            // "Bearer"; the registration must have no such header in either pass.
            EXPECT_EQ(got.Header("Authorization"), c.authorised ? (token.empty() ? "Bearer" : "Bearer " + token) : kAbsent);
            EXPECT_EQ(got.Header("Content-Type"), c.json ? "application/json" : kAbsent);
            EXPECT_EQ(got.body, c.body);
        }
    }
}

TEST_F(RequestFrameTest, AnEmptyTokenIsSentAsBearerAloneAndEveryRequestTimesOutAt30Seconds) {
    // Switches to the fake transport before the first start, so that no request goes to a socket.
    // The fake shows the header as it was handed over, so the trailing blank after "Bearer" is
    // still visible.
    FakeHttpTransport& fake = Fake();
    // No frame runs between the starts, so all seven requests have to go out side by side in the
    // single step below. No token is stored here: the test relies on there being none.
    for (const FrameCase& c : FrameCases()) c.start(*host);
    w.Step();
    // Has to stop the test on a mismatch, because the loop indexes the sent records by the table's
    // size.
    ASSERT_EQ(fake.Sent().size(), FrameCases().size());
    for (size_t i = 0; i < FrameCases().size(); ++i) {
        const FakeHttpRecord& sent = fake.Sent()[i];
        SCOPED_TRACE(FrameCases()[i].name);
        EXPECT_EQ(sent.url, kFakeBase + FrameCases()[i].target);
        EXPECT_EQ(sent.timeoutSeconds, 30.0);
        // A null pointer means the header was not set, which is why the authorised branch checks
        // it before reading the text.
        const std::string* auth = sent.Header("Authorization");
        if (FrameCases()[i].authorised) {
            ASSERT_NE(auth, nullptr);
            EXPECT_EQ(*auth, "Bearer ");
        } else {
            EXPECT_EQ(auth, nullptr);
        }
    }
}

TEST_F(RequestFrameTest, TheBaseAddressIsTheSettingWithoutItsTrailingSlash) {
    FakeHttpTransport& fake = Fake();
    // The address has a path of its own, so the test also shows that "/game" is kept and that
    // joining it with "/api" leaves one slash, not two.
    UseBase("http://127.0.0.1:9/game/");
    host->StartCoroutine(EconomyAPI::FetchGemBalance({}));
    w.Step();
    ASSERT_EQ(fake.Sent().size(), 1u);
    EXPECT_EQ(fake.Sent()[0].url, "http://127.0.0.1:9/game/api/gems/coins?gametype=zuv&platformname=mobile");
    // The registration address comes from its own function, so it is compared separately from the
    // request that was sent.
    EXPECT_EQ(RegistrationController::GAME_USER_API_URL(), "http://127.0.0.1:9/game/api/users");
}

}  // namespace
}  // namespace zuv::test
