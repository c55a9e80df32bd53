/*
 * Plays sessions of one to four clients against a server object in the same process and checks
 * what each peer is told, in which order and when. Time moves only when a test runs frames, so a
 * peer can be frozen, updated without rendering or given a frame too short for a tick. Peers
 * record callbacks and calls as text events, which the tests match word for word; refusals are
 * looked up in the client and server logs. Peers are indexed from 0 and players numbered from 1,
 * so peers[2] appears as player 3 in events.
 */
#include "Tests/Session/PeerFixture.h"

namespace zuv::session::test {
namespace {

// The prefix of an object's events, which name it by the low 16 bits of its id: id 0x10001 gives
// "Probe 1: ".
std::string Tag(ObjectId id) { return "Probe " + std::to_string(id & 0xFFFF) + ": "; }


// These eight bodies are methods inherited from the fixture; Google Test builds a new fixture
// object for each test, so peers made by one are not seen by the next.
TEST_F(PeersTest, DeliveryRulesForEverySourceAndTarget) { DeliveryRulesScenario(); }
TEST_F(PeersTest, CallsArriveInOrderAndAfterTheWritesOfTheirTick) { OrderScenario(); }
TEST_F(PeersTest, MasterLeavingMovesMasterAndAuthorityInOrder) { MasterLeavesScenario(); }
TEST_F(PeersTest, SceneLoadsReachEveryPeerAndTrafficDuringTheLoadIsKept) { SceneLoadScenario(); }
TEST_F(PeersTest, SessionListsAndJoinsOfMissingFullClosedAndUnlistedSessions) { JoinsScenario(); }
TEST_F(PeersTest, WhatALeaverQueuedInItsLastTickReachesTheOthersBeforeItLeaves) { LastWordsScenario(); }
TEST_F(PeersTest, AStartRefusedInTheLobbyLeavesThePeerThereForItsNextStart) { RefusedStartFromTheLobbyScenario(); }
TEST_F(PeersTest, ListsGoOldestFirstToLobbyMembersAlsoWhileTheyWaitInAListedSession) { ListsWhileWaitingScenario(); }

TEST_F(PeersTest, APeerSpawnsOnlyForItselfOrForNoPlayer)
{
    Peer& a = AddPeer();
    Start(a, {"room"});
    Peer& b = AddPeer();
    Start(b, {"room"});
    ASSERT_TRUE(b.outcome && b.outcome->ok);
    auto forged = b.host.MakeProbe();
    // The first peer to start is player 1 and this one is player 2, so the spawn names someone
    // else's player. It is refused by the spawning client itself, with a false result and a log
    // line.
    EXPECT_FALSE(b.client.Spawn(*forged, "Probe", a.client.LocalPlayer()));
    EXPECT_TRUE(ClientLogged("cannot spawn Probe: player 1 is not this peer's player"));
    auto unowned = b.host.MakeProbe();
    // An empty player is allowed and leaves the object without input authority on the replicas
    // too.
    ASSERT_TRUE(b.client.Spawn(*unowned, "Probe", {}));
    AwaitEverywhere(unowned->Id());
    EXPECT_FALSE(Replica(a, unowned->Id())->InputAuthority().IsValid());
    EXPECT_EQ(a.client.Objects().size(), 1u) << "the forged spawn never left its peer";
}

TEST_F(PeersTest, AStartRefusedOutsideTheLobbyEndsTheConnection)
{
    Peer& host = AddPeer();
    Start(host, {"solo", 1});
    ASSERT_TRUE(host.outcome && host.outcome->ok);
    Peer& late = AddPeer();
    // The host already fills the one-player session, so this start is answered with GameIsFull.
    Start(late, {"solo", 1, false});
    ASSERT_TRUE(late.outcome);
    EXPECT_EQ(late.outcome->reason, ShutdownReason::GameIsFull);
    Frames(2);
    EXPECT_EQ(server.Core().ConnectionCount(), 1u) << "only the host's connection is left";
    // The same client object is used again under another session name, which shows that the
    // refusal has not ended its use.
    Start(late, {"solo2", 1});
    ASSERT_TRUE(late.outcome);
    EXPECT_TRUE(late.outcome->ok) << "a new start connects again";
}

TEST_F(PeersTest, ALobbyMemberStaysConnectedWhileItWaits)
{
    Peer& browser = AddPeer();
    std::optional<StartOutcome> lobby;
    browser.client.JoinSessionLobby([&](const StartOutcome& o) { lobby = o; });
    // 900 frames of 1/30 s. The lobby is joined before a session exists, so the entry awaited
    // below has to reach a member that has long been waiting.
    Frames(30 * 30);
    ASSERT_TRUE(lobby && lobby->ok);
    EXPECT_FALSE(browser.Saw("disconnected ConnectionLost")) << "30 s in the lobby, past the server's idle time-out";
    Peer& host = AddPeer();
    Start(host, {"late-room"});
    EXPECT_TRUE(FramesUntil([&] { return browser.client.SessionList().size() == 1; }));
}

TEST_F(PeersTest, ValuesFromOtherPeersAreCheckedBeforeUse)
{
    Peer& honest = AddPeer();
    Start(honest, {"room"});
    // A hand-driven peer that sends what the client library never would.
    auto raw = server.Connect();
    raw->Send(EncodeFrame(Hello{}));
    raw->Send(EncodeFrame(StartSession{"room", 4, true, true}));
    // The honest peer started first and is player 1, so the raw one gets 2. The spawn ids below
    // must carry that number, or they would be refused for their owner before their contents are
    // looked at.
    PlayerId rawPlayer = 2;
    TypeDecl probeShape = honest.host.MakeProbe()->Declaration();
    std::vector<std::int32_t> state(probeShape.stateWords, 0);
    state[1] = 1000;      // Name's length word, far over 16
    state[2] = 0x110000;  // not a character
    state[3] = 'o';
    Packet bad;
    // One packet carries three spawns: a known name with the wrong shape, a name without a
    // template, and a correct shape with bad values. The third must still appear, so a refused
    // spawn may not stop those after it.
    bad.body.spawns.push_back({SpawnedObjectId(rawPlayer, 1), rawPlayer, "Probe", TypeDecl{"Probe", 3, {}}, {1, 2, 3}});
    bad.body.spawns.push_back({SpawnedObjectId(rawPlayer, 2), rawPlayer, "Nothing", TypeDecl{"Nothing", 1, {}}, {0}});
    bad.body.spawns.push_back({SpawnedObjectId(rawPlayer, 3), rawPlayer, "Probe", probeShape, state});
    raw->Send(EncodeFrame(bad));
    Frames(3);
    raw->Poll([](std::span<const std::uint8_t>) {});

    EXPECT_FALSE(honest.client.FindObject(SpawnedObjectId(rawPlayer, 1)));
    EXPECT_TRUE(ClientLogged("does not match the spawned object's shape"));
    EXPECT_FALSE(honest.client.FindObject(SpawnedObjectId(rawPlayer, 2)));
    EXPECT_TRUE(ClientLogged("no template \"Nothing\""));
    Probe* odd = Replica(honest, SpawnedObjectId(rawPlayer, 3));
    ASSERT_TRUE(odd);
    std::string name = odd->Name.Get();
    EXPECT_TRUE(IsValidUtf8(name));
    // U+FFFD takes three bytes in UTF-8, so with the "o" after it the first four bytes are
    // compared.
    EXPECT_EQ(name.substr(0, 4), "\xEF\xBF\xBDo") << "an invalid character reads as U+FFFD";
    // The claimed length of 1000 is cut to the capacity: 16 characters of at most 4 bytes each, 64
    // bytes.
    EXPECT_LE(name.size(), 16u * 4);
}

// Uses its own server and frame function instead of the fixture, because it needs a small output
// buffer and a listener that can be left out of a frame.
TEST(LoopbackRobustness, AReaderThatNeverReadsIsDisconnectedAndOthersGoOn)
{
    std::vector<std::string> serverLog;
    LoopbackServer server({}, [&](LogLevel, std::string_view l) { serverLog.emplace_back(l); }, 16 * 1024);
    auto connect = [&] { return server.Connect(); };
    Peer talker(connect, nullptr, {});
    Peer listener(connect, nullptr, {});
    double now = 0;
    auto frame = [&](bool sleeperToo, std::vector<Peer*> peers) {
        now += 1.0 / 30;
        server.SetTime(now);
        for (Peer* p : peers) {
            // Without Update the listener takes nothing from its link, so what the server has for
            // it piles up.
            if (p == &listener && !sleeperToo)
                continue;
            p->client.Update(1.0 / 30);
            p->client.Render();
            p->host.EndFrame();
        }
    };
    std::optional<StartOutcome> a, b;
    talker.client.StartGame({"room"}, [&](const StartOutcome& o) { a = o; });
    listener.client.StartGame({"room"}, [&](const StartOutcome& o) { b = o; });
    for (int i = 0; i < 5; ++i)
        frame(true, {&talker, &listener});
    ASSERT_TRUE(a && a->ok && b && b->ok);
    talker.mine.push_back(talker.host.MakeProbe());
    Probe& p = *talker.mine.back();
    ASSERT_TRUE(talker.client.Spawn(p, "Probe", talker.client.LocalPlayer()));
    // The listener stops reading; the talker keeps calling every peer.
    for (int i = 0; i < 30 && !talker.Saw("left 2"); ++i) {
        // Ten calls of 400 characters make 4000 bytes of text a frame; five frames already exceed
        // 16 * 1024 = 16384. Each call stays below the 512-byte limit, so none is refused for its
        // size. The 30 frames are only an upper bound.
        for (int k = 0; k < 10; ++k)
            p.Text(std::string(400, 'x'));
        frame(false, {&talker, &listener});
    }
    EXPECT_TRUE(talker.Saw("left 2"));
    EXPECT_TRUE(std::any_of(serverLog.begin(), serverLog.end(), [](auto& l) { return l.find("output buffer over its cap") != std::string::npos; }));
    frame(true, {&talker, &listener});
    EXPECT_TRUE(listener.Saw("disconnected ConnectionLost"))
        << "the reader finds itself disconnected when it reads again";
    // The disconnect is reported in one frame and the shutdown follows in the next.
    frame(true, {&talker, &listener});
    EXPECT_TRUE(listener.client.IsShutDown());
    EXPECT_TRUE(talker.client.IsRunning());
}

TEST_F(PeersTest, CallsOverFiveHundredTwelveBytesAreNeitherSentNorRun)
{
    StartFour();
    Probe& p = SpawnProbe(*peers[0]);
    Frames(2);
    ClearEvents();
    // 8-byte header + 4-byte length + text.
    EXPECT_EQ(p.Text(std::string(500, 'a')), CallOutcome::RanHereAndSent);
    // 8 + 4 + 500 is exactly 512 and passes; one more character makes 513. A refused call does not
    // run on the caller either, which is why the loop below expects a count of 0 on every peer,
    // the sender included.
    EXPECT_EQ(p.Text(std::string(501, 'a')), CallOutcome::Refused);
    Frames(3);
    for (auto& peer : peers) {
        EXPECT_EQ(peer->Count(Tag(p.Id()) + "RPC_Text(500)"), 1);
        EXPECT_EQ(peer->Count(Tag(p.Id()) + "RPC_Text(501)"), 0);
    }
    EXPECT_TRUE(ClientLogged("Probe.RPC_Text refused: 513 bytes, over the limit of 512"));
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
    // A full frame brings the receiver's tick, which releases the ordinary call that had already
    // arrived.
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
    // 21 letters, of which a to p, the first 16, survive.
    p.Name = "abcdefghijklmnopqrstu";
    // Update is called by hand, without Render, to hold the callbacks back. The authority goes
    // first so that its writes are there when the replica updates.
    peers[0]->client.Update(DT);  // the authority's tick sends the writes
    replica.client.Update(DT);
    EXPECT_EQ(Replica(replica, p.Id())->Score.Get(), 7) << "applied at the tick";
    EXPECT_FALSE(replica.Saw(Tag(p.Id()) + "changed Score=7")) << "but not yet rendered";
    replica.client.Render();
    EXPECT_EQ(replica.Count(Tag(p.Id()) + "changed Score=7"), 1);
    EXPECT_EQ(replica.Count(Tag(p.Id()) + "changed Score=6"), 0) << "one callback per rendered change";
    EXPECT_TRUE(replica.Saw(Tag(p.Id()) + "changed Name=abcdefghijklmnop")) << "strings keep their first 16 characters";

    // Renders the authority's pending 7 first. Otherwise its callback would still be due, and the
    // check below could not tell it from one caused by going 8 and back to 7.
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
    // Caught by hand rather than with EXPECT_THROW because the message must name the class and
    // property.
    try {
        (void)loose->Score.Get();
        ADD_FAILURE() << "read before spawn";
    } catch (const InvalidOperationError& e) {
        EXPECT_NE(std::string(e.what()).find("Probe.Score"), std::string::npos) << e.what();
    }
    EXPECT_THROW(loose->Deck.Set(0, 1), InvalidOperationError);
    // A call on an unspawned object reports Refused, where a property throws.
    EXPECT_EQ(loose->AnyToAll(1), CallOutcome::Refused);

    // The value goes from backing to state and back: 10 is copied in at spawn, 12 is written while
    // spawned, and 12 is in the backing value after despawn.
    loose->Score.backing = 10;
    ASSERT_TRUE(peers[0]->client.Spawn(*loose, "Probe", peers[0]->client.LocalPlayer()));
    EXPECT_EQ(loose->Score.Get(), 10) << "backing values are copied in at spawn";
    loose->Score = 12;
    Frames(2);
    Probe* replica = Replica(*peers[1], loose->Id());
    ASSERT_TRUE(replica);
    // Taken while the object is spawned, since the checks after the despawn still need it.
    ObjectId id = loose->Id();
    peers[0]->client.Despawn(*loose);
    EXPECT_EQ(loose->Score.backing, 12) << "and copied out at despawn";
    EXPECT_THROW(loose->Flag = true, InvalidOperationError);
    Frames(2);
    EXPECT_FALSE(peers[1]->client.FindObject(id)) << "the replica is despawned too";
    EXPECT_TRUE(peers[1]->Saw(Tag(id) + "despawned"));
}


TEST_F(PeersTest, AnAuthorityOrPlainPeerLeavingMovesNoMaster)
{
    StartFour();
    Probe& p = SpawnProbe(*peers[2]);
    ObjectId id = p.Id();
    Frames(2);
    ClearEvents();
    // Peer 2 goes silent: the server gives its seat up after the grace.
    frozen.insert(peers[2].get());
    // One second past the grace, at 30 frames a second.
    Frames(static_cast<int>((SEAT_GRACE_SECONDS + 1) * 30));
    for (int i : {0, 1, 3}) {
        auto& e = peers[i]->events;
        auto despawned = std::find(e.begin(), e.end(), Tag(id) + "despawned");
        auto left = std::find(e.begin(), e.end(), "left 3");
        ASSERT_NE(left, e.end()) << "peer " << i;
        // The object must go before its player is reported gone. A missing despawn fails here as
        // well: find would return the end, which is not before left.
        EXPECT_LT(despawned, left) << "peer " << i;
        EXPECT_EQ(peers[i]->client.MasterClient().id, 1u);
    }
    ClearEvents();
    peers[3]->client.Shutdown();
    Frames(2);
    // Peer 3 had spawned nothing, so its leaving is the only event.
    EXPECT_EQ(peers[0]->events, (Events{"left 4"}));
    EXPECT_TRUE(peers[0]->client.IsMasterClient());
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
        // Shutting down again from inside the callback must not start a second round; reentered
        // stays at 1.
        peers[1]->client.Shutdown();
    };
    peers[1]->client.Shutdown();
    peers[1]->client.Shutdown();
    EXPECT_TRUE(peers[1]->events.empty()) << "nothing runs inside the caller";
    Frames(1);
    // The callback comes before the despawn, so a handler still finds the objects in place.
    EXPECT_EQ(peers[1]->events, (Events{"shutdown Ok", Tag(p.Id()) + "despawned"}));
    EXPECT_EQ(reentered, 1);
    EXPECT_TRUE(peers[1]->client.IsShutDown());

    // A lost connection: disconnected, then at the next frame shutdown with the connection-lost reason.
    ClearEvents();
    server.Core().Drop(3, CloseCode::ProtocolError, "test", now);
    Frames(1);
    EXPECT_EQ(peers[2]->events, (Events{"disconnected ConnectionLost"}));
    Frames(1);
    EXPECT_EQ(peers[2]->events, (Events{"disconnected ConnectionLost", "shutdown ConnectionLost"}));
    // Further frames must not repeat the report.
    Frames(3);
    EXPECT_EQ(peers[2]->Count("shutdown ConnectionLost"), 1) << "reported once";
}

} // namespace
} // namespace zuv::session::test
