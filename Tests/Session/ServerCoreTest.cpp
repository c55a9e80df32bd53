/*
 * Plays whole protocol exchanges against a SessionServerCore held in memory and checks what it
 * sends, closes, logs and keeps. A test message is encoded, stripped of its frame header and
 * handed to the core, whose replies are decoded into a per-connection inbox that the tests query.
 * Time stands still unless a test sets it, so limits and pacing are checked on exact seconds
 * without waiting. The tests pick connection ids while the core assigns player ids per session;
 * many tests join connections 1, 2, 3 in order so that the two numbers coincide. Clearing the
 * inbox before a step matters, since otherwise the last message found could come from an earlier
 * one.
 */
#include "Tests/Session/ServerCoreFixture.h"

#include <random>

namespace zuv::session::test {
namespace {

// Builds a packet with one spawn whose four zero words match the state size TestDecl declares. Id
// and input authority are taken as given, so a test can also claim ones the server must refuse.
Packet SpawnPacket(ObjectId id, PlayerId input)
{
    Packet p;
    p.body.spawns.push_back({id, input, "Probe", TestDecl(), {0, 0, 0, 0}});
    return p;
}

// Call indexes count from 1 in the order of TestDecl, so 1 to 3 are declared while 0 and 4 are
// not. The payload goes in as raw bytes, which lets a test send one that does not fit the declared
// parameters.
Packet CallPacket(ObjectId id, std::uint16_t index, std::vector<std::uint8_t> payload)
{
    Packet p;
    p.body.calls.push_back({id, index, std::move(payload)});
    return p;
}

TEST_F(ServerCoreTest, StartsCreateJoinAndRefuseByReason)
{
    EXPECT_EQ(Join(1, "room"), 1u);
    Greet(2);
    // The third field asks for the session to be created if it does not exist. It is false here,
    // so an absent name is refused instead of opening a new session.
    Send(2, StartSession{"absent", 4, false, true});
    EXPECT_EQ(Last<StartResult>(2)->status, StartStatus::NotFound);
    // An empty name and one a single byte too long. Both starts ask for creation, so NotFound here
    // means the name itself was turned down.
    for (std::string bad : {std::string(), std::string(MAX_SESSION_NAME_BYTES + 1, 'x')}) {
        Send(2, StartSession{bad, 4, true, true});
        EXPECT_EQ(Last<StartResult>(2)->status, StartStatus::NotFound) << "invalid name of " << bad.size() << " bytes";
    }
    // The same connection has been refused three times by now and can still start, without a new
    // hello.
    Send(2, StartSession{"room", 4, false, true});
    auto joined = Last<StartResult>(2);
    EXPECT_EQ(joined->status, StartStatus::Ok);
    EXPECT_EQ(joined->localPlayer, 2u);
    EXPECT_EQ(joined->master, 1u);
    EXPECT_EQ(joined->players, (std::vector<PlayerId>{1, 2}));
    EXPECT_EQ(Last<PlayerJoined>(1)->player, 2u);

    // Player ids are counted per session: connection 3 is player 1 of "pair".
    EXPECT_EQ(Join(3, "pair", 2), 1u);
    Join(4, "pair", 2);
    Greet(5);
    // Asking for creation does not get around a full session: the name exists, so its two taken
    // seats decide.
    Send(5, StartSession{"pair", 2, true, true});
    EXPECT_EQ(Last<StartResult>(5)->status, StartStatus::Full);

    Send(1, SetSessionFlags{false, false});
    // "room" holds two players of four, so a seat is free and the refusal can only come from the
    // flags just set.
    Send(5, StartSession{"room", 4, true, true});
    EXPECT_EQ(Last<StartResult>(5)->status, StartStatus::Closed);
}

TEST_F(ServerCoreTest, PlayerIdsGrowAndAreNeverReused)
{
    Join(1, "room");
    Join(2, "room");
    // Player 2 was the newest, yet its id is not handed out again: the next to join becomes player
    // 3.
    core.Disconnect(2, now);
    EXPECT_EQ(Join(3, "room"), 3u);
    core.Disconnect(1, now);
    // Player 3 is the only one left in the session, so the master role falls to it.
    EXPECT_EQ(Last<MasterChanged>(3)->player, 3u);
    EXPECT_EQ(Join(4, "room"), 4u);
    // A newcomer does not take over the master role.
    EXPECT_EQ(core.FindSession("room")->master, 3u);
}

TEST_F(ServerCoreTest, LobbyListsOnlyVisibleOpenSessionsAtMostTwiceASecond)
{
    Greet(9);
    Send(9, JoinLobby{});
    ASSERT_TRUE(Last<SessionList>(9));
    EXPECT_TRUE(Last<SessionList>(9)->sessions.empty()) << "a list arrives on joining, even empty";
    Join(1, "listed");
    Join(2, "hidden", 4, false);
    Join(3, "closed");
    Send(3, SetSessionFlags{true, false});
    Clear();
    now = 1.0;
    // Three sessions exist, but the unlisted one and the one whose flags were changed must be
    // missing from the list.
    core.Tick(now);
    auto list = Last<SessionList>(9);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->sessions, (std::vector<SessionListEntry>{{"listed", 1, 4, true}}));
    Join(4, "listed");
    Clear();
    // Only 0.2 s after the list sent at 1.0, so the join above has to wait. It is not lost: at
    // 1.5, half a second after that list, the count of 2 arrives.
    now = 1.2;
    core.Tick(now);
    EXPECT_FALSE(Last<SessionList>(9)) << "paced to twice a second";
    now = 1.5;
    core.Tick(now);
    EXPECT_EQ(Last<SessionList>(9)->sessions.at(0).playerCount, 2);
}

TEST_F(ServerCoreTest, ARefusedStartKeepsALobbyMemberInTheLobbyAndAFreshListFollows)
{
    Join(1, "pair", 2);
    Join(2, "pair", 2);
    Greet(9);
    Send(9, JoinLobby{});
    Greet(8);
    now = 5.0;
    // Sends out the list still owed for the joins above, so that after the clearing any list seen
    // stems from the refusal.
    core.Tick(now);
    Clear();
    Send(9, StartSession{"pair", 2, false, true});
    EXPECT_EQ(Last<StartResult>(9)->status, StartStatus::Full);
    // Connection 8 greeted but never joined the lobby. It gets the same refusal as 9 and serves as
    // the contrast for the list that follows.
    Send(8, StartSession{"pair", 2, false, true});
    EXPECT_EQ(Last<StartResult>(8)->status, StartStatus::Full);
    EXPECT_FALSE(out.closed.count(9) || out.closed.count(8)) << "a refusal closes nothing";
    now = 5.2;
    core.Tick(now);
    EXPECT_FALSE(Last<SessionList>(9)) << "not in the same breath as the refusal";
    now = 5.5;
    core.Tick(now);
    auto list = Last<SessionList>(9);
    ASSERT_TRUE(list) << "the refused lobby member gets the list as it is now";
    EXPECT_EQ(list->sessions, (std::vector<SessionListEntry>{{"pair", 2, 2, true}}));
    EXPECT_FALSE(Last<SessionList>(8)) << "a peer that never joined the lobby gets no list";
    Clear();
    // No session has changed since, and the pacing interval is long over, so a list here could
    // only be a repeat for the old refusal.
    now = 7.0;
    core.Tick(now);
    EXPECT_FALSE(Last<SessionList>(9)) << "one list per refusal";

    // Still a lobby member: later changes reach it, and its next start succeeds; waiting in that
    // listed session it goes on receiving the lists until the session is closed.
    Join(3, "other");
    now = 8.0;
    core.Tick(now);
    ASSERT_TRUE(Last<SessionList>(9));
    // "pair" and "other": a full session stays listed, here with 2 of 2 players.
    EXPECT_EQ(Last<SessionList>(9)->sessions.size(), 2u);
    Send(9, StartSession{"other", 4, false, true});
    EXPECT_EQ(Last<StartResult>(9)->status, StartStatus::Ok);
    Clear();
    Join(4, "third");
    now = 9.0;
    core.Tick(now);
    ASSERT_TRUE(Last<SessionList>(9));
    EXPECT_EQ(Last<SessionList>(9)->sessions.size(), 3u);
    Send(3, SetSessionFlags{false, false});
    Clear();
    // Opens a session so that there is a change worth listing; without it, the missing list below
    // would prove nothing.
    Join(5, "fourth");
    now = 10.0;
    core.Tick(now);
    EXPECT_FALSE(Last<SessionList>(9));
}

TEST_F(ServerCoreTest, LeaverCausesMasterDespawnAuthorityThenLeftInThatOrder)
{
    Join(1, "room");
    Join(2, "room");
    Join(3, "room");
    Send(1, LoadScene{"Match"});
    // The first scene load of a session has sequence number 1. The master's report makes the scene
    // object known, giving player 1 a scene authority to hand over when it leaves.
    Send(1, LoadDone{1, {{TestDecl(), {0, 0, 0, 0}}}});
    Send(1, SpawnPacket(SpawnedObjectId(1, 1), 1));
    // Player 2's object must outlive the leaver: the exact count of four messages below leaves
    // room for a single despawn.
    Send(2, SpawnPacket(SpawnedObjectId(2, 1), 2));
    Clear();
    core.Disconnect(1, now);
    // Player 3 watches because it inherits nothing; the master role and the scene both go to
    // player 2.
    const auto& got = out.inbox[3];
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(std::get<MasterChanged>(got[0]).player, 2u);
    EXPECT_EQ(std::get<Despawned>(got[1]).objectId, SpawnedObjectId(1, 1));
    EXPECT_EQ(std::get<SceneAuthority>(got[2]).player, 2u);
    EXPECT_EQ(std::get<PlayerLeft>(got[3]).player, 1u);

    Clear();
    // Player 3 is not the master and has spawned nothing, so there is no role to move and no
    // object to remove.
    core.Disconnect(3, now);
    EXPECT_EQ(out.inbox[2].size(), 1u) << "a plain peer leaving sends only player left";
    EXPECT_TRUE(std::holds_alternative<PlayerLeft>(out.inbox[2][0]));
}

TEST_F(ServerCoreTest, DeltasOnlyFromTheAuthorityAndWithinTheState)
{
    Join(1, "room");
    Join(2, "room");
    ObjectId id = SpawnedObjectId(1, 1);
    Send(1, SpawnPacket(id, 1));
    Clear();
    struct Case { ConnectionId from; std::uint16_t word; bool relayed; };
    // The state has four words, so word 3 is the last valid one and 4 is one past the end. The
    // third case uses a valid word but comes from player 2, while player 1 spawned the object.
    for (Case c : {Case{1, 3, true}, Case{1, 4, false}, Case{2, 0, false}}) {
        Clear();
        Packet p;
        p.body.deltas.push_back({id, {{c.word, 42}}});
        Send(c.from, p);
        ConnectionId other = c.from == 1 ? 2 : 1;
        EXPECT_EQ(Last<Relay>(other).has_value(), c.relayed) << "from " << c.from << " word " << c.word;
    }
    EXPECT_TRUE(Logged("delta without state authority over Probe"));
    EXPECT_TRUE(Logged("delta outside the state of Probe"));
}

TEST_F(ServerCoreTest, CallsAreCheckedRoutedByDeclarationAndStampedWithTheSender)
{
    Join(1, "room");
    Join(2, "room");
    Join(3, "room");
    // Player 2 owns the object while player 1 is the master, so authority rules and master rules
    // give different results in the cases below.
    ObjectId id = SpawnedObjectId(2, 1);
    Send(2, SpawnPacket(id, 2));
    // Encodes a string parameter as a 32-bit length followed by its bytes: "hi" takes six bytes.
    auto payloadOf = [](const std::string& s) {
        std::vector<std::uint8_t> out;
        WireWriter w(out);
        w.I32(static_cast<std::int32_t>(s.size()));
        w.Bytes(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
        return out;
    };
    struct Case {
        const char* what;
        ConnectionId from;
        std::uint16_t index;
        std::vector<std::uint8_t> payload;
        // Connections that must get the relay; empty when the call is refused or has nobody else
        // to reach.
        std::set<ConnectionId> receivers;
    };
    const Case cases[] = {
        {"any peer to the authority reaches only the authority", 3, 1, IntPayload(5), {2}},
        {"the authority's own call to itself is not relayed", 2, 1, IntPayload(5), {}},
        {"authority to all reaches everyone else", 2, 2, payloadOf("hi"), {1, 3}},
        {"authority-only call from a replica is refused", 3, 2, payloadOf("hi"), {}},
        {"master-only call from the master", 1, 3, {}, {2, 3}},
        {"master-only call from another peer", 2, 3, {}, {}},
        {"payload not matching the parameters", 3, 1, payloadOf("x"), {}},
        {"undeclared index", 3, 4, {}, {}},
        {"index zero", 3, 0, {}, {}},
    };
    for (const Case& c : cases) {
        Clear();
        Send(c.from, CallPacket(id, c.index, c.payload));
        // The sender is checked too, so a call echoed back to its caller fails the case.
        for (ConnectionId r : {1, 2, 3}) {
            auto relay = Last<Relay>(r);
            EXPECT_EQ(relay.has_value(), c.receivers.count(r) == 1) << c.what << ", receiver " << r;
            if (relay) {
                // The packet names no sender; the server fills it in. Comparing with the
                // connection id works because the three joined in order.
                EXPECT_EQ(relay->sender, static_cast<PlayerId>(c.from)) << c.what;
                EXPECT_EQ(relay->body.calls.at(0).callIndex, c.index);
            }
        }
    }
    Clear();
    Send(3, CallPacket(SpawnedObjectId(9, 9), 1, IntPayload(1)));
    EXPECT_FALSE(Last<Relay>(2)) << "a call on an unknown object is refused";
}

TEST_F(ServerCoreTest, SpawnsAreCheckedAndLimited)
{
    Join(1, "room");
    Join(2, "room");
    struct Case { const char* what; ObjectId id; PlayerId input; bool relayed; };
    // The order counts: the second case is a duplicate only because the first was accepted.
    const Case cases[] = {
        {"own id", SpawnedObjectId(1, 1), 1, true},
        {"same id twice", SpawnedObjectId(1, 1), 1, false},
        {"another player's id", SpawnedObjectId(2, 5), 1, false},
        {"counter zero", SpawnedObjectId(1, 0), 1, false},
        {"scene id", SceneObjectId(1, 1), 1, false},
    };
    for (const Case& c : cases) {
        Clear();
        Send(1, SpawnPacket(c.id, c.input));
        EXPECT_EQ(Last<Relay>(2).has_value(), c.relayed) << c.what;
    }
    Packet despawn;
    despawn.body.despawns = {SpawnedObjectId(1, 1)};
    Clear();
    // The object belongs to player 1, so this must neither be relayed nor remove it; the same
    // packet from player 1 is then relayed.
    Send(2, despawn);
    EXPECT_FALSE(Last<Relay>(1)) << "only the spawner despawns";
    Send(1, despawn);
    EXPECT_EQ(Last<Relay>(2)->body.despawns.size(), 1u);
}

TEST_F(ServerCoreTest, ASpawnNamesItsSenderOrNoPlayerAsInputAuthority)
{
    Join(1, "room");
    Join(2, "room");
    Join(3, "room");
    struct Case { const char* what; PlayerId input; bool relayed; const char* refusal; };
    const Case cases[] = {
        {"the sender", 2, true, nullptr},
        {"no player", NO_PLAYER, true, nullptr},
        {"another player of the session", 1, false, "refused from player 2: spawn with player 1 as input authority"},
        {"an unknown player", 7, false, "refused from player 2: spawn with an unknown input authority"},
    };
    std::uint32_t counter = 0;
    for (const Case& c : cases) {
        Clear();
        logLines.clear();
        // A new counter for each case, so that no spawn can be refused as a duplicate and hide the
        // check on the input authority.
        ObjectId id = SpawnedObjectId(2, ++counter);
        Send(2, SpawnPacket(id, c.input));
        for (ConnectionId other : {1, 3}) {
            auto relay = Last<Relay>(other);
            EXPECT_EQ(relay.has_value(), c.relayed) << c.what << ", receiver " << other;
            if (relay) {
                EXPECT_EQ(relay->body.spawns.at(0).inputAuthority, c.input) << c.what;
            }
        }
        // Covers both kinds of case in one comparison: with no refusal text both sides are false,
        // otherwise the text has to be in the log. The log is emptied per case, so an earlier line
        // cannot match.
        EXPECT_EQ(c.refusal && Logged(c.refusal), c.refusal != nullptr) << c.what;
    }
    EXPECT_EQ(core.FindSession("room")->objects, 2u) << "only the two accepted spawns are kept";
}

ServerLimits TwoSpawns()
{
    ServerLimits l;
    l.maxSpawnsPerPlayer = 2;
    return l;
}

class SmallSpawnLimit : public ServerCoreTest {
protected:
    // The core takes its limits when it is constructed, so they have to go through the base
    // constructor.
    SmallSpawnLimit() : ServerCoreTest(TwoSpawns()) {}
};

TEST_F(SmallSpawnLimit, SpawnsPastTheLimitAreRefusedUntilOneIsDespawned)
{
    Join(1, "room");
    Join(2, "room");
    for (std::uint32_t i = 1; i <= 3; ++i)
        Send(1, SpawnPacket(SpawnedObjectId(1, i), 1));
    EXPECT_EQ(core.FindSession("room")->objects, 2u);
    Packet despawn;
    despawn.body.despawns = {SpawnedObjectId(1, 1)};
    Send(1, despawn);
    // The third spawn was refused at the limit. Despawning one makes room for this one, so the
    // count goes from 2 to 1 and back to 2.
    Send(1, SpawnPacket(SpawnedObjectId(1, 4), 1));
    EXPECT_EQ(core.FindSession("room")->objects, 2u);
    EXPECT_TRUE(Logged("spawn over the limit of 2"));
}

TEST_F(ServerCoreTest, SceneLoadsComeFromTheMasterAndHoldTrafficUntilItsObjectsAreKnown)
{
    Join(1, "room");
    Join(2, "room");
    Send(2, LoadScene{"Match"});
    EXPECT_FALSE(Last<SceneLoadStart>(1)) << "a scene load from a peer that is not the master";
    Send(1, LoadScene{"Match"});
    auto start = Last<SceneLoadStart>(2);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->authority, 1u);
    EXPECT_TRUE(Last<SceneLoadStart>(1)) << "the master loads on the same notice";
    // The scene object's id combines the load's sequence number with its position in the reported
    // list, here the first.
    ObjectId match = SceneObjectId(start->loadSeq, 0);

    // Player 2 finishes first, but its report does not make the scene objects known; that takes
    // the scene authority's own.
    Send(2, LoadDone{start->loadSeq, {{TestDecl(), {0, 0, 0, 0}}}});
    Clear();
    Send(2, CallPacket(match, 1, IntPayload(3)));
    EXPECT_FALSE(Last<Relay>(1)) << "held while the master is still loading";
    Send(1, LoadDone{start->loadSeq, {{TestDecl(), {10, 10, 0, 0}}}});
    auto relay = Last<Relay>(1);
    ASSERT_TRUE(relay) << "released once the master reports its scene";
    EXPECT_EQ(relay->sender, 2u);
    EXPECT_EQ(relay->body.calls.at(0).objectId, match);

    // A late joiner gets the scene to load and the scene objects' state.
    Join(3, "room");
    auto joined = Last<StartResult>(3);
    EXPECT_EQ(joined->sceneName, "Match");
    EXPECT_EQ(joined->sceneAuthority, 1u);
    auto snapshot = Last<Relay>(3);
    ASSERT_TRUE(snapshot);
    // The 10 comes from the master's report; player 2 reported zeros for the same object, so the
    // master's state is the one kept.
    EXPECT_EQ(snapshot->body.deltas.at(0).words.at(0).second, 10);
}

TEST_F(ServerCoreTest, MalformedFramesCloseOnlyTheirConnection)
{
    Join(1, "good");
    Join(2, "good");
    // Frame bodies without the header, passed straight to the core. The last two have kinds that
    // are known but out of place: a greeting reply, which the server itself sends, and a hello on
    // a connection that has already greeted.
    const std::vector<std::vector<std::uint8_t>> bad = {
        {}, {0}, {200, 1, 2}, {Packet::KIND, 1}, {StartSession::KIND, 5, 0, 'a'}, {HelloOk::KIND, 1, 0, 0, 0}, {Hello::KIND, 1, 0, 0, 0},
    };
    ConnectionId id = 10;
    for (const auto& frame : bad) {
        // Join expects success with four seats, and seven offenders pass through, so closing a
        // connection must also give up its seat.
        Join(id, "bad");
        core.Receive(id, frame, now);
        EXPECT_TRUE(out.closed.count(id)) << "frame of " << frame.size() << " bytes";
        ++id;
    }
    core.Connect(50, now);
    Send(50, JoinLobby{});
    EXPECT_TRUE(out.closed.count(50)) << "traffic before hello";
    EXPECT_FALSE(out.closed.count(1) || out.closed.count(2));
    EXPECT_EQ(core.FindSession("good")->players.size(), 2u);
    EXPECT_FALSE(core.FindSession("bad")) << "the offenders' session is gone with them";
}

TEST_F(ServerCoreTest, FloodersAndSilentClientsAreDisconnected)
{
    Join(1, "room");
    Join(2, "room");
    Join(3, "other");
    Packet big;
    // 100 calls of 500 bytes, about 50 kB a packet, on an object that does not exist. With the
    // clock at 0, up to 20 of them, about 1 MB, arrive in the same instant.
    big.body.calls.assign(100, {SpawnedObjectId(9, 9), 1, std::vector<std::uint8_t>(500, 0)});
    for (int i = 0; i < 20 && !out.closed.count(1); ++i)
        Send(1, big);
    EXPECT_TRUE(out.closed.count(1));
    EXPECT_EQ(Last<ErrorNotice>(1)->code, static_cast<std::uint8_t>(CloseCode::Flooding));
    EXPECT_EQ(Last<PlayerLeft>(2)->player, 1u);

    // Player 2 falls silent at 0; the seat is kept for the grace, then given up with a time-out.
    for (int t = 1; t <= 40 && !out.closed.count(2); ++t) {
        now = t;
        // Pinging before the tick keeps connection 3 alive, so the time-out strikes the silent one
        // alone.
        Send(3, Ping{});
        core.Tick(now);
    }
    // A tick exactly at the grace does not close yet; the next whole second does. With a grace of
    // 30 s that is 31, which also gives the 31 pings counted below.
    EXPECT_EQ(now, SEAT_GRACE_SECONDS + 1) << "the seat is held through the grace";
    ASSERT_TRUE(out.closed.count(2));
    EXPECT_EQ(Last<ErrorNotice>(2)->code, static_cast<std::uint8_t>(CloseCode::TimedOut));
    EXPECT_EQ(Last<ErrorNotice>(2)->text, "no traffic for 30 s");
    EXPECT_TRUE(Logged("player 2 left (no traffic for 30 s)"));
    EXPECT_FALSE(out.closed.count(3));
    EXPECT_EQ(All<Ping>(3).size(), 31u) << "every ping is answered";
    // Connected but never greeted, so the shorter wait for a hello applies, and 6 s exceed it.
    core.Connect(4, now);
    now += 6;
    core.Tick(now);
    EXPECT_TRUE(out.closed.count(4)) << "no hello";
}

// Each silent connection is closed on the first tick past its own deadline, however its limit
// compares with the others' and whatever the other connections were doing meanwhile.
TEST(ServerCoreTimeOut, EachSilentConnectionClosesOnTheFirstTickPastItsDeadline)
{
    // The deadline runs from the hello at 0.5 s, or from connecting at 0.25 s if none came. With
    // idle 3, 0.5 + 3 = 3.5; a tick at the deadline is not past it, so the close comes at 3.75.
    // Without a hello and a limit of 2, 0.25 + 2 = 2.25 gives 2.5.
    struct Case {
        const char* what;
        double idle, hello;
        bool greets;         // the silent connection says hello at 0.5 s, then nothing
        bool busyPeer;       // another connection pings every tick throughout
        double closesAfter;  // the first tick past its deadline
    };
    const Case cases[] = {
        {"greeted, the idle limit the longer", 3, 2, true, false, 3.75},
        {"greeted, the idle limit the longer, beside a busy peer", 3, 2, true, true, 3.75},
        {"greeted, the idle limit the shorter", 1, 5, true, false, 1.75},
        {"never greeted, the hello limit the shorter", 3, 2, false, false, 2.5},
        {"never greeted, the hello limit the shorter, beside a busy peer", 3, 2, false, true, 2.5},
        {"never greeted, the hello limit the longer", 1, 5, false, false, 5.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingOutput out;
        ServerLimits limits;
        limits.idleTimeoutSeconds = c.idle;
        limits.helloTimeoutSeconds = c.hello;
        SessionServerCore core(out, limits, nullptr);
        auto send = [&](ConnectionId id, const auto& m, double at) {
            auto frame = EncodeFrame(m);
            core.Receive(id, std::span(frame).subspan(FRAME_HEADER_BYTES), at);
        };
        if (c.busyPeer) {
            core.Connect(1, 0);
            send(1, Hello{}, 0);
        }
        core.Tick(0.25);
        core.Connect(2, 0.25);
        if (c.greets)
            send(2, Hello{}, 0.5);
        double closedAt = -1;
        // Quarter-second steps are exact in binary, so the closing time can be compared for
        // equality. The bound of 8 lies beyond the latest expected close, and a connection that
        // never closes leaves -1.
        for (double t = 0.5; t <= 8 && closedAt < 0; t += 0.25) {
            if (c.busyPeer)
                send(1, Ping{}, t);
            core.Tick(t);
            if (out.closed.count(2))
                closedAt = t;
        }
        EXPECT_EQ(closedAt, c.closesAfter);
        // Without a busy peer connection 1 was never opened, so the check holds trivially there.
        EXPECT_FALSE(out.closed.count(1));
    }
}

} // namespace
} // namespace zuv::session::test

namespace zuv::session::test {
namespace {

// Mutated copies of valid frames from players of one session, while a second session keeps working.
TEST_F(ServerCoreTest, MutatedFramesNeverBreakTheCoreOrOtherSessions)
{
    Join(100, "steady");
    Join(101, "steady");
    Send(100, SpawnPacket(SpawnedObjectId(1, 1), 1));
    // A fixed seed, so a failing run can be repeated with the same frames.
    std::mt19937 rng(7);
    std::vector<std::vector<std::uint8_t>> seeds;
    {
        Packet p = SpawnPacket(SpawnedObjectId(1, 1), 1);
        // Valid before mutation: words 0 and 3 are the first and last of the state, and call 1
        // takes the integer given. Changed bytes thus start from frames that reach deep into the
        // checks.
        p.body.deltas.push_back({SpawnedObjectId(1, 1), {{0, 5}, {3, 9}}});
        p.body.calls.push_back({SpawnedObjectId(1, 1), 1, IntPayload(4)});
        seeds = {EncodeFrame(p), EncodeFrame(LoadScene{"Match"}), EncodeFrame(LoadDone{1, {{TestDecl(), {0, 0, 0, 0}}}}),
                 EncodeFrame(SetSessionFlags{false, true}), EncodeFrame(StartSession{"fuzz", 4, true, true})};
    }
    ConnectionId next = 1000;
    for (int round = 0; round < 300; ++round) {
        std::vector<ConnectionId> conns;
        for (int i = 0; i < 4; ++i) {
            conns.push_back(next++);
            // Four joins fill all four seats of "fuzz", so a player left over from the previous
            // round would make the last one fail.
            Join(conns.back(), "fuzz");
        }
        for (int i = 0; i < 20; ++i) {
            auto frame = seeds[rng() % seeds.size()];
            // The bound is drawn anew on every pass, so between one and four bytes are changed.
            // The offset skips the header, which is not handed to the core.
            for (int m = 0; m < 1 + static_cast<int>(rng() % 4); ++m)
                frame[FRAME_HEADER_BYTES + rng() % (frame.size() - FRAME_HEADER_BYTES)] = static_cast<std::uint8_t>(rng());
            // About one frame in four is cut at a random length, keeping at least one byte of the
            // body.
            if (rng() % 4 == 0)
                frame.resize(FRAME_HEADER_BYTES + 1 + rng() % (frame.size() - FRAME_HEADER_BYTES));
            core.Receive(conns[rng() % conns.size()], std::span(frame).subspan(FRAME_HEADER_BYTES), now);
        }
        for (ConnectionId c : conns)
            core.Disconnect(c, now);
        // 300 rounds add up to 3 s, far below the time-out, so the silent "steady" players are not
        // dropped for idling.
        now += 0.01;
        core.Tick(now);
    }
    EXPECT_FALSE(core.FindSession("fuzz"));
    EXPECT_EQ(core.FindSession("steady")->players.size(), 2u);
    Clear();
    // Connection 101 is player 2 and calls the object player 1 spawned before the mutations, so
    // the relay shows that both the object and its authority survived.
    Send(101, CallPacket(SpawnedObjectId(1, 1), 1, IntPayload(1)));
    EXPECT_TRUE(Last<Relay>(100)) << "the other session still relays";
}

} // namespace
} // namespace zuv::session::test
