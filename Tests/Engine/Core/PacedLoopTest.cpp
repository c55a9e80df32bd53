// The paced frame loop: a still world steps no frames, yet every deadline (a wait on either
// clock, a tween's end, a delayed call, a web answer, input) lands on a frame at its moment.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "Engine/Core/Input.h"
#include "Engine/Core/Tween.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/HttpClient.h"
#include "Tests/Engine/Platform/LocalHttpServer.h"
#include "Tests/Support/FakeHttpTransport.h"
#include "Tests/Support/PacedRun.h"

using namespace zuv;
using zuv::test::PacedRun;

namespace {

// Runs a World through PacedRun, whose virtual clock jumps over the time in which nothing is due,
// and checks both when something fired and how many frames were spent. Small coroutines and a
// pointer watcher note the moment in a Fired, and run.For returns the number of frames stepped. A
// deadline has to land on a frame less than one frame period late, while a still world stays
// within a handful of frames. The last request test mixes in real time, because its server and
// sockets do not follow the virtual clock.
constexpr double kPeriod = FramePacer::kFramePeriod;

struct Host : Behaviour {};

/// Notes the real and scaled time of the frame where something fired.
struct Fired {
    std::optional<double> at, scaledAt;
    int count = 0;
    // Reads the clocks inside the callback, so the times are those of the frame that ran it. The
    // count reveals a deadline that fires twice.
    void Now() {
        ++count;
        at = Time::unscaledTime();
        scaledAt = Time::time();
    }
};

// The Fired is taken by reference and kept in the suspended coroutine, so it has to outlive the
// wait.
Task WaitScaled(double seconds, Fired& f) {
    co_await WaitForSeconds(seconds);
    f.Now();
}

Task WaitReal(double seconds, Fired& f) {
    co_await WaitForSecondsRealtime(seconds);
    f.Now();
}

// The address is taken by value because a caller's temporary string would be gone once the
// coroutine is suspended. A time-out also ends the wait and counts as done, which the
// silent-server case relies on.
Task Fetch(std::string url, Fired& f, double timeout = WebRequest::kDefaultTimeoutSeconds) {
    WebRequest request = WebRequest::Get(std::move(url));
    request.SetTimeout(timeout);
    co_await request.Send();
    if (request.isDone()) f.Now();
}

/// Records the frame where the pointer went down.
struct PressWatcher : Behaviour {
    Fired* fired = nullptr;
    void Update() override {
        if (Input::GetMouseButtonDown(0)) fired->Now();
    }
};

class PacedLoop : public ::testing::Test {
protected:
    // Input is static state, so presses or motion left by an earlier test are dropped here.
    PacedLoop() { Input::Reset(); }
    // Declared ahead of the host and the run, because members are built in order and both need an
    // existing world.
    World world;
    Host* host = GameObject::Create("Host")->AddComponent<Host>();
    PacedRun run{world};
    Fired fired;
};

}  // namespace

TEST_F(PacedLoop, EachKindOfDeadlineFiresOnAFrameAtItsMomentWithoutFramesInBetween) {
    // Deadlines are given in real seconds: a scaled wait of 1.0 at half speed is due at 1.0 / 0.5
    // = 2.0. The tween is allowed more frames than the rest because it needs one per period for
    // its 0.5 seconds of motion, though none during its delay.
    struct Case {
        const char* what;
        double timeScale;
        std::function<void(Host*, Fired&)> start;
        double firesAt;  // real seconds
        int mostFrames;  // over the whole run
    } cases[] = {
        {"scaled wait", 1, [](Host* h, Fired& f) { h->StartCoroutine(WaitScaled(2.0, f)); }, 2.0, 6},
        {"scaled wait at half speed", 0.5, [](Host* h, Fired& f) { h->StartCoroutine(WaitScaled(1.0, f)); }, 2.0, 6},
        {"real wait while the game clock stands", 0, [](Host* h, Fired& f) { h->StartCoroutine(WaitReal(1.5, f)); },
         1.5, 6},
        {"tween end after its delay", 1,
         [](Host* h, Fired& f) { DOMoveX(h->transform(), 3, 0.5f).SetDelay(1.0f).OnComplete([&f] { f.Now(); }); }, 1.5,
         static_cast<int>(0.5 / kPeriod) + 8},
        {"delayed call on the game clock", 1,
         [](Host*, Fired& f) {
             DOVirtual::DelayedCall(
                 2.5f, [&f] { f.Now(); }, false);
         },
         2.5, 6},
        {"a web request's time-out while its server stays silent", 1,
         [](Host* h, Fired& f) {
             UseFakeTransport(HttpClient::Current());
             h->StartCoroutine(Fetch("http://api.test/silent", f, 1.5));
         },
         1.5, 6},
        {"real-time delayed call while the game clock stands", 0,
         [](Host*, Fired& f) {
             DOVirtual::DelayedCall(
                 1.0f, [&f] { f.Now(); }, true);
         },
         1.0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        Host* h = GameObject::Create("Host")->AddComponent<Host>();
        PacedRun paced(w);
        Fired f;
        Time::SetTimeScale(c.timeScale);
        c.start(h, f);
        const int frames = paced.For(4.0);
        ASSERT_TRUE(f.at.has_value());
        EXPECT_EQ(f.count, 1);
        // The frame may come early by no more than rounding in the clock and late by less than one
        // period.
        EXPECT_GE(*f.at, c.firesAt - 2 * kTimeEpsilon);
        EXPECT_LT(*f.at, c.firesAt + kPeriod);
        EXPECT_LE(frames, c.mostFrames) << "a still world sleeps between its deadlines";
    }
}

TEST_F(PacedLoop, AWaitOnAStoppedClockKeepsTheWorldAsleepUntilTheClockRunsAgain) {
    Time::SetTimeScale(0);
    host->StartCoroutine(WaitScaled(1.0, fired));
    EXPECT_LE(run.For(10.0), 3);
    EXPECT_FALSE(fired.at);
    // A real-time call is what restarts the game clock, as nothing on the stopped clock could. It
    // runs at 10.5, and since no scaled time had passed, the full second of the wait is still
    // ahead, which gives 11.5.
    DOVirtual::DelayedCall(
        0.5f, [] { Time::SetTimeScale(1); }, true);
    run.For(2.0);
    ASSERT_TRUE(fired.at);
    EXPECT_NEAR(*fired.at, 10.0 + 0.5 + 1.0, kPeriod);
}

TEST_F(PacedLoop, InputEndsTheSleepAndIsHandledOnTheFrameItArrives) {
    host->gameObject()->AddComponent<PressWatcher>()->fired = &fired;
    // Press and release arrive together, before any frame runs between them. The frame that
    // follows must still report the button as having gone down.
    run.clock().At(3.3, [] {
        Input::PointerDown({10, 10});
        Input::PointerUp({10, 10});
    });
    const int frames = run.For(6.0);
    ASSERT_TRUE(fired.at);
    EXPECT_NEAR(*fired.at, 3.3, 1e-9);
    EXPECT_LE(frames, 7);
}

TEST_F(PacedLoop, InputKeepsTheFrameRateAsItsCeiling) {
    host->gameObject()->AddComponent<PressWatcher>()->fired = &fired;
    // A hundred motions one millisecond apart, from 1.000 to 1.099. A frame for each would go far
    // past the limit, which allows for the 0.2 seconds after the first motion plus a few frames.
    for (int i = 0; i < 100; ++i) run.clock().At(1.0 + i * 0.001, [] { Input::PointerMove({10, 10}); });
    EXPECT_LE(run.For(1.2), 0.2 / kPeriod + 6) << "a burst of motion never runs frames faster than the frame rate";
}

TEST_F(PacedLoop, AFakeWebAnswerIsHandledOnTheFirstFrameAtItsMomentAndTheLoopSleepsAfter) {
    FakeHttpTransport& fake = UseFakeTransport(world.Service<HttpClient>());
    fake.Queue("http://api.test/answer", FakeHttpAnswer{200, "ok", {}, 1, 0.75});
    host->StartCoroutine(Fetch("http://api.test/answer", fired));
    run.For(1.0);
    ASSERT_TRUE(fired.at);
    EXPECT_GE(*fired.at, 0.75 - 2 * kTimeEpsilon);
    EXPECT_LT(*fired.at, 0.75 + kPeriod);
    EXPECT_LE(run.For(5.0), 3) << "nothing is due once the answer is in";
}

TEST_F(PacedLoop, ARealWebRequestSleepsWhileTheServerHoldsItAndItsAnswerWakesTheLoop) {
    // The handler is handed to the server's constructor, before the server can be named, so it
    // reaches the server through this pointer. It must be set before the request is sent.
    zuv::testing::LocalHttpServer* held = nullptr;
    zuv::testing::LocalHttpServer server([&held](httplib::Server& s) {
        s.Get("/held", [&held](const httplib::Request&, httplib::Response& res) {
            held->Hold();
            res.set_content("late", "text/plain");
        });
    });
    held = &server;
    host->StartCoroutine(Fetch(server.Url("/held"), fired));
    // Real waiting and virtual frames alternate, since the request needs real time to reach the
    // server while the world moves when it is stepped. The bound keeps a lost request from hanging
    // the test.
    for (int i = 0; i < 400 && server.ReceivedCount() == 0; ++i) {
        run.WaitUntilASocketIsReady(10);
        run.For(kPeriod);
    }
    ASSERT_EQ(server.ReceivedCount(), 1u);
    // libcurl's timers for a new connection (a fifth of a second) run out in real time first.
    const HttpTransport& transport = world.Service<HttpClient>().transport();
    for (int i = 0; i < 2000 && transport.SecondsUntilDue() < 1.0; ++i) {
        run.WaitUntilASocketIsReady(1);
        run.For(kPeriod);
    }
    ASSERT_GT(transport.SecondsUntilDue(), 10.0) << "only the request's own time-out is left";
    EXPECT_LE(run.For(10.0), 3) << "a request the server holds costs no frames";
    ASSERT_FALSE(fired.at);

    // Lets the held handler return its answer.
    server.Release();
    // The answer arrives in real time; on the virtual clock it is there when the next wait begins.
    ASSERT_TRUE(run.WaitUntilASocketIsReady(5000));
    const double arrived = run.clock().Now();
    // Read before the loop, so that a wake by the socket shows as a rise in the count.
    const int wakes = run.clock().socketWakes;
    for (int i = 0; i < 100 && !fired.at; ++i) {
        run.For(kPeriod);
        run.WaitUntilASocketIsReady(10);
    }
    ASSERT_TRUE(fired.at);
    EXPECT_GT(run.clock().socketWakes, wakes) << "the socket, not a deadline, ended the sleep";
    EXPECT_LT(*fired.at, arrived + 10 * kPeriod);
    EXPECT_LE(run.For(5.0), 3) << "nothing is due once the answer is in";
    // The server is a local and is destroyed before the fixture's world, so the client's
    // connection to it has to go while both still exist.
    world.Service<HttpClient>().SetTransport(MakeCurlTransport());  // closes the kept-alive connection first
}

TEST_F(PacedLoop, TheNextDeadlineIsTheEarliestOfTheWaitsOnBothClocks) {
    Fired a, b;
    Time::SetTimeScale(0.25);
    host->StartCoroutine(WaitScaled(1.0, a));  // 4 real seconds
    host->StartCoroutine(WaitReal(3.0, b));
    world.Step(kPeriod);
    world.Step(kPeriod);  // the frame after the one that started them runs nothing
    // At quarter speed the scaled wait needs 1.0 / 0.25 = 4 real seconds, so the real wait of 3 is
    // the nearer one. Two steps have already used up two periods of it.
    EXPECT_NEAR(world.SecondsUntilNextFrame(), 3.0 - 2 * kPeriod, 1e-6);
    Time::SetTimeScale(0);
    world.Step(kPeriod);
    world.Step(kPeriod);
    EXPECT_NEAR(world.SecondsUntilNextFrame(), 3.0 - 4 * kPeriod, 1e-6) << "a stopped clock's wait is not a deadline";
}
