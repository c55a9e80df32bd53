/*
 * Drives several session clients in one process against one server and checks what each peer sees
 * by comparing text lines in its event list. A scenario usually starts its peers, performs an
 * action, runs frames until an expected line or state turns up, and then checks order, count or
 * absence. Calls and writes take effect on the other peers only while frames run, so what is
 * checked before a frame shows the local effect alone. In the scenarios with four peers, peers[i]
 * is player i+1: peers[0] appears in the events as 1.
 */
#include "Tests/Session/PeerFixture.h"

namespace zuv::session::test {

namespace {
// Must match, character for character, the prefix that Probe::Note puts before its text, including
// the cut to the low 16 bits: an id of 65539 gives "Probe 3: ".
std::string Tag(ObjectId id) { return "Probe " + std::to_string(id & 0xFFFF) + ": "; }
} // namespace

// Every entry of peers counts, also a frozen one, which is not updated and so cannot gain the
// object. A timeout is recorded without ending the scenario.
void PeersTest::AwaitEverywhere(ObjectId id)
{
    EXPECT_TRUE(FramesUntil([&] { return std::all_of(peers.begin(), peers.end(), [&](auto& p) { return p->client.FindObject(id); }); }));
}

// Relies on calls from one peer arriving in the order they were made: once the marker has run
// everywhere, whatever that peer sent before it has arrived too. The marker must not occur in the
// events since the last ClearEvents, or Saw would match the older line and the wait would end too
// soon. A failed ASSERT here leaves only this function, not the scenario that called it.
void PeersTest::Settle(Peer& from, ObjectId id, int marker)
{
    Probe* p = Replica(from, id);
    ASSERT_TRUE(p);
    p->AnyToAll(marker);
    std::string seen = Tag(id) + "RPC_AnyToAll(" + std::to_string(marker) + ") from " + from.client.LocalPlayer().ToString();
    EXPECT_TRUE(FramesUntil([&] { return std::all_of(peers.begin(), peers.end(), [&](auto& q) { return q->Saw(seen); }); }));
}

void PeersTest::DeliveryRulesScenario()
{
    StartFour();
    if (HasFatalFailure())
        return;
    // Peer 0 is the master, peer 1 the state authority of the object, peers 2 and 3 plain replicas.
    ObjectId id = SpawnProbe(*peers[1]).Id();
    AwaitEverywhere(id);
    using Call = CallOutcome (*)(Probe&);
    // The numbers in caller and runsOn are indexes into peers, one lower than the player number in
    // the events. An empty runsOn means that the body runs nowhere.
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
    // Markers count up from 1001 while the cases pass 7, so the AnyToAll call made by Settle is
    // never counted as the body of the last case.
    int marker = 1000;
    for (const Case& c : cases) {
        ClearEvents();
        Peer& caller = *peers[c.caller];
        std::string expected = Tag(id) + c.body + " from " + caller.client.LocalPlayer().ToString();
        EXPECT_EQ(c.call(*Replica(caller, id)), c.outcome) << c.what;
        // No frame has run since the call, so the line can be there only if the body ran inside
        // the call itself.
        EXPECT_EQ(caller.Saw(expected), c.runsOn.count(c.caller) == 1) << c.what << ": runs on the caller at once, or not";
        // Without this wait, a body missing on some peer could simply be late, and the zero counts
        // below would prove nothing.
        Settle(caller, id, ++marker);
        // Counting instead of searching also catches a body that runs twice, for instance locally
        // and again through the server.
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(peers[p]->Count(expected), c.runsOn.count(p) ? 1 : 0) << c.what << ", peer " << p;
    }
    // ClearEvents leaves the client log alone and all peers share it, so one look after the loop
    // covers the refusals of every case.
    EXPECT_TRUE(ClientLogged("Probe.RPC_FromAuthority refused: this peer is not among its senders"));
}

void PeersTest::OrderScenario()
{
    StartFour();
    if (HasFatalFailure())
        return;
    Probe& p = SpawnProbe(*peers[0]);
    AwaitEverywhere(p.Id());
    ClearEvents();
    for (int round = 1; round <= 3; ++round) {
        // Writes made before and after the call in one tick both land before the call runs.
        p.Deck.Set(0, round * 10);
        p.Deal();
        p.Score = round;
        for (int i = 0; i < 5; ++i)
            p.AnyToAll(round * 100 + i);
        // One frame per round keeps the rounds in separate ticks. With all three in one tick, the
        // deals could not be told apart by their writes, as the last values would land before the
        // first call.
        Frames(1);
    }
    // The rounds use 100 to 104, 200 to 204 and 300 to 304, so 999 cannot be mistaken for one of
    // their calls.
    Settle(*peers[0], p.Id(), 999);
    // Peer 0 is left out because it runs Deal at once, before its own write to Score: in round 1
    // it notes score=0 where the others note score=1.
    for (int peer = 1; peer < 4; ++peer) {
        std::vector<std::string> calls;
        // Change callbacks also write to the list, and only the order of the calls matters here,
        // so lines without "RPC_" are skipped.
        for (auto& e : peers[peer]->events)
            if (e.find("RPC_") != std::string::npos)
                calls.push_back(e.substr(Tag(p.Id()).size()));
        // Three rounds of one Deal and five AnyToAll make 18, and the marker from Settle is the
        // 19th. The check has to be fatal, since the indexes below rely on that size.
        ASSERT_EQ(calls.size(), 19u) << "peer " << peer;
        for (int round = 1; round <= 3; ++round) {
            // Each round fills six places: round 2 has its Deal at index 6 and its AnyToAll calls
            // at 7 to 11.
            EXPECT_EQ(calls[(round - 1) * 6], "RPC_Deal deck0=" + std::to_string(round * 10) + " score=" + std::to_string(round));
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(calls[(round - 1) * 6 + 1 + i], "RPC_AnyToAll(" + std::to_string(round * 100 + i) + ") from 1");
        }
    }
}

void PeersTest::MasterLeavesScenario()
{
    StartFour();
    if (HasFatalFailure())
        return;
    ObjectId sceneId = SceneObjectId(1, 0);
    peers[0]->client.LoadScene("Match");
    // Both conditions are needed on every peer, so that no load is still under way when the master
    // leaves.
    ASSERT_TRUE(FramesUntil([&] {
        return std::all_of(peers.begin(), peers.end(), [&](auto& p) { return !p->client.IsSceneLoading() && p->client.FindObject(sceneId); });
    }));
    ObjectId leaverObject = SpawnProbe(*peers[0]).Id();
    AwaitEverywhere(leaverObject);
    Probe* sceneOnPeer2 = Replica(*peers[1], sceneId);
    ASSERT_TRUE(sceneOnPeer2);
    // Rendering is noted only on request, as it adds a line per frame. The variable is named after
    // the player number: this is the copy on peers[1], player 2.
    sceneOnPeer2->noteRenders = true;
    EXPECT_FALSE(sceneOnPeer2->HasStateAuthority());
    ClearEvents();

    peers[0]->client.Shutdown();
    ASSERT_TRUE(FramesUntil([&] { return std::all_of(peers.begin() + 1, peers.end(), [](auto& p) { return p->Saw("left 1"); }); }));
    Events& e = peers[1]->events;
    // Gives the position of the first match, or the list size if there is none. A missing line on
    // the left of EXPECT_LT therefore fails. A missing "despawned" passes as the right side of the
    // first comparison but fails as the left side of the second, because "left 1" is known to be
    // present.
    auto at = [&](const std::string& s) { return std::find(e.begin(), e.end(), s) - e.begin(); };
    EXPECT_LT(at(Tag(sceneId) + "render master=2"), at(Tag(leaverObject) + "despawned"))
        << "a rendered frame sees the new master before anything else";
    EXPECT_LT(at(Tag(leaverObject) + "despawned"), at("left 1"));
    EXPECT_TRUE(peers[1]->client.IsMasterClient());
    EXPECT_TRUE(sceneOnPeer2->HasStateAuthority()) << "the scene object moved to the new master";
    EXPECT_TRUE(peers[0]->Saw("shutdown Ok"));

    // The new master's writes now replicate.
    sceneOnPeer2->Score = 44;
    EXPECT_TRUE(FramesUntil([&] { return Replica(*peers[3], sceneId)->Score.Get() == 44; }));
}

void PeersTest::LastWordsScenario()
{
    StartFour();
    if (HasFatalFailure())
        return;
    Probe& p = SpawnProbe(*peers[1]);
    AwaitEverywhere(p.Id());
    ClearEvents();
    // The tick before sends a packet of its own, so the leaver's transport is still busy writing.
    p.Score = 5;
    Frames(1);
    // No frame runs between these lines and Shutdown, so they reach the others only if the
    // shutdown still sends what is waiting.
    p.Score = 6;
    p.Deck.Set(0, 9);
    p.Deal();
    p.Urgent();
    peers[1]->client.Shutdown();
    // The leaver meets this through its own "shutdown Ok", the other three through "left 2".
    ASSERT_TRUE(FramesUntil([&] { return std::all_of(peers.begin(), peers.end(), [](auto& q) { return q->Saw("left 2") || q->Saw("shutdown Ok"); }); }));
    for (int i : {0, 2, 3}) {
        Events& e = peers[i]->events;
        auto at = [&](const std::string& s) { return std::find(e.begin(), e.end(), s) - e.begin(); };
        // A line that is missing gets the position end, so "less than end" below means that it is
        // present.
        const auto end = static_cast<std::ptrdiff_t>(e.size());
        // The score must be 6, the value written last, and not the 5 that went out with the tick
        // before.
        EXPECT_LT(at(Tag(p.Id()) + "RPC_Deal deck0=9 score=6"), end) << "peer " << i << ": the call and the writes before it arrive";
        EXPECT_LT(at(Tag(p.Id()) + "RPC_Urgent from 2"), end) << "peer " << i;
        EXPECT_LT(at(Tag(p.Id()) + "RPC_Deal deck0=9 score=6"), at("left 2")) << "peer " << i << ": before the leave";
    }
    EXPECT_TRUE(peers[1]->Saw("shutdown Ok"));
}

void PeersTest::SceneLoadScenario()
{
    StartFour();
    if (HasFatalFailure())
        return;
    // The host counts these down once per poll of SceneLoadFinished: 0 finishes at the first poll,
    // 5 at the sixth. A million is far beyond the default limit of 300 frames per wait, so peer 3
    // goes on loading until FinishLoad.
    peers[0]->host.loadFrames = 5;
    peers[2]->host.loadFrames = 0;
    peers[3]->host.loadFrames = 1000000;
    EXPECT_FALSE(peers[1]->client.LoadScene("Match")) << "only the master loads for all";
    ASSERT_TRUE(peers[0]->client.LoadScene("Match"));
    ObjectId match = SceneObjectId(1, 0);
    ASSERT_TRUE(FramesUntil([&] { return Replica(*peers[2], match) != nullptr; }));
    for (auto& p : peers)
        EXPECT_TRUE(p->Saw("load start") && p->Saw("load Match"));
    // Peer 2 is done first and calls the master's scene object while the master may still load.
    EXPECT_EQ(Replica(*peers[2], match)->ToAuthority(9), CallOutcome::Sent);
    ASSERT_TRUE(FramesUntil([&] { return peers[0]->Saw(Tag(match) + "RPC_ToAuthority(9) from 3"); }))
        << "held by the server until the master's scene was ready";
    Probe* masterCopy = Replica(*peers[0], match);
    ASSERT_TRUE(masterCopy && masterCopy->HasStateAuthority());

    // Peer 3 still loads while the master writes and calls.
    ASSERT_TRUE(peers[3]->client.IsSceneLoading());
    masterCopy->Score = 77;
    masterCopy->FromAuthority(5);
    ASSERT_TRUE(FramesUntil([&] { return peers[1]->Saw(Tag(match) + "RPC_FromAuthority(5) from 1"); }));
    // An event that must not happen cannot be waited for, so a few more frames give a wrongly
    // early call the chance to show up.
    Frames(5);
    EXPECT_FALSE(peers[3]->Saw(Tag(match) + "RPC_FromAuthority(5) from 1"));
    ASSERT_TRUE(peers[3]->client.IsSceneLoading());
    peers[3]->host.FinishLoad();
    ASSERT_TRUE(FramesUntil([&] { return peers[3]->Saw(Tag(match) + "RPC_FromAuthority(5) from 1"); }));
    EXPECT_TRUE(peers[3]->Saw("load done"));
    EXPECT_EQ(Replica(*peers[3], match)->Score.Get(), 77) << "the write arrived before the call";
    // The value is already there when the call runs, but its change callback is allowed one more
    // frame.
    Frames(1);
    EXPECT_TRUE(peers[3]->Saw(Tag(match) + "changed Score=77"));
    EXPECT_EQ(peers[3]->client.Objects().size(), 2u) << "the scene's two networked objects, under agreed ids";
}

void PeersTest::JoinsScenario()
{
    Peer& browser = AddPeer();
    std::optional<StartOutcome> lobby;
    browser.client.JoinSessionLobby([&](const StartOutcome& o) { lobby = o; });
    ASSERT_TRUE(FramesUntil([&] { return lobby.has_value(); }));
    EXPECT_TRUE(lobby->ok);
    // Fatal, because the next line reads the first list.
    ASSERT_EQ(browser.recorder.lists.size(), 1u);
    EXPECT_TRUE(browser.recorder.lists[0].empty()) << "a list on joining, even an empty one";

    Peer& host = AddPeer();
    Start(host, {"open-room", 2});
    Peer& friendHost = AddPeer();
    Start(friendHost, {"123456", 4, true, false});
    // The whole list is compared, so "123456" appearing in it would keep this from ever matching.
    std::vector<SessionInfo> listedOnly{{"open-room", true, 1, 2}};
    EXPECT_TRUE(FramesUntil([&] { return browser.client.SessionList() == listedOnly; })) << "unlisted sessions are not offered";

    struct Case { const char* what; StartArgs args; bool ok; ShutdownReason reason; };
    // The cases build on each other, since joiners stay in their sessions: the third takes the
    // second of two places in "open-room", which is why the fourth finds it full. The last one may
    // create a session, yet an invalid name is still answered with GameNotFound.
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
        if (!c.ok) {
            // Gives a shutdown callback time to arrive before its absence is checked.
            Frames(2);
            EXPECT_FALSE(joiner.Saw(std::string("shutdown ") + ToString(c.reason))) << "a failed start is reported only through its result";
        }
    }
    std::vector<SessionInfo> full{{"open-room", true, 2, 2}};
    EXPECT_TRUE(FramesUntil([&] { return browser.client.SessionList() == full; }))
        << "full sessions are listed with their count; lists seen: " << browser.recorder.lists.size();

    ASSERT_TRUE(host.client.SetSessionFlags(true, false));
    EXPECT_TRUE(FramesUntil([&] { return browser.client.SessionList().empty(); })) << "closed sessions are not offered";
    Peer& late = AddPeer();
    Start(late, {"open-room", 2, false});
    ASSERT_TRUE(late.outcome);
    // The session still has two of two players here, so being closed is reported ahead of being
    // full.
    EXPECT_EQ(late.outcome->reason, ShutdownReason::GameClosed);
}

void PeersTest::RefusedStartFromTheLobbyScenario()
{
    Peer& host = AddPeer();
    Start(host, {"pair", 2});
    ASSERT_TRUE(host.outcome && host.outcome->ok);
    Peer& browser = AddPeer();
    std::optional<StartOutcome> lobby;
    browser.client.JoinSessionLobby([&](const StartOutcome& o) { lobby = o; });
    ASSERT_TRUE(FramesUntil([&] { return lobby.has_value(); }));
    ASSERT_TRUE(lobby->ok);
    std::vector<SessionInfo> withRoom{{"pair", true, 1, 2}};
    ASSERT_TRUE(FramesUntil([&] { return browser.client.SessionList() == withRoom; }));

    // Another peer takes the last place before the browser's start reaches the server.
    Peer& filler = AddPeer();
    Start(filler, {"pair", 2, false});
    ASSERT_TRUE(filler.outcome && filler.outcome->ok);
    Start(browser, {"pair", 2, false});
    ASSERT_TRUE(browser.outcome);
    EXPECT_FALSE(browser.outcome->ok);
    EXPECT_EQ(browser.outcome->reason, ShutdownReason::GameIsFull);
    // The filler's joining may already have brought the browser a list showing 2 of 2. Asking for
    // a higher count as well makes sure that a new list came after the refusal.
    std::size_t listsAtRefusal = browser.recorder.lists.size();
    std::vector<SessionInfo> full{{"pair", true, 2, 2}};
    EXPECT_TRUE(FramesUntil([&] { return browser.recorder.lists.size() > listsAtRefusal && browser.client.SessionList() == full; }))
        << "a list follows the refusal";
    Peer& other = AddPeer();
    Start(other, {"later", 2});
    std::vector<SessionInfo> both{{"pair", true, 2, 2}, {"later", true, 1, 2}};
    EXPECT_TRUE(FramesUntil([&] { return browser.client.SessionList() == both; })) << "and later changes still reach the browser";
    EXPECT_FALSE(browser.client.IsShutDown());
    EXPECT_FALSE(browser.Saw("disconnected ConnectionLost") || browser.Saw("shutdown GameIsFull"));

    // The same client starts again after its refusal. It creates this session, so it is player 1
    // there.
    Start(browser, {"second", 2, true});
    ASSERT_TRUE(browser.outcome);
    EXPECT_TRUE(browser.outcome->ok) << ToString(browser.outcome->reason);
    EXPECT_TRUE(browser.client.IsRunning());
    EXPECT_EQ(browser.client.SessionName(), "second");
    EXPECT_TRUE(browser.Saw("joined 1"));
}

void PeersTest::ListsWhileWaitingScenario()
{
    // An ASSERT that fails in here returns from the lambda only, and the scenario goes on.
    const auto fromLobby = [&](Peer& p) {
        std::optional<StartOutcome> lobby;
        p.client.JoinSessionLobby([&](const StartOutcome& o) { lobby = o; });
        ASSERT_TRUE(FramesUntil([&] { return lobby.has_value(); }));
        ASSERT_TRUE(lobby->ok);
    };
    // Names sort the other way round from their age: lists go by age.
    Peer& zulu = AddPeer();
    Start(zulu, {"zulu", 4});
    Peer& waiter = AddPeer();
    fromLobby(waiter);
    Start(waiter, {"alpha", 4});
    ASSERT_TRUE(waiter.outcome && waiter.outcome->ok);
    Peer& friendly = AddPeer();
    fromLobby(friendly);
    Start(friendly, {"123456", 4, true, false});
    ASSERT_TRUE(friendly.outcome && friendly.outcome->ok);
    // Taken once the start has succeeded, so lists received while still in the lobby do not count.
    const std::size_t friendlySeen = friendly.recorder.lists.size();
    std::vector<SessionInfo> both{{"zulu", true, 1, 4}, {"alpha", true, 1, 4}};
    EXPECT_TRUE(FramesUntil([&] { return waiter.client.SessionList() == both; }))
        << "a lobby member waiting in a listed session goes on receiving the lists, oldest first";
    Start(AddPeer(), {"zulu", 4});
    std::vector<SessionInfo> grown{{"zulu", true, 2, 4}, {"alpha", true, 1, 4}};
    EXPECT_TRUE(FramesUntil([&] { return waiter.client.SessionList() == grown; }));
    // The waiter has just received the list with the grown session, so a list did go out and the
    // unchanged count means something.
    EXPECT_EQ(friendly.recorder.lists.size(), friendlySeen) << "one in an unlisted session receives none after its start";
    EXPECT_TRUE(zulu.recorder.lists.empty()) << "nor one that never joined the lobby";

    // Hidden and closed for its match, the session's members receive no more lists.
    ASSERT_TRUE(waiter.client.SetSessionFlags(false, false));
    std::vector<SessionInfo> zuluOnly{{"zulu", true, 2, 4}};
    Peer& browser = AddPeer();
    fromLobby(browser);
    // Once a peer in the lobby sees "alpha" gone, the server has applied the new flags. Only then
    // is the waiter's count taken, so a list sent before the change is less likely to be counted
    // against it.
    EXPECT_TRUE(FramesUntil([&] { return browser.client.SessionList() == zuluOnly; }));
    const std::size_t seen = waiter.recorder.lists.size();
    Start(AddPeer(), {"later", 4});
    std::vector<SessionInfo> withLater{{"zulu", true, 2, 4}, {"later", true, 1, 4}};
    EXPECT_TRUE(FramesUntil([&] { return browser.client.SessionList() == withLater; }));
    // The browser has the new list by now; the extra frames let a list wrongly sent to the waiter
    // arrive before the count is compared.
    Frames(5);
    EXPECT_EQ(waiter.recorder.lists.size(), seen);
}

} // namespace zuv::session::test
