// Web requests against real servers on 127.0.0.1, and the fake transport's exact timing.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Tests/Support/FakeHttpTransport.h"
#include "Engine/Platform/HttpClient.h"
#include "Tests/Engine/Platform/LocalHttpServer.h"

using namespace zuv;
using zuv::testing::LocalHttpServer;
using zuv::testing::PumpUntil;

namespace {

constexpr double kDt = 1.0 / 60.0;

struct Host : Behaviour {};

struct Outcome {
    bool handled = false;
    HttpResult result;
    uint64_t frame = 0;
};

Task Exchange(WebRequest request, Outcome& out) {
    co_await request.Send();
    out.handled = true;
    out.result = request.result();
    out.frame = Time::frameCount();
}

WebRequest MakeRequest(const std::string& method, const std::string& url, const std::vector<HttpHeader>& headers,
                       const std::string& body) {
    WebRequest r(method, url);
    for (const HttpHeader& h : headers) r.SetRequestHeader(h.name, h.value);
    if (!body.empty()) r.SetBody(body);
    return r;
}

// A port on 127.0.0.1 that is bound but never listens: connections to it are refused.
class RefusingPort {
public:
    RefusingPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~RefusingPort() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace

TEST(HttpClient, RequestsReachTheServerExactlyAndAnswersComeBack) {
    LocalHttpServer server([](httplib::Server& s) {
        s.Get("/api/gems/coins", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"userId\":3,\"coin\":1000}", "application/json");
        });
        s.Post("/api/assets/buy", [](const httplib::Request&, httplib::Response& res) {
            res.status = 201;
            res.set_content("bought", "text/plain");
        });
        s.Get("/api/leaderboard", [](const httplib::Request&, httplib::Response& res) {
            res.status = 401;
            res.set_content("{\"message\":\"no\"}", "application/json");
        });
        s.Put("/api/things", [](const httplib::Request&, httplib::Response& res) { res.status = 503; });
    });
    struct Case {
        std::string method, target;
        std::vector<HttpHeader> headers;
        std::string body;
        bool success;
        long status;
        std::string responseBody, error;
    };
    const std::string purchase = "{\"type\":\"card\",\"name\":\"R\xE0\xB7\x83\",\"id\":\"royal_card\",\"coin\":250}";
    const Case cases[] = {
        {"GET", "/api/gems/coins?gametype=zuv&platformName=Mobile", {{"Authorization", "Bearer tok-123456"}}, "",
         true, 200, "{\"userId\":3,\"coin\":1000}", ""},
        {"POST", "/api/assets/buy", {{"Authorization", "Bearer "}, {"Content-Type", "application/json"}, {"X-Extra", "a b"}},
         purchase, true, 201, "bought", ""},
        {"GET", "/api/leaderboard?platformName=mobile&gameType=zuv&limit=50",
         {{"Authorization", "Bearer tok-123456"}, {"Content-Type", "application/json"}}, "", false, 401,
         "{\"message\":\"no\"}", "HTTP/1.1 401 Unauthorized"},
        {"PUT", "/api/things?A=b", {}, "x=1", false, 503, "", "HTTP/1.1 503 Service Unavailable"},
        {"GET", "/nowhere", {}, "", false, 404, "", "HTTP/1.1 404 Not Found"},
    };
    World w;
    auto* host = GameObject::Create("Host")->AddComponent<Host>();
    std::vector<Outcome> outcomes(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        host->StartCoroutine(Exchange(MakeRequest(c.method, server.Url(c.target), c.headers, c.body), outcomes[i]));
    }
    ASSERT_TRUE(PumpUntil(w, [&] {
        return std::all_of(outcomes.begin(), outcomes.end(), [](const Outcome& o) { return o.handled; });
    }));
    const auto received = server.Received();
    ASSERT_EQ(received.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.method + " " + c.target);
        auto seen = std::find_if(received.begin(), received.end(), [&](const auto& r) { return r.target == c.target; });
        ASSERT_NE(seen, received.end()) << "path and query arrive with their letter case";
        EXPECT_EQ(seen->method, c.method);
        EXPECT_EQ(seen->body, c.body);
        for (const HttpHeader& h : c.headers) {
            // The server's parser drops trailing white space ("Bearer " arrives as "Bearer").
            const std::string sent = h.value.substr(0, h.value.find_last_not_of(' ') + 1);
            EXPECT_EQ(seen->Header(h.name), sent) << h.name;
        }
        const bool setsType = std::any_of(c.headers.begin(), c.headers.end(),
                                          [](const HttpHeader& h) { return h.name == "Content-Type"; });
        if (!setsType) {
            EXPECT_EQ(seen->Header("Content-Type"), "<absent>") << "no content type of curl's own";
        }
        EXPECT_EQ(seen->Header("Expect"), "<absent>");
        EXPECT_EQ(outcomes[i].result.success, c.success);
        EXPECT_EQ(outcomes[i].result.status, c.status);
        EXPECT_EQ(outcomes[i].result.body, c.responseBody);
        EXPECT_EQ(outcomes[i].result.error, c.error);
    }
    EXPECT_EQ(HttpClient::Current().InFlight(), 0u);
    Log::ClearSecrets();
}

TEST(HttpClient, ConnectionFailureAndTimeOutTakeTheFailurePath) {
    RefusingPort refusing;
    LocalHttpServer server([&](httplib::Server& s) {
        s.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
            server.Hold();
            res.set_content("late", "text/plain");
        });
    });
    World w;
    auto* host = GameObject::Create("Host")->AddComponent<Host>();
    Outcome refused, timedOut;
    host->StartCoroutine(Exchange(WebRequest::Get("http://127.0.0.1:" + std::to_string(refusing.port()) + "/ping"), refused));
    WebRequest slow = WebRequest::Get(server.Url("/slow"));
    slow.SetTimeout(0.2);
    host->StartCoroutine(Exchange(std::move(slow), timedOut));
    ASSERT_TRUE(PumpUntil(w, [&] { return refused.handled && timedOut.handled; }));
    server.Release();
    for (const Outcome* o : {&refused, &timedOut}) {
        EXPECT_FALSE(o->result.success);
        EXPECT_FALSE(o->result.error.empty());
        EXPECT_EQ(o->result.body, "");
    }
    EXPECT_EQ(refused.result.status, 0);
    EXPECT_NE(timedOut.result.error.find("timed out"), std::string::npos) << timedOut.result.error;
}

TEST(HttpClient, AnOversizedBodyIsAFailureNotAnExhaustedMemory) {
    LocalHttpServer server([](httplib::Server& s) {
        s.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(WebRequest::kMaxResponseBytes + 1, 'x'), "text/plain");
        });
        s.Get("/fits", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(WebRequest::kMaxResponseBytes, 'y'), "text/plain");
        });
    });
    World w;
    auto* host = GameObject::Create("Host")->AddComponent<Host>();
    Outcome huge, fits;
    host->StartCoroutine(Exchange(WebRequest::Get(server.Url("/huge")), huge));
    host->StartCoroutine(Exchange(WebRequest::Get(server.Url("/fits")), fits));
    ASSERT_TRUE(PumpUntil(w, [&] { return huge.handled && fits.handled; }, 2000));
    EXPECT_FALSE(huge.result.success);
    EXPECT_NE(huge.result.error.find("larger than"), std::string::npos) << huge.result.error;
    EXPECT_TRUE(fits.result.success);
    EXPECT_EQ(fits.result.body.size(), WebRequest::kMaxResponseBytes);
}

TEST(HttpClient, AnAnswerWhoseSequenceStoppedIsNeverHandled) {
    struct Case {
        const char* what;
        void (*stop)(GameObject*);
    };
    const Case cases[] = {
        {"owner deactivated", [](GameObject* g) { g->SetActive(false); }},
        {"owner destroyed", [](GameObject* g) { Destroy(g); }},
        {"sequences stopped", [](GameObject* g) { g->GetComponent<Host>()->StopAllCoroutines(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LocalHttpServer server([&](httplib::Server& s) {
            s.Get("/api/assets", [&](const httplib::Request&, httplib::Response& res) {
                server.Hold();
                res.set_content("{\"assets\":[]}", "application/json");
            });
        });
        World w;
        GameObject* g = GameObject::Create("Host");
        auto* host = g->AddComponent<Host>();
        Outcome out;
        host->StartCoroutine(Exchange(WebRequest::Get(server.Url("/api/assets")), out));
        ASSERT_TRUE(PumpUntil(w, [&] { return server.ReceivedCount() == 1; }));
        c.stop(g);
        w.Step(kDt);
        EXPECT_EQ(HttpClient::Current().InFlight(), 0u) << "removed from the transport";
        server.Release();
        server.WaitUntilNoneHeld();
        for (int i = 0; i < 20; ++i) {
            HttpClient::Current().WaitForActivity(5);
            w.Step(kDt);
        }
        EXPECT_FALSE(out.handled);
    }
}

TEST(HttpClient, HeadersThatCouldSplitALineAreRefused) {
    World w;
    FakeHttpTransport& fake = UseFakeTransport(HttpClient::Current());
    auto* host = GameObject::Create("Host")->AddComponent<Host>();
    Outcome out;
    WebRequest r = WebRequest::Get("http://127.0.0.1:1/api/assets");
    r.SetRequestHeader("Authorization", "Bearer x\r\nX-Admin: 1");
    LogCapture log;
    host->StartCoroutine(Exchange(std::move(r), out));
    EXPECT_TRUE(out.handled) << "fails at once";
    EXPECT_FALSE(out.result.success);
    EXPECT_TRUE(fake.Sent().empty());
    EXPECT_TRUE(log.Contains("Refused GET /api/assets"));
    Log::ClearSecrets();
}

TEST(HttpClient, AuthorizationCredentialsNeverReachTheLog) {
    World w;
    UseFakeTransport(HttpClient::Current());
    WebRequest r = WebRequest::Get("http://127.0.0.1:1/api/apps/settings/by-token");
    r.SetRequestHeader("Authorization", "Bearer local-settings-token");
    LogCapture log;
    Log::Error("[Bootstrap] API Error: token local-settings-token rejected");
    Log::ClearSecrets();
    EXPECT_TRUE(log.ContainsExact("[Bootstrap] API Error: token *** rejected"));
}

TEST(FakeHttpTransport, CompletesOnTheChosenFrame) {
    World w;
    FakeHttpTransport& fake = UseFakeTransport(HttpClient::Current());
    const std::string url = "http://127.0.0.1:8620/api/users/points/total?gameType=zuv";
    fake.Answer(url, 200, " 42 ", 3);
    fake.Answer(url, 500, "second", 1);
    auto* host = GameObject::Create("Host")->AddComponent<Host>();
    w.Step(kDt);
    const uint64_t sentOn = Time::frameCount();
    Outcome first, second;
    WebRequest r = WebRequest::Get(url);
    r.SetRequestHeader("Authorization", "Bearer ");
    host->StartCoroutine(Exchange(std::move(r), first));
    host->StartCoroutine(Exchange(WebRequest::Get(url), second));
    w.Step(kDt);
    EXPECT_TRUE(second.handled) << "answers are taken in order, each with its own delay";
    EXPECT_EQ(second.frame, sentOn + 1);
    EXPECT_EQ(second.result.error, "HTTP/1.1 500 Internal Server Error");
    w.Step(kDt);
    EXPECT_FALSE(first.handled);
    w.Step(kDt);
    ASSERT_TRUE(first.handled);
    EXPECT_EQ(first.frame, sentOn + 3);
    EXPECT_TRUE(first.result.success);
    EXPECT_EQ(first.result.body, " 42 ");
    ASSERT_EQ(fake.Sent().size(), 2u);
    EXPECT_EQ(fake.Sent()[0].method, "GET");
    ASSERT_NE(fake.Sent()[0].Header("authorization"), nullptr);
    EXPECT_EQ(*fake.Sent()[0].Header("authorization"), "Bearer ");
    EXPECT_EQ(fake.Sent()[0].timeoutSeconds, WebRequest::kDefaultTimeoutSeconds);
}

TEST(FakeHttpTransport, UnansweredRequestsTimeOutOnTheRealTimeClock) {
    World w;
    FakeHttpTransport& fake = UseFakeTransport(HttpClient::Current());
    auto* host = GameObject::Create("Host")->AddComponent<Host>();
    Time::SetTimeScale(0);  // real time still runs
    Outcome probe, late;
    WebRequest r = WebRequest::Get("http://127.0.0.1:8620/ping");
    r.SetTimeout(5);
    host->StartCoroutine(Exchange(std::move(r), probe));
    fake.Queue("http://127.0.0.1:8620/late", {200, "ok", {}, 1, 2.0});
    host->StartCoroutine(Exchange(WebRequest::Get("http://127.0.0.1:8620/late"), late));
    const int frames = static_cast<int>(5.0 / kDt + 0.5);
    for (int i = 1; i < frames; ++i) {
        w.Step(kDt);
        if (i == static_cast<int>(2.0 / kDt + 0.5) - 1) {
            EXPECT_FALSE(late.handled);
        }
        if (i == static_cast<int>(2.0 / kDt + 0.5)) {
            EXPECT_TRUE(late.handled) << "answered after 2 s";
        }
    }
    EXPECT_FALSE(probe.handled);
    w.Step(kDt);
    ASSERT_TRUE(probe.handled) << "fails at 5 s";
    EXPECT_FALSE(probe.result.success);
    EXPECT_EQ(probe.result.status, 0);
    EXPECT_EQ(probe.result.error, "Request timeout");
}

TEST(FakeHttpTransport, AStoppedSequenceCancelsItsRequest) {
    World w;
    FakeHttpTransport& fake = UseFakeTransport(HttpClient::Current());
    const std::string url = "http://127.0.0.1:8620/api/gems/coins?gametype=zuv&platformname=mobile";
    fake.Answer(url, 200, "{\"coin\":5}", 2);
    GameObject* g = GameObject::Create("Tile");
    auto* host = g->AddComponent<Host>();
    Outcome out;
    host->StartCoroutine(Exchange(WebRequest::Get(url), out));
    w.Step(kDt);
    g->SetActive(false);
    EXPECT_EQ(fake.InFlight(), 0u);
    EXPECT_EQ(fake.Cancelled(), 1u);
    for (int i = 0; i < 5; ++i) w.Step(kDt);
    EXPECT_FALSE(out.handled);
}
