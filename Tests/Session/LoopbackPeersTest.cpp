#include "Tests/Session/PeerFixture.h"

namespace zuv::session::test {
namespace {

std::string Tag(ObjectId id) { return "Probe " + std::to_string(id & 0xFFFF) + ": "; }

TEST_F(PeersTest, DeliveryRulesForEverySourceAndTarget)
{
    StartFour();
    // Peer 0 is the master, peer 1 the state authority of the object, peers 2 and 3 plain replicas.
    Probe& mine = SpawnProbe(*peers[1]);
    ObjectId id = mine.Id();
    Frames(2);
    using Call = CallOutcome (*)(Probe&);
    struct Case {
        const char* what;
        Call call;
        std::string body;
        int caller;
        CallOutcome outcome;
        std::set<int> runsOn;
    };
    Call toAuthority = [](Probe& p) { return p.ToAuthority(7); };
    Call fromAuthority = [](Probe& p) { return p.FromAuthority(7); };
    Call fromMaster = [](Probe& p) { return p.FromMaster(); };
    Call anyToAll = [](Probe& p) { return p.AnyToAll(7); };
    const Case cases[] = {
        {"any peer to the authority, from the authority", toAuthority, "RPC_ToAuthority(7)", 1, CallOutcome::RanHere, {1}},
        {"any peer to the authority, from the master", toAuthority, "RPC_ToAuthority(7)", 0, CallOutcome::Sent, {1}},
        {"any peer to the authority, from a replica", toAuthority, "RPC_ToAuthority(7)", 2, CallOutcome::Sent, {1}},
        {"authority to all, from the authority", fromAuthority, "RPC_FromAuthority(7)", 1, CallOutcome::RanHereAndSent, {0, 1, 2, 3}},
        {"authority to all, from the master", fromAuthority, "RPC_FromAuthority(7)", 0, CallOutcome::Refused, {}},
        {"authority to all, from a replica", fromAuthority, "RPC_FromAuthority(7)", 2, CallOutcome::Refused, {}},
        {"master to all, from the master", fromMaster, "RPC_FromMaster", 0, CallOutcome::RanHereAndSent, {0, 1, 2, 3}},
        {"master to all, from the authority", fromMaster, "RPC_FromMaster", 1, CallOutcome::Refused, {}},
        {"master to all, from a replica", fromMaster, "RPC_FromMaster", 2, CallOutcome::Refused, {}},
        {"any peer to all, from a replica", anyToAll, "RPC_AnyToAll(7)", 3, CallOutcome::RanHereAndSent, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        ClearEvents();
        Peer& caller = *peers[c.caller];
        std::string expected = Tag(id) + c.body + " from " + caller.client.LocalPlayer().ToString();
        EXPECT_EQ(c.call(*Replica(caller, id)), c.outcome) << c.what;
        EXPECT_EQ(caller.Saw(expected), c.runsOn.count(c.caller) == 1) << c.what << ": runs on the caller at once, or not";
        Frames(3);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(peers[p]->Count(expected), c.runsOn.count(p) ? 1 : 0) << c.what << ", peer " << p;
    }
    EXPECT_TRUE(ClientLogged("Probe.RPC_FromAuthority refused: this peer is not among its senders"));
}

TEST_F(PeersTest, CallsOverFiveHundredTwelveBytesAreNeitherSentNorRun)
{
    StartFour();
    Probe& p = SpawnProbe(*peers[0]);
    Frames(2);
    ClearEvents();
    // 8-byte header + 4-byte length + text.
    EXPECT_EQ(p.Text(std::string(500, 'a')), CallOutcome::RanHereAndSent);
    EXPECT_EQ(p.Text(std::string(501, 'a')), CallOutcome::Refused);
    Frames(3);
    for (auto& peer : peers) {
        EXPECT_EQ(peer->Count(Tag(p.Id()) + "RPC_Text(500)"), 1);
        EXPECT_EQ(peer->Count(Tag(p.Id()) + "RPC_Text(501)"), 0);
    }
    EXPECT_TRUE(ClientLogged("Probe.RPC_Text refused: 513 bytes, over the limit of 512"));
}

TEST_F(PeersTest, CallsArriveInOrderAndAfterTheWritesOfTheirTick)
{
    StartFour();
    Probe& p = SpawnProbe(*peers[0]);
    Frames(2);
    ClearEvents();
    for (int round = 1; round <= 3; ++round) {
        // Writes made before and after the call in one tick both land before the call runs.
        p.Deck.Set(0, round * 10);
        p.Deal();
        p.Score = round;
        for (int i = 0; i < 5; ++i)
            p.AnyToAll(round * 100 + i);
        Frames(1);
    }
    Frames(3);
    for (int peer = 1; peer < 4; ++peer) {
        std::vector<std::string> calls;
        for (auto& e : peers[peer]->events)
            if (e.find("RPC_") != std::string::npos)
                calls.push_back(e.substr(Tag(p.Id()).size()));
        ASSERT_EQ(calls.size(), 18u) << "peer " << peer;
        for (int round = 1; round <= 3; ++round) {
            EXPECT_EQ(calls[(round - 1) * 6], "RPC_Deal deck0=" + std::to_string(round * 10) + " score=" + std::to_string(round));
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(calls[(round - 1) * 6 + 1 + i], "RPC_AnyToAll(" + std::to_string(round * 100 + i) + ") from 1");
        }
    }
}

TEST_F(PeersTest, CallsMarkedToRunOnArrivalDoNotWaitForATick)
{
    StartFour();
    Probe& p = SpawnProbe(*peers[2]);
    Frames(2);
    ClearEvents();
    p.Urgent();
    p.AnyToAll(1);
    Frames(1);  // peer 2's tick sends both
    // A frame too short for a tick: only the call marked to run on arrival runs.
    Frames(1, DT / 10);
    Peer& receiver = *peers[0];
    EXPECT_TRUE(receiver.Saw(Tag(p.Id()) + "RPC_Urgent from 3"));
    EXPECT_FALSE(receiver.Saw(Tag(p.Id()) + "RPC_AnyToAll(1) from 3"));
    Frames(1);
    EXPECT_TRUE(receiver.Saw(Tag(p.Id()) + "RPC_AnyToAll(1) from 3"));
}

TEST_F(PeersTest, ChangeCallbacksRunOnlyInRenderedFrames)
{
    StartFour();
    Probe& p = SpawnProbe(*peers[0]);
    p.Score = 5;
    EXPECT_FALSE(peers[0]->Saw(Tag(p.Id()) + "changed Score=5")) << "not before a rendered frame";
    peers[0]->client.Render();
    EXPECT_TRUE(peers[0]->Saw(Tag(p.Id()) + "changed Score=5")) << "the authority's own write, against the backing value";
    Frames(2);
    Peer& replica = *peers[3];
    EXPECT_TRUE(replica.Saw(Tag(p.Id()) + "changed Score=5")) << "a replica's first state against the backing value";

    ClearEvents();
    p.Score = 6;
    p.Score = 7;
    p.Name = "abcdefghijklmnopqrstu";
    peers[0]->client.Update(DT);  // the authority's tick sends the writes
    replica.client.Update(DT);
    EXPECT_EQ(Replica(replica, p.Id())->Score.Get(), 7) << "applied at the tick";
    EXPECT_FALSE(replica.Saw(Tag(p.Id()) + "changed Score=7")) << "but not yet rendered";
    replica.client.Render();
    EXPECT_EQ(replica.Count(Tag(p.Id()) + "changed Score=7"), 1);
    EXPECT_EQ(replica.Count(Tag(p.Id()) + "changed Score=6"), 0) << "one callback per rendered change";
    EXPECT_TRUE(replica.Saw(Tag(p.Id()) + "changed Name=abcdefghijklmnop")) << "strings keep their first 16 characters";

    Frames(1);
    ClearEvents();
    p.Score = 8;
    p.Score = 7;
    Frames(3);
    EXPECT_FALSE(peers[0]->Saw(Tag(p.Id()) + "changed Score=7")) << "a value back to what was rendered changes nothing";
}

TEST_F(PeersTest, PropertiesFailBeforeSpawnAndAfterDespawnNamingClassAndProperty)
{
    StartFour();
    auto loose = peers[0]->host.MakeProbe();
    try {
        (void)loose->Score.Get();
        ADD_FAILURE() << "read before spawn";
    } catch (const InvalidOperationError& e) {
        EXPECT_NE(std::string(e.what()).find("Probe.Score"), std::string::npos) << e.what();
    }
    EXPECT_THROW(loose->Deck.Set(0, 1), InvalidOperationError);
    EXPECT_EQ(loose->AnyToAll(1), CallOutcome::Refused);

    loose->Score.backing = 10;
    ASSERT_TRUE(peers[0]->client.Spawn(*loose, "Probe", peers[0]->client.LocalPlayer()));
    EXPECT_EQ(loose->Score.Get(), 10) << "backing values are copied in at spawn";
    loose->Score = 12;
    Frames(2);
    Probe* replica = Replica(*peers[1], loose->Id());
    ASSERT_TRUE(replica);
    ObjectId id = loose->Id();
    peers[0]->client.Despawn(*loose);
    EXPECT_EQ(loose->Score.backing, 12) << "and copied out at despawn";
    EXPECT_THROW(loose->Flag = true, InvalidOperationError);
    Frames(2);
    EXPECT_FALSE(peers[1]->client.FindObject(id)) << "the replica is despawned too";
    EXPECT_TRUE(peers[1]->Saw(Tag(id) + "despawned"));
}

TEST_F(PeersTest, MasterLeavingMovesMasterAndAuthorityInOrder)
{
    StartFour();
    peers[0]->client.LoadScene("Match");
    ASSERT_TRUE(FramesUntil([&] { return !peers[3]->client.IsSceneLoading() && peers[3]->client.FindObject(SceneObjectId(1, 0)); }));
    Probe& leaverOwn = SpawnProbe(*peers[0]);
    ObjectId leaverObject = leaverOwn.Id();
    Frames(3);
    Probe* sceneOnPeer2 = Replica(*peers[1], SceneObjectId(1, 0));
    ASSERT_TRUE(sceneOnPeer2);
    sceneOnPeer2->noteRenders = true;
    EXPECT_FALSE(sceneOnPeer2->HasStateAuthority());
    ClearEvents();

    peers[0]->client.Shutdown();
    Frames(3);
    Events& e = peers[1]->events;
    auto at = [&](const std::string& s) { return std::find(e.begin(), e.end(), s) - e.begin(); };
    std::string sceneTag = Tag(SceneObjectId(1, 0));
    auto firstNewMasterRender = at(sceneTag + "render master=2");
    auto despawned = at(Tag(leaverObject) + "despawned");
    auto left = at("left 1");
    ASSERT_LT(left, static_cast<long>(e.size()));
    EXPECT_LT(firstNewMasterRender, despawned) << "a rendered frame sees the new master before anything else";
    EXPECT_LT(despawned, left);
    EXPECT_TRUE(peers[1]->client.IsMasterClient());
    EXPECT_TRUE(sceneOnPeer2->HasStateAuthority()) << "the scene object moved to the new master";
    EXPECT_TRUE(peers[0]->Saw("shutdown Ok"));

    // The new master's writes now replicate.
    sceneOnPeer2->Score = 44;
    Frames(2);
    EXPECT_EQ(Replica(*peers[3], SceneObjectId(1, 0))->Score.Get(), 44);
}

TEST_F(PeersTest, AnAuthorityOrPlainPeerLeavingMovesNoMaster)
{
    StartFour();
    Probe& p = SpawnProbe(*peers[2]);
    ObjectId id = p.Id();
    Frames(2);
    ClearEvents();
    // Peer 2 goes silent: the server drops it after 10 s without traffic.
    frozen.insert(peers[2].get());
    Frames(11 * 30);
    for (int i : {0, 1, 3}) {
        auto& e = peers[i]->events;
        auto despawned = std::find(e.begin(), e.end(), Tag(id) + "despawned");
        auto left = std::find(e.begin(), e.end(), "left 3");
        ASSERT_NE(left, e.end()) << "peer " << i;
        EXPECT_LT(despawned, left) << "peer " << i;
        EXPECT_EQ(peers[i]->client.MasterClient().id, 1u);
    }
    ClearEvents();
    peers[3]->client.Shutdown();
    Frames(2);
    EXPECT_EQ(peers[0]->events, (Events{"left 4"}));
    EXPECT_TRUE(peers[0]->client.IsMasterClient());
}

TEST_F(PeersTest, SceneLoadsReachEveryPeerAndTrafficDuringTheLoadIsKept)
{
    StartFour();
    peers[0]->host.loadFrames = 5;
    peers[2]->host.loadFrames = 0;
    peers[3]->host.loadFrames = 15;
    EXPECT_FALSE(peers[1]->client.LoadScene("Match")) << "only the master loads for all";
    ASSERT_TRUE(peers[0]->client.LoadScene("Match"));
    Frames(3);
    for (auto& p : peers)
        EXPECT_TRUE(p->Saw("load start") && p->Saw("load Match"));
    ObjectId match = SceneObjectId(1, 0);
    // Peer 2 is done first and calls the master's scene object while the master still loads.
    ASSERT_TRUE(Replica(*peers[2], match));
    EXPECT_EQ(Replica(*peers[2], match)->ToAuthority(9), CallOutcome::Sent);
    ASSERT_TRUE(FramesUntil([&] { return peers[0]->Saw("load done"); }));
    Probe* masterCopy = Replica(*peers[0], match);
    ASSERT_TRUE(masterCopy && masterCopy->HasStateAuthority());
    Frames(2);
    EXPECT_TRUE(peers[0]->Saw(Tag(match) + "RPC_ToAuthority(9) from 3")) << "held by the server until the master's scene was ready";

    // Peer 3 still loads while the master writes and calls.
    ASSERT_TRUE(peers[3]->client.IsSceneLoading());
    masterCopy->Score = 77;
    masterCopy->FromAuthority(5);
    Frames(1);
    EXPECT_FALSE(peers[3]->Saw(Tag(match) + "RPC_FromAuthority(5) from 1"));
    ASSERT_TRUE(FramesUntil([&] { return peers[3]->Saw("load done"); }));
    Frames(2);
    EXPECT_TRUE(peers[3]->Saw(Tag(match) + "RPC_FromAuthority(5) from 1"));
    EXPECT_EQ(Replica(*peers[3], match)->Score.Get(), 77);
    EXPECT_TRUE(peers[3]->Saw(Tag(match) + "changed Score=77"));
    EXPECT_EQ(peers[3]->client.Objects().size(), 2u) << "the scene's two networked objects, under agreed ids";
}

TEST_F(PeersTest, SessionListsAndJoinsOfMissingFullClosedAndUnlistedSessions)
{
    Peer& browser = AddPeer();
    std::optional<StartOutcome> lobby;
    browser.client.JoinSessionLobby([&](const StartOutcome& o) { lobby = o; });
    ASSERT_TRUE(FramesUntil([&] { return lobby.has_value(); }));
    EXPECT_TRUE(lobby->ok);
    ASSERT_EQ(browser.recorder.lists.size(), 1u);
    EXPECT_TRUE(browser.recorder.lists[0].empty()) << "a list on joining, even an empty one";

    Peer& host = AddPeer();
    Start(host, {"open-room", 2});
    Peer& friendHost = AddPeer();
    Start(friendHost, {"123456", 4, true, false});
    Frames(20);
    EXPECT_EQ(browser.client.SessionList(), (std::vector<SessionInfo>{{"open-room", true, 1, 2}})) << "unlisted sessions are not offered";

    struct Case { const char* what; StartArgs args; bool ok; ShutdownReason reason; };
    const Case cases[] = {
        {"missing, not allowed to create", {"nowhere", 4, false}, false, ShutdownReason::GameNotFound},
        {"unlisted, joined by its name", {"123456", 4, false}, true, ShutdownReason::Ok},
        {"listed, joined", {"open-room", 2, false}, true, ShutdownReason::Ok},
        {"now full", {"open-room", 2, false}, false, ShutdownReason::GameIsFull},
        {"an invalid name", {std::string(80, 'n'), 4, true}, false, ShutdownReason::GameNotFound},
    };
    for (const Case& c : cases) {
        Peer& joiner = AddPeer();
        Start(joiner, c.args);
        ASSERT_TRUE(joiner.outcome) << c.what;
        EXPECT_EQ(joiner.outcome->ok, c.ok) << c.what;
        EXPECT_EQ(joiner.outcome->reason, c.reason) << c.what;
        EXPECT_FALSE(joiner.Saw(std::string("shutdown ") + ToString(c.reason)) && !c.ok) << "a failed start is reported only through its result";
    }
    Frames(20);
    EXPECT_EQ(browser.client.SessionList(), (std::vector<SessionInfo>{{"open-room", true, 2, 2}})) << "full sessions are listed with their count";

    ASSERT_TRUE(friendHost.client.SetSessionFlags(false, false));
    Frames(2);
    Peer& late = AddPeer();
    Start(late, {"123456", 4, false});
    EXPECT_EQ(late.outcome->reason, ShutdownReason::GameClosed);
}

TEST_F(PeersTest, ShutdownDeliversItsCallbackThenDespawnsAndIsIdempotent)
{
    StartFour();
    Probe& p = SpawnProbe(*peers[1]);
    Frames(2);
    ClearEvents();
    int reentered = 0;
    peers[1]->recorder.onShutdown = [&] {
        ++reentered;
        peers[1]->client.Shutdown();
    };
    peers[1]->client.Shutdown();
    peers[1]->client.Shutdown();
    EXPECT_TRUE(peers[1]->events.empty()) << "nothing runs inside the caller";
    Frames(1);
    EXPECT_EQ(peers[1]->events, (Events{"shutdown Ok", Tag(p.Id()) + "despawned"}));
    EXPECT_EQ(reentered, 1);
    EXPECT_TRUE(peers[1]->client.IsShutDown());

    // A lost connection: disconnected, then shutdown with the connection-lost reason.
    ClearEvents();
    server.Core().Drop(3, CloseCode::ProtocolError, "test", now);
    Frames(1);
    EXPECT_EQ(peers[2]->events, (Events{"disconnected ConnectionLost", "shutdown ConnectionLost"}));
}

} // namespace
} // namespace zuv::session::test
