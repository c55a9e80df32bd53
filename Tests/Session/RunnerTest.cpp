#include "Engine/Core/Scene.h"
#include "Engine/Core/World.h"
#include "Session/Client/SessionRunner.h"
#include "Tests/Session/PeerFixture.h"

namespace zuv::session::test {
namespace {

// The engine-side networked behaviour of these tests and its engine-free twin for the other peer.
class Token : public NetworkedBehaviour {
public:
    Networked<int> Value{this, "Value", 0, [this] { ++changes; }};
    void RPC_Ping(int v)
    {
        pings.push_back(v);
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

    int changes = 0, spawned = 0, despawned = 0, ticks = 0, renders = 0;
    std::vector<int> pings;
    std::vector<PlayerId> pingSources;
};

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
    explicit Listener(std::vector<std::string>* events) : events(events) {}
    void OnShutdown(SessionClient&, ShutdownReason r) override { events->push_back(std::string("shutdown ") + ToString(r)); }
    void OnPlayerJoined(SessionClient&, PlayerRef p) override { events->push_back("joined " + p.ToString()); }
    void OnSceneLoadDone(SessionClient&) override { events->push_back("load done"); }
    std::vector<std::string>* events;
};

Task StartRoutine(SessionRunner* runner, std::optional<StartOutcome>* out)
{
    // GCC 12 mishandles temporaries inside a co_await expression: hold the arguments and the operation.
    StartArgs args{"room"};
    SessionOperation start = runner->StartGame(args);
    *out = co_await start;
}

const Template TOKEN{"Token", [](GameObject& g) { g.AddComponent<Token>(); }};

class RunnerTest : public PeersTest {
protected:
    RunnerTest()
    {
        SessionRunner::SetTransportFactory([this] { return server.Connect(); });
        SessionRunner::RegisterPrefab(TOKEN);
        SceneRegistry::Register("Lobby", [] {});
        SceneRegistry::Register("Match", [] { GameObject::Create("Match")->AddComponent<Token>(); });
        world.LoadSceneNow("Lobby");
    }
    ~RunnerTest() override { SessionRunner::SetTransportFactory(nullptr); }

    // One engine frame and one frame of the engine-free peers.
    void Frames(int n = 1, double dt = DT) override
    {
        for (int i = 0; i < n; ++i) {
            world.Step(dt);
            PeersTest::Frames(1, dt);
        }
    }

    World world;
};

TEST_F(RunnerTest, RunnerStartsFromASequenceReplicatesAndSurvivesSceneLoads)
{
    GameObject* holder = GameObject::Create("Runner");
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
    EXPECT_EQ(token->pingSources, (std::vector<PlayerId>{other.client.LocalPlayer().id}));

    ASSERT_TRUE(runner->LoadScene("Match"));
    ASSERT_TRUE(FramesUntil([&] { return runner->Objects().size() == 2 && other.client.Objects().size() == 2; }));
    EXPECT_TRUE(runner) << "the runner's object survives the load";
    EXPECT_TRUE(tokenRef) << "and so does what it keeps under it";
    auto sceneToken = runner->Objects().at(1);
    ASSERT_TRUE(sceneToken);
    EXPECT_EQ(sceneToken->Id(), SceneObjectId(1, 0));
    EXPECT_TRUE(sceneToken->HasStateAuthority()) << "the master is the scene objects' authority";
    Frames(2);
    EXPECT_EQ(dynamic_cast<CoreToken*>(other.client.FindObject(SceneObjectId(1, 0)))->Value.Get(), 5);

    runner->Shutdown();
    Frames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"joined 1", "joined 2", "load done", "shutdown Ok"}));
    EXPECT_FALSE(runner) << "the runner's object is destroyed after the shutdown callback";
    EXPECT_FALSE(tokenRef);
    Frames(2);
    EXPECT_TRUE(other.Saw("left 1"));
    EXPECT_TRUE(other.client.IsMasterClient());
}

TEST_F(RunnerTest, AnOpenSessionKeepsTheFramesComingAndAClosedOneLetsTheLoopSleep) {
    GameObject* holder = GameObject::Create("Runner");
    Ref<SessionRunner> runner = holder->AddComponent<SessionRunner>();
    std::optional<StartOutcome> started;
    std::vector<std::string> heard;
    holder->AddComponent<Listener>(&heard)->StartCoroutine(StartRoutine(runner.Get(), &started));
    ASSERT_TRUE(FramesUntil([&] { return started.has_value(); }));
    Peer& other = AddPeer();
    other.host.factories["Token"] = [] { return std::make_unique<CoreToken>(); };
    Start(other, {"room"});
    Token* token = runner->Spawn(TOKEN, runner->LocalPlayer())->gameObject()->GetComponent<Token>();
    Frames(5);
    // Nothing in the engine moves, yet the other peer's calls arrive at any moment: every frame polls.
    EXPECT_EQ(world.SecondsUntilNextFrame(), 0);
    dynamic_cast<CoreToken*>(other.client.Objects().at(0))->Ping(4);
    Frames(2);
    EXPECT_EQ(token->pings, (std::vector<int>{4}));
    EXPECT_EQ(world.SecondsUntilNextFrame(), 0);

    runner->Shutdown();
    Frames(3);
    ASSERT_FALSE(runner);
    EXPECT_EQ(world.SecondsUntilNextFrame(), kNoDeadline) << "with the session over, nothing is due";
}

} // namespace
} // namespace zuv::session::test
