#include "Engine/Core/Scene.h"
#include "Engine/Core/World.h"
#include "Session/Client/SessionRunner.h"
#include "Session/Transport/TcpClientTransport.h"
#include "Tests/Session/DaemonFixture.h"
#include "Tests/Session/PeerFixture.h"
#include "Tests/Support/PacedRun.h"

#include <thread>

namespace zuv::session::test {
namespace {

// The engine-side networked behaviour of these tests and its engine-free twin for the other peer.
class Token : public NetworkedBehaviour {
public:
    // The value and the call have the same types and order as in CoreToken; change them together,
    // since both sides must describe the same state and parameters.
    Networked<int> Value{this, "Value", 0, [this] { ++changes; }};
    void RPC_Ping(int v)
    {
        pings.push_back(v);
        // CurrentRpc() is read while the body runs, since it describes the call being executed.
        pingSources.push_back(CurrentRpc().source.id);
    }
    RemoteCall<&Token::RPC_Ping> Ping{this, "RPC_Ping", {RPC_FROM_ANY_PEER, RpcTargets::AllPeers}};

    void Spawned() override
    {
        ++spawned;
        if (HasStateAuthority())
            Value = 5;
        // Kept under the runner's object, so it lives as long as the runner does.
        if (Runner())
            gameObject()->SetParent(Runner()->gameObject());
    }
    void Despawned() override { ++despawned; }
    void NetworkUpdate() override { ++ticks; }
    void NetworkRender() override { ++renders; }
    bool StepsOnQuietTicks() const override { return stepsOnQuietTicks; }

    int changes = 0, spawned = 0, despawned = 0, ticks = 0, renders = 0;
    bool stepsOnQuietTicks = true;
    std::vector<int> pings;
    std::vector<PlayerId> pingSources;
};

// Never writes Value itself, so a 5 read from it must have come over the network.
class CoreToken : public NetworkedObject {
public:
    Networked<int> Value{this, "Value"};
    void RPC_Ping(int v) { pings.push_back(v); }
    RemoteCall<&CoreToken::RPC_Ping> Ping{this, "RPC_Ping", {RPC_FROM_ANY_PEER, RpcTargets::AllPeers}};
    std::vector<int> pings;
};

// Receives the runner's callbacks inside the engine.
class Listener : public Behaviour, public SessionCallbacks {
public:
    // The vector belongs to the test, so the record can still be read after the shutdown has
    // destroyed the listener.
    explicit Listener(std::vector<std::string>* events) : events(events) {}
    void OnShutdown(SessionClient&, ShutdownReason r) override { events->push_back(std::string("shutdown ") + ToString(r)); }
    void OnPlayerJoined(SessionClient&, PlayerRef p) override { events->push_back("joined " + p.ToString()); }
    void OnSceneLoadDone(SessionClient&) override { events->push_back("load done"); }
    std::vector<std::string>* events;
};

// Leaves *out empty until the start has finished, which is what the test polls for. The runner and
// out must stay alive until the coroutine ends.
Task StartRoutine(SessionRunner* runner, std::optional<StartOutcome>* out)
{
    // GCC 12 mishandles temporaries inside a co_await expression: hold the arguments and the operation.
    StartArgs args{"room"};
    SessionOperation start = runner->StartGame(args);
    *out = co_await start;
}

Task JoinLobbyRoutine(SessionRunner* runner, std::optional<StartOutcome>* out) {
    SessionOperation join = runner->JoinSessionLobby();
    *out = co_await join;
}

// The name is the key under which the other peer registers its factory for CoreToken.
const Template TOKEN{"Token", [](GameObject& g) { g.AddComponent<Token>(); }};

class RunnerTest : public PeersTest {
protected:
    RunnerTest()
    {
        // The factory is static and captures this fixture, so the destructor has to clear it
        // before a later runner could call into a destroyed object.
        SessionRunner::SetTransportFactory([this] { return server.Connect(); });
        SessionRunner::RegisterPrefab(TOKEN);
        SceneRegistry::Register("Lobby", [] {});
        // One Token in the scene, matching the single CoreToken that the other peer's scene
        // builder makes; the object's id has to mean the same on both sides.
        SceneRegistry::Register("Match", [] { GameObject::Create("Match")->AddComponent<Token>(); });
        world.LoadSceneNow("Lobby");
    }
    ~RunnerTest() override { SessionRunner::SetTransportFactory(nullptr); }

    // One engine frame and one frame of the engine-free peers.
    void Frames(int n = 1, double dt = DT) override
    {
        for (int i = 0; i < n; ++i) {
            world.Step(dt);
            // The qualified name calls the base version; a plain Frames(1, dt) would come back
            // here and recurse without end.
            PeersTest::Frames(1, dt);
        }
    }

    // A runner on an object of its own, whose listener runs `routine` (a start or a lobby join)
    // into `outcome` and notes what it hears in `heard`.
    Ref<SessionRunner> OpenRunner(Task (*routine)(SessionRunner*, std::optional<StartOutcome>*)) {
        GameObject* holder = GameObject::Create("Runner");
        Ref<SessionRunner> runner = holder->AddComponent<SessionRunner>();
        holder->AddComponent<Listener>(&heard)->StartCoroutine(routine(runner.Get(), &outcome));
        return runner;
    }

    struct Room {
        Ref<SessionRunner> runner;
        Peer* other = nullptr;
        Token* token = nullptr;
    };
    // A runner in "room" beside an engine-free peer, and a token it spawned there, replicated;
    // no token when the start failed.
    Room OpenRoom() {
        Room r{OpenRunner(StartRoutine)};
        if (!FramesUntil([&] { return outcome.has_value(); }) || !outcome->ok) return r;
        r.other = &AddPeer();
        r.other->host.factories["Token"] = [] { return std::make_unique<CoreToken>(); };
        Start(*r.other, {"room"});
        r.token = r.runner->Spawn(TOKEN, r.runner->LocalPlayer())->gameObject()->GetComponent<Token>();
        Frames(5);
        return r;
    }

    World world;
    std::optional<StartOutcome> outcome;
    std::vector<std::string> heard;
};

TEST_F(RunnerTest, RunnerStartsFromASequenceReplicatesAndSurvivesSceneLoads)
{
    GameObject* holder = GameObject::Create("Runner");
    // A Ref turns false once its object is destroyed, which the checks after the shutdown rely on;
    // a raw pointer would dangle.
    Ref<SessionRunner> runner = holder->AddComponent<SessionRunner>();
    // The listener lives on the runner's object, so it survives the scene load with it.
    std::vector<std::string> heard;
    Listener* listener = holder->AddComponent<Listener>(&heard);
    runner->AddCallbacks(listener);
    std::optional<StartOutcome> started;
    listener->StartCoroutine(StartRoutine(runner.Get(), &started));
    ASSERT_TRUE(FramesUntil([&] { return started.has_value(); }));
    EXPECT_TRUE(started->ok);
    EXPECT_TRUE(runner->IsMasterClient());

    Peer& other = AddPeer();
    other.host.factories["Token"] = [] { return std::make_unique<CoreToken>(); };
    other.host.sceneBuilder = [](const std::string& name) {
        std::vector<std::unique_ptr<NetworkedObject>> objects;
        if (name == "Match")
            objects.push_back(std::make_unique<CoreToken>());
        return objects;
    };
    Start(other, {"room"});
    ASSERT_TRUE(other.outcome->ok);

    Token* token = runner->Spawn(TOKEN, runner->LocalPlayer())->gameObject()->GetComponent<Token>();
    Ref<Token> tokenRef = token;
    // Gives the spawn and its first value time to reach the other peer.
    Frames(3);
    auto* replica = dynamic_cast<CoreToken*>(other.client.Objects().at(0));
    ASSERT_TRUE(replica);
    EXPECT_EQ(replica->Value.Get(), 5) << "the spawned step's write replicates";
    EXPECT_EQ(token->changes, 1) << "and fires the change callback in a rendered frame";
    EXPECT_GT(token->ticks, 0);
    EXPECT_GT(token->renders, 0);

    replica->Ping(9);
    Frames(2);
    EXPECT_EQ(token->pings, (std::vector<int>{9}));
    // The recorded source is the peer that made the call, not the one running it.
    EXPECT_EQ(token->pingSources, (std::vector<PlayerId>{other.client.LocalPlayer().id}));

    ASSERT_TRUE(runner->LoadScene("Match"));
    // Two objects on each side: the spawned token, which survives the load, and the one from the
    // scene.
    ASSERT_TRUE(FramesUntil([&] { return runner->Objects().size() == 2 && other.client.Objects().size() == 2; }));
    EXPECT_TRUE(runner) << "the runner's object survives the load";
    EXPECT_TRUE(tokenRef) << "and so does what it keeps under it";
    // Index 0 is still the token spawned earlier.
    auto sceneToken = runner->Objects().at(1);
    ASSERT_TRUE(sceneToken);
    EXPECT_EQ(sceneToken->Id(), SceneObjectId(1, 0));
    EXPECT_TRUE(sceneToken->HasStateAuthority()) << "the master is the scene objects' authority";
    Frames(2);
    EXPECT_EQ(dynamic_cast<CoreToken*>(other.client.FindObject(SceneObjectId(1, 0)))->Value.Get(), 5);

    runner->Shutdown();
    Frames(1);
    // Compares the whole list, so an extra, repeated or reordered callback fails too.
    EXPECT_EQ(heard, (std::vector<std::string>{"joined 1", "joined 2", "load done", "shutdown Ok"}));
    EXPECT_FALSE(runner) << "the runner's object is destroyed after the shutdown callback";
    EXPECT_FALSE(tokenRef);
    Frames(2);
    EXPECT_TRUE(other.Saw("left 1"));
    EXPECT_TRUE(other.client.IsMasterClient());
}

TEST_F(RunnerTest, ASessionWakesTheLoopForEachTickAndForTrafficAndAClosedOneLetsItSleep) {
    auto [runner, peer, token] = OpenRoom();
    ASSERT_TRUE(token);
    Peer& other = *peer;

    // Nothing in the engine moves, but the token steps on every tick: the loop sleeps from tick
    // to tick, and every tick runs.
    zuv::test::PacedRun run(world);
    const std::uint32_t tick = runner->Client().Tick();
    const std::uint64_t wakeups = run.wakeups();
    const int frames = run.For(2.0);
    EXPECT_NEAR(static_cast<double>(runner->Client().Tick() - tick), 2.0 * 30, 1);
    EXPECT_LE(frames, 2 * 30 + 2) << "a frame for each tick, not one at the frame rate";
    EXPECT_LE(run.wakeups() - wakeups, static_cast<std::uint64_t>(frames) + 1) << "and one wake-up for each";

    // Another peer's call is waiting: the next frame is due at once.
    dynamic_cast<CoreToken*>(other.client.Objects().at(0))->Ping(4);
    PeersTest::Frames(1);
    EXPECT_EQ(world.SecondsUntilNextFrame(), 0);
    run.For(0.1);
    EXPECT_EQ(token->pings, (std::vector<int>{4}));

    runner->Shutdown();
    Frames(3);
    ASSERT_FALSE(runner);
    EXPECT_EQ(world.SecondsUntilNextFrame(), kNoDeadline) << "with the session over, nothing is due";
}

TEST_F(RunnerTest, AQuietSessionSleepsThroughItsTicksKeepsTheirCountAndWakesForWork) {
    auto [runner, peer, token] = OpenRoom();
    ASSERT_TRUE(token);
    Peer& other = *peer;
    token->stepsOnQuietTicks = false;
    auto* replica = dynamic_cast<CoreToken*>(other.client.Objects().at(0));
    ASSERT_TRUE(replica);

    // Nothing arrives and nothing is written: frames only for the keep-alives, yet the tick keeps
    // time (past the cap on ticks a frame), and the quiet ticks run no step.
    zuv::test::PacedRun run(world);
    const std::uint32_t tick = runner->Client().Tick();
    const int steps = token->ticks;
    const int frames = run.For(10.0);
    EXPECT_NEAR(static_cast<double>(runner->Client().Tick() - tick), 10.0 * 30, 1);
    EXPECT_LE(frames, 10 / KEEP_ALIVE_SECONDS * 3 + 3) << "not a frame for each tick";
    EXPECT_LE(token->ticks - steps, frames) << "a step only on a tick that runs";
    ASSERT_TRUE(runner->IsRunning());

    // A write of this peer's makes the next tick due, and that tick sends it.
    token->Value = 9;
    const double due = world.SecondsUntilNextFrame();
    EXPECT_GT(due, 0);
    EXPECT_LE(due, 1.0 / 30 + 1e-9) << "the next tick, not the next keep-alive";
    EXPECT_LE(run.For(0.05), 2);
    PeersTest::Frames(1);
    EXPECT_EQ(replica->Value.Get(), 9);

    // Another peer's call arriving wakes the loop, and the next tick runs it.
    replica->Ping(4);
    PeersTest::Frames(1);
    EXPECT_EQ(world.SecondsUntilNextFrame(), 0);
    EXPECT_LE(run.For(0.1), 4);
    EXPECT_EQ(token->pings, (std::vector<int>{4}));
    EXPECT_NEAR(static_cast<double>(runner->Client().Tick() - tick), 10.15 * 30, 1);
}

TEST_F(RunnerTest, ALobbyMemberSleepsBetweenKeepAlivesStaysConnectedAndWakesForAList) {
    Ref<SessionRunner> runner = OpenRunner(JoinLobbyRoutine);
    ASSERT_TRUE(FramesUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(outcome->ok);

    zuv::test::PacedRun run(world);
    const int frames = run.For(30.0);
    EXPECT_LE(frames, 30 / KEEP_ALIVE_SECONDS * 3 + 3) << "a keep-alive and its answer, not 60 frames a second";
    ASSERT_TRUE(runner) << "thirty seconds asleep are no lost connection";
    EXPECT_TRUE(runner->SessionList().empty());

    // A session opens while the runner's loop sleeps: the list the server sends is due at once.
    Peer& other = AddPeer();
    other.client.StartGame({"open room"}, [&other](const StartOutcome& o) { other.outcome = o; });
    for (int i = 0; i < 100 && !other.outcome; ++i) PeersTest::Frames(1);
    ASSERT_TRUE(other.outcome && other.outcome->ok);
    EXPECT_EQ(world.SecondsUntilNextFrame(), 0);
    EXPECT_LE(run.For(0.5), 3);
    ASSERT_EQ(runner->SessionList().size(), 1u);
    EXPECT_EQ(runner->SessionList()[0].name, "open room");
}

// The runner on a real connection to a zuv-sessiond process, on the paced loop.
class TcpRunnerTest : public RunnerTest {
protected:
    TcpRunnerTest() {
        SessionRunner::SetTransportFactory([this] { return std::make_unique<TcpClientTransport>(daemon.Address()); });
    }
    void SetUp() override { ASSERT_TRUE(daemon.Ready()) << "zuv-sessiond did not start"; }

    // Paced frames until `done`, letting real traffic arrive between them (at most five real
    // seconds). Work no socket announces (the server's name resolved on asio's thread) gets a
    // millisecond of real time a frame, so the virtual clock does not run past the client's
    // time-outs meanwhile.
    bool PacedUntil(zuv::test::PacedRun& run, const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < end) {
            if (!run.WaitUntilASocketIsReady(10) && world.SecondsUntilNextFrame() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            run.For(FramePacer::kFramePeriod);
        }
        return done();
    }

    Daemon daemon;
};

TEST_F(TcpRunnerTest, ALobbyMemberSleepsOnItsSocketAndTheServersListWakesIt) {
    Ref<SessionRunner> runner = OpenRunner(JoinLobbyRoutine);
    zuv::test::PacedRun run(world);
    ASSERT_TRUE(PacedUntil(run, [&] { return outcome.has_value(); }));
    ASSERT_TRUE(outcome->ok) << ToString(outcome->reason);

    // Less than a keep-alive: nothing is due, and the server has nothing to say.
    EXPECT_LE(run.For(KEEP_ALIVE_SECONDS * 0.75), 3);
    EXPECT_TRUE(runner->SessionList().empty());

    // Another client opens a listed session; the list the server sends to the lobby makes the
    // runner's socket readable, and that ends the loop's sleep.
    RawClient other(daemon.Port());
    ASSERT_TRUE(other.Join("tcp room"));
    ASSERT_TRUE(run.WaitUntilASocketIsReady(5000));
    const int wakes = run.clock().socketWakes;
    ASSERT_TRUE(PacedUntil(run, [&] { return !runner->SessionList().empty(); }));
    EXPECT_GT(run.clock().socketWakes, wakes);
    EXPECT_EQ(runner->SessionList()[0].name, "tcp room");
}

TEST_F(TcpRunnerTest, AQuietSessionSleepsOnItsSocketAndAJoiningPlayerWakesIt) {
    Ref<SessionRunner> runner = OpenRunner(StartRoutine);
    zuv::test::PacedRun run(world);
    ASSERT_TRUE(PacedUntil(run, [&] { return outcome.has_value(); }));
    ASSERT_TRUE(outcome->ok) << ToString(outcome->reason);

    // Alone in the session with nothing to do: less than a keep-alive takes a frame or three,
    // and the tick still counts all of it.
    const std::uint32_t tick = runner->Client().Tick();
    EXPECT_LE(run.For(KEEP_ALIVE_SECONDS * 0.75), 3);
    EXPECT_NEAR(static_cast<double>(runner->Client().Tick() - tick), KEEP_ALIVE_SECONDS * 0.75 * 30, 1);

    // The server tells the session of a second player: the socket ends the sleep, the next tick
    // applies it.
    RawClient other(daemon.Port());
    ASSERT_TRUE(other.Join("room"));
    ASSERT_TRUE(run.WaitUntilASocketIsReady(5000));
    const int wakes = run.clock().socketWakes;
    ASSERT_TRUE(PacedUntil(run, [&] { return runner->ActivePlayers().size() == 2; }));
    EXPECT_GT(run.clock().socketWakes, wakes);
}

} // namespace
} // namespace zuv::session::test
