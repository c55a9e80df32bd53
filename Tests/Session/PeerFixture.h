#pragma once
#include "Session/Client/Core/SessionClient.h"
#include "Session/Transport/LoopbackTransport.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace zuv::session::test {

using Events = std::vector<std::string>;

// The small networked behaviour of the tests: a few properties whose change callbacks and a few
// remote calls whose bodies write to the peer's event list.
class Probe : public NetworkedObject {
public:
    explicit Probe(Events* events) : events(events) {}

    // The callback reads the property when it runs, so the event shows the value at that moment
    // and not each value written before it.
    Networked<int> Score{this, "Score", 0, [this] { Note("changed Score=" + std::to_string(Score.Get())); }};
    NetworkedString Name{this, "Name", [this] { Note("changed Name=" + Name.Get()); }};
    // Has no change callback, so writes to the array leave no event; RPC_Deal reports its first
    // entry instead.
    NetworkedArray<32> Deck{this, "Deck"};
    Networked<bool> Flag{this, "Flag"};

    void RPC_ToAuthority(int v) { Note("RPC_ToAuthority(" + std::to_string(v) + ")" + From()); }
    void RPC_FromAuthority(int v) { Note("RPC_FromAuthority(" + std::to_string(v) + ")" + From()); }
    void RPC_FromMaster() { Note("RPC_FromMaster" + From()); }
    void RPC_AnyToAll(int v) { Note("RPC_AnyToAll(" + std::to_string(v) + ")" + From()); }
    void RPC_Urgent() { Note("RPC_Urgent" + From()); }
    // Notes the length and not the text, so calls of hundreds of characters still give a short
    // line such as "RPC_Text(500)".
    void RPC_Text(std::string s) { Note("RPC_Text(" + std::to_string(s.size()) + ")"); }
    // Reads the properties inside the call, so the event shows whether writes made before the call
    // had been applied when it ran.
    void RPC_Deal() { Note("RPC_Deal deck0=" + std::to_string(Deck.Get(0)) + " score=" + std::to_string(Score.Get())); }

    // Tests invoke these members, not the RPC_ functions above. Each one ties a body to the name
    // used in logs, to who may call it and to where it runs.
    RemoteCall<&Probe::RPC_ToAuthority> ToAuthority{this, "RPC_ToAuthority", {RPC_FROM_ANY_PEER, RpcTargets::StateAuthority}};
    RemoteCall<&Probe::RPC_FromAuthority> FromAuthority{this, "RPC_FromAuthority", {RPC_FROM_STATE_AUTHORITY, RpcTargets::AllPeers}};
    RemoteCall<&Probe::RPC_FromMaster> FromMaster{this, "RPC_FromMaster", {RPC_FROM_MASTER_CLIENT, RpcTargets::AllPeers}};
    RemoteCall<&Probe::RPC_AnyToAll> AnyToAll{this, "RPC_AnyToAll", {RPC_FROM_ANY_PEER, RpcTargets::AllPeers}};
    // The extra flag lets the call run as soon as it arrives instead of at the receiver's next
    // tick.
    RemoteCall<&Probe::RPC_Urgent> Urgent{this, "RPC_Urgent", {RPC_FROM_ANY_PEER, RpcTargets::AllPeers, true}};
    RemoteCall<&Probe::RPC_Text> Text{this, "RPC_Text", {RPC_FROM_ANY_PEER, RpcTargets::AllPeers}};
    RemoteCall<&Probe::RPC_Deal> Deal{this, "RPC_Deal", {RPC_FROM_STATE_AUTHORITY, RpcTargets::AllPeers}};

    void Spawned() override { Note("spawned"); }
    void Despawned() override { Note("despawned"); }
    void NetworkRender() override
    {
        // Off by default, since a line for every rendered frame would break tests that compare the
        // whole event list.
        if (noteRenders)
            Note("render master=" + Client()->MasterClient().ToString());
    }

    bool noteRenders = false;

private:
    // Meant for the bodies of remote calls, where the current call tells which player sent it.
    std::string From() const { return " from " + CurrentRpc().source.ToString(); }
    // Only the low 16 bits of the id are written, which gives lines such as "Probe 1: spawned".
    void Note(const std::string& s) { events->push_back(TypeName() + " " + std::to_string(Id() & 0xFFFF) + ": " + s); }
    Events* events;
};

// One peer's world: replicas by template name and scenes whose objects load over a few frames.
class TestHost : public SessionHost {
public:
    explicit TestHost(Events* events) : events(events) {}

    // Looks in the test's factories first, so a test can add templates or replace "Probe" itself.
    // The host owns the new object and returns a borrowed pointer; an unknown name gives null.
    NetworkedObject* CreateReplica(const std::string& prefab) override
    {
        if (auto it = factories.find(prefab); it != factories.end())
            owned.push_back(it->second());
        else if (prefab == "Probe")
            owned.push_back(std::make_unique<Probe>(events));
        else
            return nullptr;
        return owned.back().get();
    }
    // Only notes the object. It is destroyed in EndFrame, so it remains valid for the rest of the
    // frame's update and render.
    void ReleaseObject(NetworkedObject& o) override { released.push_back(&o); }
    void BeginSceneLoad(const std::string& name) override
    {
        // The old scene's objects are set aside rather than destroyed, so pointers to them hold
        // until EndFrame.
        for (auto& o : scene)
            graveyard.push_back(std::move(o));
        scene.clear();
        loadingScene = name;
        framesLeft = loadFrames;
        events->push_back("load " + name);
    }
    bool SceneLoadFinished() override
    {
        // Without a pending load the answer is false, so each load reports its end only once.
        if (loadingScene.empty())
            return false;
        // The test comes before the decrement: with loadFrames at 1 the first poll answers "not
        // yet" and the second one finishes the load.
        if (framesLeft-- > 0)
            return false;
        if (sceneBuilder) {
            scene = sceneBuilder(loadingScene);
        } else {
            // Without a builder the scene "Match" holds two probes and any other scene is empty.
            int count = loadingScene == "Match" ? 2 : 0;
            for (int i = 0; i < count; ++i)
                scene.push_back(std::make_unique<Probe>(events));
        }
        loadingScene.clear();
        return true;
    }
    // Returns borrowed pointers in the order the scene was built; the host stays the owner.
    std::vector<NetworkedObject*> SceneObjects() override
    {
        std::vector<NetworkedObject*> out;
        for (auto& o : scene)
            out.push_back(o.get());
        return out;
    }
    // Removes released objects at the end of the frame, as the engine does.
    void EndFrame()
    {
        // Searches only the replicas this host created. A released object that belongs to a test
        // or to the scene has no match here and is left to its owner.
        for (NetworkedObject* r : released)
            std::erase_if(owned, [&](auto& o) { return o.get() == r; });
        released.clear();
        graveyard.clear();
    }

    NetworkedObject* SceneObject(std::size_t i) const { return i < scene.size() ? scene[i].get() : nullptr; }
    // The caller owns the probe, so it must be kept alive for as long as it is spawned. It writes
    // to this peer's event list like any replica.
    std::unique_ptr<Probe> MakeProbe() { return std::make_unique<Probe>(events); }

    // Lets a load that was told to take very long finish at the next frame.
    void FinishLoad() { framesLeft = 0; }

    // The number of polls that answer "not yet" in each load. It is read when a load begins, so a
    // later change affects only the next one.
    int loadFrames = 1;
    std::map<std::string, std::function<std::unique_ptr<NetworkedObject>()>> factories;
    // Replaces the built-in scene contents when set; it receives the name of the scene that was
    // loaded.
    std::function<std::vector<std::unique_ptr<NetworkedObject>>(const std::string&)> sceneBuilder;

private:
    Events* events;
    std::vector<std::unique_ptr<NetworkedObject>> owned;
    // Borrowed pointers, used only to find the matching owner at the end of the frame.
    std::vector<NetworkedObject*> released;
    std::vector<std::unique_ptr<NetworkedObject>> scene;
    std::vector<std::unique_ptr<NetworkedObject>> graveyard;
    std::string loadingScene;
    int framesLeft = 0;
};

// Writes every session callback to the peer's event list.
class Recorder : public SessionCallbacks {
public:
    explicit Recorder(Events* events) : events(events) {}
    void OnPlayerJoined(SessionClient&, PlayerRef p) override { events->push_back("joined " + p.ToString()); }
    void OnPlayerLeft(SessionClient&, PlayerRef p) override { events->push_back("left " + p.ToString()); }
    // The event is written before the hook runs, so it comes first even if the hook calls back
    // into the client.
    void OnShutdown(SessionClient&, ShutdownReason r) override { events->push_back(std::string("shutdown ") + ToString(r)); if (onShutdown) onShutdown(); }
    void OnDisconnectedFromServer(SessionClient&, ShutdownReason r) override { events->push_back(std::string("disconnected ") + ToString(r)); }
    void OnConnectFailed(SessionClient&, ShutdownReason r) override { events->push_back(std::string("connect failed ") + ToString(r)); }
    // Lists are kept apart from the events, so their updates do not disturb tests that compare the
    // exact event list.
    void OnSessionListUpdated(SessionClient&, const std::vector<SessionInfo>& l) override { lists.push_back(l); }
    void OnSceneLoadStart(SessionClient&) override { events->push_back("load start"); }
    void OnSceneLoadDone(SessionClient&) override { events->push_back("load done"); }

    std::vector<std::vector<SessionInfo>> lists;
    std::function<void()> onShutdown;

private:
    Events* events;
};

// A client's link to the server that a test can stall, as a phone in a tunnel does: while stalled
// nothing passes either way, a close waits as well, and on resuming the held bytes go first, then
// the close. The link outlives the client's hold on it, so a client that gave up can still have
// its close arrive late.
class StallableLink {
public:
    explicit StallableLink(std::unique_ptr<ClientTransport> inner) : inner(std::move(inner)) {}

    void Stall() { stalled = true; }
    void Resume() {
        stalled = false;
        if (!held.empty()) inner->Send(held);
        held.clear();
        if (closeHeld) inner->Close();
    }
    bool Stalled() const { return stalled; }

    // The transport the client holds.
    class End : public ClientTransport {
    public:
        explicit End(std::shared_ptr<StallableLink> link) : link(std::move(link)) {}
        ~End() override { Close(); }
        void Send(std::span<const std::uint8_t> frames) override {
            if (link->closeHeld) return;
            if (link->stalled)
                link->held.insert(link->held.end(), frames.begin(), frames.end());
            else
                link->inner->Send(frames);
        }
        void Poll(const FrameHandler& onFrame) override {
            if (!link->stalled && !link->closeHeld) link->inner->Poll(onFrame);
        }
        void Close() override {
            if (link->closeHeld) return;
            link->closeHeld = true;
            if (!link->stalled) link->inner->Close();
        }
        State GetState() const override {
            return link->closeHeld ? State::Closed : link->stalled ? State::Open : link->inner->GetState();
        }
        std::string Error() const override { return link->inner->Error(); }
        // A stalled link carries nothing, so nothing comes of waiting on it.
        double SecondsUntilDue() const override {
            return link->closeHeld ? 0 : link->stalled ? NO_DEADLINE : link->inner->SecondsUntilDue();
        }
        SocketInterest Socket() const override {
            return link->stalled || link->closeHeld ? SocketInterest{} : link->inner->Socket();
        }

    private:
        std::shared_ptr<StallableLink> link;
    };

private:
    std::unique_ptr<ClientTransport> inner;
    bool stalled = false;
    bool closeHeld = false;
    std::vector<std::uint8_t> held;
};

// One client with everything it needs. The member order matters: the event list comes first
// because host and recorder point to it, and the client comes after the host it works on.
struct Peer {
    Peer(std::function<std::unique_ptr<ClientTransport>()> connect, LogSink log, ClientLimits limits)
        : host(&events), recorder(&events), client(host, std::move(connect), std::move(log), limits)
    {
        client.AddCallbacks(&recorder);
    }
    bool Saw(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
    int Count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }

    Events events;
    TestHost host;
    Recorder recorder;
    SessionClient client;
    std::optional<StartOutcome> outcome;
    // Probes the test spawned from this peer, owned here and not by the host.
    std::vector<std::unique_ptr<Probe>> mine;
};

// Peers in one process on one server, stepped together on a virtual clock: one tick per frame.
class PeersTest : public ::testing::Test {
protected:
    static constexpr double DT = 1.0 / 30;

    explicit PeersTest(ServerLimits limits = {}) : server(limits, [this](LogLevel, std::string_view l) { serverLog.emplace_back(l); }) {}

    // Virtual, so that a derived fixture can connect the same peers through another transport.
    virtual std::unique_ptr<ClientTransport> Connect() { return server.Connect(); }

    // Every connection of a peer goes through a stallable link (LinkOf gives its latest).
    Peer& AddPeer()
    {
        std::size_t index = peers.size();
        auto connect = [this, index] { return Linked(linksOfPeers[index], Connect()); };
        peers.push_back(std::make_unique<Peer>(
            connect, [this](LogLevel, std::string_view l) { clientLog.emplace_back(l); }, clientLimits));
        return *peers.back();
    }
    static std::unique_ptr<ClientTransport> Linked(std::shared_ptr<StallableLink>& slot,
                                                   std::unique_ptr<ClientTransport> inner) {
        slot = std::make_shared<StallableLink>(std::move(inner));
        return std::make_unique<StallableLink::End>(slot);
    }
    StallableLink& LinkOf(const Peer& p) {
        for (std::size_t i = 0; i < peers.size(); ++i)
            if (peers[i].get() == &p) return *linksOfPeers.at(i);
        throw std::logic_error("not a peer of this test");
    }
    // Runs frames: the server clock, then every live peer's update, render and end of frame.
    virtual void Frames(int n = 1, double dt = DT)
    {
        for (int i = 0; i < n; ++i) {
            now += dt;
            server.SetTime(now);
            for (auto& p : peers) {
                if (frozen.count(p.get()))
                    continue;
                p->client.Update(dt);
                p->client.Render();
                p->host.EndFrame();
            }
        }
    }
    // Runs frames until the predicate holds, at most `limit` of them.
    bool FramesUntil(const std::function<bool()>& done, int limit = -1)
    {
        if (limit < 0)
            limit = frameLimit;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSecondsLimit);
        for (int i = 0; i < limit && !done(); ++i) {
            Frames();
            if (realSecondsLimit > 0 && (i & 255) == 0 && std::chrono::steady_clock::now() > deadline)
                break;
        }
        return done();
    }
    void Start(Peer& p, StartArgs args)
    {
        p.outcome.reset();
        p.client.StartGame(args, [&p](const StartOutcome& o) { p.outcome = o; });
        FramesUntil([&] { return p.outcome.has_value(); });
    }
    // Four peers in session "room"; peer 0 is the master.
    void StartFour(const std::string& name = "room")
    {
        for (int i = 0; i < 4; ++i) {
            Start(AddPeer(), {name});
            ASSERT_TRUE(peers.back()->outcome && peers.back()->outcome->ok)
                << (peers.back()->outcome ? ToString(peers.back()->outcome->reason) : "no outcome") << "; " << (clientLog.empty() ? "" : clientLog.back());
        }
        ASSERT_TRUE(FramesUntil([&] {
            return std::all_of(peers.begin(), peers.end(), [](auto& p) { return p->client.ActivePlayers().size() == 4; });
        }));
    }
    Probe& SpawnProbe(Peer& owner, PlayerRef input = {})
    {
        owner.mine.push_back(owner.host.MakeProbe());
        Probe& p = *owner.mine.back();
        EXPECT_TRUE(owner.client.Spawn(p, "Probe", input.IsValid() ? input : owner.client.LocalPlayer()));
        return p;
    }
    Probe* Replica(Peer& on, ObjectId id) { return dynamic_cast<Probe*>(on.client.FindObject(id)); }
    void ClearEvents()
    {
        for (auto& p : peers)
            p->events.clear();
    }
    bool ClientLogged(std::string_view needle) const
    {
        return std::any_of(clientLog.begin(), clientLog.end(), [&](auto& l) { return l.find(needle) != std::string::npos; });
    }

    // Scenarios run alike over the loopback server and over TCP through zuv-sessiond.
    void DeliveryRulesScenario();
    void OrderScenario();
    void MasterLeavesScenario();
    void SceneLoadScenario();
    void JoinsScenario();
    void LastWordsScenario();
    void RefusedStartFromTheLobbyScenario();
    void ListsWhileWaitingScenario();
    // Waits until every peer ran the call AnyToAll(marker) from `from`: all earlier traffic of that peer has arrived.
    void Settle(Peer& from, ObjectId id, int marker);
    // Waits until every peer holds the object.
    void AwaitEverywhere(ObjectId id);

    ClientLimits clientLimits;
    int frameLimit = 300;
    // Over TCP, waits are bounded by real seconds as well (0: frames only).
    double realSecondsLimit = 0;
    LoopbackServer server;
    std::vector<std::string> serverLog;
    std::vector<std::string> clientLog;
    // Declared after the server: the links close their connections before it goes.
    std::map<std::size_t, std::shared_ptr<StallableLink>> linksOfPeers;
    std::vector<std::unique_ptr<Peer>> peers;
    // Peers that Frames skips; a test adds one to make it fall silent without closing.
    std::set<Peer*> frozen;
    // Virtual seconds, moved only by Frames, so time-outs of many seconds pass without real
    // waiting.
    double now = 0;
};

} // namespace zuv::session::test
