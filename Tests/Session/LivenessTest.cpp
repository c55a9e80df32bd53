#include "Tests/Session/PeerFixture.h"

#include <optional>

namespace zuv::session::test {
namespace {

// Four peers mid-play on the loopback server: peer 0 holds the table's object, every peer's
// move is a call to all. One peer's link stalls (nothing passes either way) while the others
// go on; it may come back.
class LivenessTest : public PeersTest {
protected:
    void SetUp() override {
        StartFour();
        table = &SpawnProbe(*peers[0]);
        AwaitEverywhere(table->Id());
        for (int seat = 0; seat < 4; ++seat) Move(seat, seat);
    }
    // A move by `seat`, settled on every live peer.
    void Move(int seat, int marker) {
        Replica(*peers[seat], table->Id())->AnyToAll(marker);
        std::string line = Line(seat, marker);
        ASSERT_TRUE(FramesUntil([&] {
            for (auto& p : peers)
                if (!LinkOf(*p).Stalled() && !p->Saw(line)) return false;
            return true;
        })) << line;
    }
    std::string Line(int seat, int marker) const {
        return "Probe " + std::to_string(table->Id() & 0xFFFF) + ": RPC_AnyToAll(" + std::to_string(marker) +
               ") from " + std::to_string(seat + 1);
    }
    // The moves a peer ran, in its order.
    std::vector<std::string> Moves(const Peer& p) const {
        std::vector<std::string> out;
        for (const auto& e : p.events)
            if (e.find("RPC_AnyToAll") != std::string::npos) out.push_back(e);
        return out;
    }
    // Runs frames for `seconds`, noting when each peer first logged each event.
    void RunNoting(double seconds, std::map<std::string, std::map<int, double>>& firstSeen) {
        for (int f = 0; f < static_cast<int>(seconds / DT + 0.5); ++f) {
            Frames();
            for (auto& [event, seen] : firstSeen)
                for (int i = 0; i < 4; ++i)
                    if (!seen.count(i) && peers[i]->Saw(event)) seen[i] = now;
        }
    }

    Probe* table = nullptr;
};

// A link that stalls for `stallSeconds` and then, unless `resumes` is false, carries again.
struct StallCase {
    const char* name;
    double stallSeconds;
    bool resumes;
    // The stalled client gives its connection up (within its bound).
    bool clientGivesUp;
    // The others see the stalled player leave: when its close arrives, or at the seat grace.
    bool othersSeeLeave;
};

void PrintTo(const StallCase& c, std::ostream* os) { *os << c.name; }

class StallTest : public LivenessTest, public ::testing::WithParamInterface<StallCase> {};

TEST_P(StallTest, AStalledPeerCarriesOnWithinItsBoundOrEveryPeerEndsItOnce) {
    const StallCase& c = GetParam();
    Peer& silent = *peers[2];
    Move(1, 10);  // the trick is under way; seat 2 is to play next
    ClearEvents();
    const double stalledAt = now;
    LinkOf(silent).Stall();
    // The others go on: the authority writes its state, seat 3 makes a move the silent peer misses.
    table->Score = 41;
    Move(3, 11);
    std::map<std::string, std::map<int, double>> seen{{"disconnected ConnectionLost", {}}, {"left 3", {}}};
    RunNoting(c.stallSeconds - (now - stalledAt), seen);
    if (c.resumes) LinkOf(silent).Resume();
    RunNoting(SEAT_GRACE_SECONDS + 5 - (now - stalledAt), seen);
    auto& gaveUp = seen["disconnected ConnectionLost"];
    auto& left = seen["left 3"];

    if (!c.clientGivesUp) {
        EXPECT_TRUE(gaveUp.empty()) << "the stalled peer keeps its connection";
        EXPECT_TRUE(left.empty()) << "nobody sees it leave";
        EXPECT_TRUE(silent.client.IsRunning());
        // What it missed arrived in order; its own move now reaches everyone.
        EXPECT_TRUE(silent.Saw(Line(3, 11)));
        EXPECT_EQ(Replica(silent, table->Id())->Score.Get(), 41);
        Move(2, 12);
        for (auto& p : peers)
            EXPECT_EQ(Moves(*p), Moves(*peers[0])) << "every peer ran the same moves in the same order";
        EXPECT_EQ(Moves(*peers[0]), (std::vector<std::string>{Line(3, 11), Line(2, 12)}));
        return;
    }
    ASSERT_EQ(gaveUp.size(), 1u) << "only the stalled peer declares its link lost";
    ASSERT_TRUE(gaveUp.count(2));
    double bound = gaveUp[2] - stalledAt;
    EXPECT_LE(bound, CLIENT_LOST_AFTER_SECONDS + DT) << "within its bound, while the link is still dead";
    EXPECT_GE(bound, CLIENT_LOST_AFTER_SECONDS - KEEP_ALIVE_SECONDS);
    EXPECT_EQ(silent.Count("disconnected ConnectionLost"), 1);
    EXPECT_EQ(silent.Count("shutdown ConnectionLost"), 1);
    EXPECT_TRUE(silent.client.IsShutDown());
    EXPECT_TRUE(ClientLogged("no traffic from the server for 20 s"));
    ASSERT_EQ(left.size(), 3u * c.othersSeeLeave);
    for (int i : {0, 1, 3}) {
        EXPECT_EQ(peers[i]->Count("left 3"), 1) << "peer " << i;
        EXPECT_TRUE(peers[i]->client.IsRunning()) << "the session itself is the game's to end";
        if (c.resumes)
            EXPECT_NEAR(left[i], stalledAt + c.stallSeconds, 0.2)
                << "the given-up connection's close arrives with the link";
        else
            EXPECT_NEAR(left[i], stalledAt + SEAT_GRACE_SECONDS, KEEP_ALIVE_SECONDS + 0.2)
                << "the seat is kept for the grace";
    }
}

INSTANTIATE_TEST_SUITE_P(Stalls, StallTest,
                         ::testing::Values(StallCase{"FifteenSecondsThenTrafficAgain", 15, true, false, false},
                                           StallCase{"PastTheClientsBoundThenTheLinkReturns", 25, true, true, true},
                                           StallCase{"DeadPastTheSeatGrace", 40, false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LivenessTest, AQuietSessionStaysUpOnTheServersAnswersAndAPausedFrameLoopIsNoDeadLink) {
    // Nobody writes or calls for a minute: pings and their answers keep every seat and connection.
    ClearEvents();
    Frames(60 * 30);
    for (auto& p : peers) {
        EXPECT_TRUE(p->client.IsRunning());
        EXPECT_FALSE(p->Saw("disconnected ConnectionLost"));
    }
    EXPECT_FALSE(
        std::any_of(serverLog.begin(), serverLog.end(), [](auto& l) { return l.find("left") != std::string::npos; }));

    // Peer 1's app is paused for 25 s (its frame loop does not run), then takes one long frame.
    frozen.insert(peers[1].get());
    Frames(25 * 30);
    frozen.clear();
    peers[1]->client.Update(25.0);
    Frames(30);
    EXPECT_TRUE(peers[1]->client.IsRunning()) << "its own pause is not silence from the server";
    Move(1, 20);
    for (auto& p : peers) EXPECT_EQ(p->Count("left 2"), 0);
}

}  // namespace
}  // namespace zuv::session::test
