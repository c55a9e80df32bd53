// A client whose server lies: the frames come from the test, so the client's own checks are all
// that stands between a forged answer and its object table.
#include "Tests/Session/PeerFixture.h"

#include <deque>

namespace zuv::session::test {
namespace {

// The client's link to a server the test speaks for: what the test queues arrives at the next poll.
class ScriptedServer : public ClientTransport {
public:
    explicit ScriptedServer(std::deque<std::vector<std::uint8_t>>* script) : script(script) {}
    void Send(std::span<const std::uint8_t>) override {}
    void Poll(const FrameHandler& onFrame) override {
        while (!script->empty() && state == State::Open) {
            auto frame = std::move(script->front());
            script->pop_front();
            onFrame(std::span(frame).subspan(FRAME_HEADER_BYTES));
        }
    }
    void Close() override { state = State::Closed; }
    State GetState() const override { return state; }
    std::string Error() const override { return "closed by the test"; }

private:
    std::deque<std::vector<std::uint8_t>>* script;
    State state = State::Open;
};

struct ForgedServer : ::testing::Test {
    std::deque<std::vector<std::uint8_t>> script;
    std::vector<std::string> log;
    Peer peer{[this] { return std::make_unique<ScriptedServer>(&script); },
              [this](LogLevel, std::string_view l) { log.emplace_back(l); }, ClientLimits{}};

    template <typename M>
    void Say(const M& m) {
        script.push_back(EncodeFrame(m));
    }
    // Starts this peer as player 2 of a session whose master is player 1.
    void StartAsPlayerTwo(PlayerId localPlayer = 2) {
        Say(HelloOk{});
        Say(StartResult{StartStatus::Ok, localPlayer, 1, 4, {1, localPlayer}, "", 0, NO_PLAYER});
        peer.client.StartGame({"room"}, [this](const StartOutcome& o) { peer.outcome = o; });
        for (int i = 0; i < 3; ++i) Frame();
    }
    void Frame() {
        peer.client.Update(1.0 / 30);
        peer.client.Render();
        peer.host.EndFrame();
    }
    bool Logged(std::string_view needle) const {
        return std::any_of(log.begin(), log.end(), [&](auto& l) { return l.find(needle) != std::string::npos; });
    }
};

TEST_F(ForgedServer, AStartAnswerWithoutAPlayerIdForThisPeerFailsTheStart) {
    StartAsPlayerTwo(NO_PLAYER);
    ASSERT_TRUE(peer.outcome);
    EXPECT_FALSE(peer.outcome->ok);
    EXPECT_FALSE(peer.client.IsRunning());
    EXPECT_TRUE(Logged("the session server's start answer gives this peer no player id"));
}

// A relayed spawn is taken only as an object of the player who relays it, or of anyone's in the
// server's own relay to a joiner; any other id could stand in for another peer's object or this
// peer's, and two objects under one id leave one of them bound to the client but unknown to it.
TEST_F(ForgedServer, RelayedSpawnsAreTakenOnlyUnderTheirSpawnersIds) {
    StartAsPlayerTwo();
    ASSERT_TRUE(peer.outcome && peer.outcome->ok);
    const TypeDecl shape = peer.host.MakeProbe()->Declaration();
    struct Case {
        const char* what;
        PlayerId sender;
        ObjectId id;
        bool taken;
    } cases[] = {
        {"the relaying player's own object", 1, SpawnedObjectId(1, 1), true},
        {"the server's relay to a joiner, of any player", NO_PLAYER, SpawnedObjectId(3, 1), true},
        {"another player's object", 1, SpawnedObjectId(3, 2), false},
        {"this peer's own id", 1, SpawnedObjectId(2, 1), false},
        {"this peer's own id in the server's relay", NO_PLAYER, SpawnedObjectId(2, 2), false},
        {"a scene object's id", 1, SceneObjectId(1, 0), false},
        {"an id of no player", 1, SpawnedObjectId(NO_PLAYER, 5), false},
    };
    for (const Case& c : cases) {
        Relay r{c.sender, {}};
        r.body.spawns.push_back({c.id, NO_PLAYER, "Probe", shape, std::vector<std::int32_t>(shape.stateWords, 0)});
        Say(r);
        Frame();
        EXPECT_EQ(peer.client.FindObject(c.id) != nullptr, c.taken) << c.what;
    }
    EXPECT_TRUE(Logged("a spawn relayed from player 1 has the id " + std::to_string(SpawnedObjectId(2, 1)) +
                       " of an object it did not spawn"));

    // This peer's first object gets the id the forged spawn asked for, and keeps it.
    peer.mine.push_back(peer.host.MakeProbe());
    ASSERT_TRUE(peer.client.Spawn(*peer.mine.back(), "Probe", peer.client.LocalPlayer()));
    EXPECT_EQ(peer.mine.back()->Id(), SpawnedObjectId(2, 1));
    EXPECT_EQ(peer.client.FindObject(SpawnedObjectId(2, 1)), peer.mine.back().get());
}

}  // namespace
}  // namespace zuv::session::test
