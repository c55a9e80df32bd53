/*
 * Runs four peers over real TCP through an in-process relay to a daemon process, then freezes one
 * link to check which silences a session survives. The relay, the peers and the test share one
 * thread: relay bytes move only while Frames() runs the io_context, so waits have to step frames
 * rather than sleep. SetUp starts the daemon, then the relay aimed at its port, then the peers,
 * whose Connect() needs the relay's address. The test stalls one link briefly and resumes it, then
 * stalls it for good and times how each side reacts.
 */
#include "Session/Transport/TcpClientTransport.h"
#include "Tests/Session/DaemonFixture.h"
#include "Tests/Session/PeerFixture.h"

#include <chrono>

namespace zuv::session::test {
namespace {

using asio::ip::tcp;

// A TCP relay on 127.0.0.1 between clients and zuv-sessiond whose connections can stall: while a
// connection is stalled its bytes (and its end) are held in both directions, as a link that drops
// every packet does; on resuming they pass in order.
class StallingProxy {
public:
    StallingProxy(asio::io_context& io, std::uint16_t target)
        : io(io), acceptor(io, {asio::ip::make_address("127.0.0.1"), 0}), target(target) {
        Accept();
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()); }
    // Connections in the order they were accepted.
    std::size_t Count() const { return links.size(); }
    void Stall(std::size_t i) { links.at(i)->stalled = true; }
    // Clears the flag first, since Deliver and Read both return at once on a stalled link. Held
    // bytes go out before reading restarts. A read that was still pending through the stall keeps
    // `reading` set, so no second one is started.
    void Resume(std::size_t i) {
        auto& l = *links.at(i);
        l.stalled = false;
        for (Pipe* p : {&l.up, &l.down}) {
            Deliver(l, *p);
            Read(l, *p);
        }
    }

private:
    // One direction of a link. Bytes gather in `held` while `writing` backs the write in flight,
    // whose buffer must not change until it completes. `reading` and `busy` allow one read and one
    // write at a time.
    struct Pipe {
        tcp::socket* from;
        tcp::socket* to;
        std::array<std::uint8_t, 16384> buffer{};
        std::vector<std::uint8_t> held, writing;
        bool reading = false, busy = false, ended = false;
    };
    struct Link {
        explicit Link(asio::io_context& io) : client(io), server(io) {}
        tcp::socket client, server;
        // The pipes point at the sockets beside them, so a Link must stay at one address; it is
        // held by shared_ptr and never moved.
        Pipe up{&client, &server, {}, {}, {}}, down{&server, &client, {}, {}, {}};
        bool stalled = false;
    };

    void Accept() {
        acceptor.async_accept([this](asio::error_code ec, tcp::socket s) {
            if (ec) return;
            auto l = std::make_shared<Link>(io);
            // Moves into the existing socket object, so the pipes' pointers stay valid.
            l->client = std::move(s);
            l->server.connect({asio::ip::make_address("127.0.0.1"), target});
            l->client.set_option(tcp::no_delay(true));
            l->server.set_option(tcp::no_delay(true));
            // Links are never erased, which keeps indices stable and the references captured by
            // the handlers valid.
            links.push_back(l);
            Read(*l, l->up);
            Read(*l, l->down);
            Accept();
        });
    }
    void Read(Link& l, Pipe& p) {
        if (l.stalled || p.reading || p.ended) return;
        p.reading = true;
        p.from->async_read_some(asio::buffer(p.buffer), [this, &l, &p](asio::error_code ec, std::size_t n) {
            p.reading = false;
            if (ec)
                p.ended = true;
            else
                p.held.insert(p.held.end(), p.buffer.begin(), p.buffer.begin() + static_cast<std::ptrdiff_t>(n));
            // If the link stalled while this read was pending, its bytes or its end stay recorded
            // in the pipe and both calls return; Resume picks up from there.
            Deliver(l, p);
            Read(l, p);
        });
    }
    void Deliver(Link& l, Pipe& p) {
        if (l.stalled || p.busy) return;
        if (p.held.empty()) {
            asio::error_code ignored;
            // The end is passed on only once nothing is held or being written, so it cannot
            // overtake data.
            if (p.ended) p.to->shutdown(tcp::socket::shutdown_send, ignored);
            return;
        }
        p.writing.swap(p.held);
        p.held.clear();
        p.busy = true;
        asio::async_write(*p.to, asio::buffer(p.writing), [this, &l, &p](asio::error_code, std::size_t) {
            p.busy = false;
            p.writing.clear();
            Deliver(l, p);
        });
    }

    asio::io_context& io;
    tcp::acceptor acceptor;
    std::uint16_t target;
    std::vector<std::shared_ptr<Link>> links;
};

constexpr double GRACE = 3;
// With the 0.25 s keep-alive this gives 2 + 0.25 = 2.25 s, below the 3 s grace.
constexpr double CLIENT_BOUND = 2;

// Four peers on real TCP through the proxy to zuv-sessiond, with the liveness figures scaled down
// (the same proportions: the grace outlasts the client's bound plus a keep-alive). The peers'
// clocks follow the wall clock; every wait is bounded.
class TcpLivenessTest : public PeersTest {
protected:
    using Clock = std::chrono::steady_clock;

    // The daemon's idle timeout has to match GRACE, which the test measures against.
    TcpLivenessTest() : daemon({"--idle-timeout", "3"}) {
        clientLimits.keepAliveSeconds = 0.25;
        clientLimits.connectionLostSeconds = CLIENT_BOUND;
        clientLimits.operationTimeoutSeconds = 5;
        // At up to 2 ms a frame this count is weeks away, so the limit in real seconds is the one
        // that matters.
        frameLimit = 1 << 30;
        realSecondsLimit = 10;
    }
    void SetUp() override {
        ASSERT_TRUE(daemon.Ready()) << "zuv-sessiond did not start";
        proxy.emplace(io, daemon.Port());
        // Taken just before the peers start, so the daemon's start-up time does not count in the
        // first frame's step.
        last = Clock::now();
        StartFour();
        ASSERT_EQ(proxy->Count(), 4u);
        Probe& table = SpawnProbe(*peers[0]);
        tableId = table.Id();
        AwaitEverywhere(tableId);
    }
    std::unique_ptr<ClientTransport> Connect() override {
        return std::make_unique<TcpClientTransport>(proxy->Address());
    }
    // Ignores the caller's step and uses measured time, because the timeouts under test run
    // against a real daemon. The relay gets up to 2 ms before each peer frame.
    void Frames(int n = 1, double = DT) override {
        for (int i = 0; i < n; ++i) {
            io.run_for(std::chrono::milliseconds(2));
            auto t = Clock::now();
            double dt = std::chrono::duration<double>(t - last).count();
            last = t;
            PeersTest::Frames(1, dt);
        }
    }
    double Elapsed(Clock::time_point since) const {
        return std::chrono::duration<double>(Clock::now() - since).count();
    }
    void RunFor(double seconds) {
        auto start = Clock::now();
        while (Elapsed(start) < seconds) Frames();
    }
    // Seats count from 0 and players from 1: Line(3, 1) ends in "RPC_AnyToAll(1) from 4".
    std::string Line(int seat, int marker) const {
        return "Probe " + std::to_string(tableId & 0xFFFF) + ": RPC_AnyToAll(" + std::to_string(marker) + ") from " +
               std::to_string(seat + 1);
    }
    // The default of 99 matches no seat, so nobody is left out.
    bool AllSaw(const std::string& line, std::size_t except = 99) {
        return FramesUntil([&] {
            for (std::size_t i = 0; i < peers.size(); ++i)
                if (i != except && !peers[i]->Saw(line)) return false;
            return true;
        });
    }

    Daemon daemon;
    asio::io_context io;
    // Declared after `io` so that its sockets and acceptor are destroyed before the context they
    // use.
    std::optional<StallingProxy> proxy;
    Clock::time_point last;
    ObjectId tableId = 0;
};

TEST_F(TcpLivenessTest, AStallShorterThanTheBoundsCarriesOnAndAStallPastTheGraceEndsOnEveryPeerOnce) {
    // Peer 2's link stalls mid-play while peer 3 moves; it comes back before either bound.
    proxy->Stall(2);
    Replica(*peers[3], tableId)->AnyToAll(1);
    ASSERT_TRUE(AllSaw(Line(3, 1), 2));
    // Long enough to span several keep-alives, yet short of the client's 2 s and the server's 3 s.
    RunFor(1.2);
    proxy->Resume(2);
    ASSERT_TRUE(AllSaw(Line(3, 1))) << "what the stalled peer missed arrives";
    Replica(*peers[2], tableId)->AnyToAll(2);
    ASSERT_TRUE(AllSaw(Line(2, 2)));
    for (auto& p : peers) {
        EXPECT_TRUE(p->client.IsRunning());
        EXPECT_EQ(p->Count("left 3"), 0);
    }

    // Now the link dies for good: the silent client gives up within its bound, the others see
    // it leave once, at the server's grace.
    auto stalledAt = Clock::now();
    proxy->Stall(2);
    ASSERT_TRUE(FramesUntil([&] { return peers[2]->Saw("disconnected ConnectionLost"); }));
    double gaveUp = Elapsed(stalledAt);
    EXPECT_LE(gaveUp, CLIENT_BOUND + 0.3);
    // The accepted window is 1.7 to 2.3 s. The lower slack exceeds one keep-alive interval, as the
    // last traffic may have passed shortly before the stall.
    EXPECT_GE(gaveUp, CLIENT_BOUND - 0.3);
    ASSERT_TRUE(
        FramesUntil([&] { return peers[0]->Saw("left 3") && peers[1]->Saw("left 3") && peers[3]->Saw("left 3"); }));
    double left = Elapsed(stalledAt);
    // The stalled relay also holds back the end of the client's connection, so the server has only
    // silence to go by and the others learn of the loss at about 3 s, not 2.
    EXPECT_GE(left, GRACE - 0.3) << "the seat is kept for the grace";
    EXPECT_LE(left, GRACE + 0.5);
    // Leaves time for a duplicate notice to show up before the counts are checked.
    RunFor(0.3);
    for (int i : {0, 1, 3}) {
        EXPECT_EQ(peers[i]->Count("left 3"), 1);
        EXPECT_TRUE(peers[i]->client.IsRunning());
    }
    EXPECT_EQ(peers[2]->Count("shutdown ConnectionLost"), 1);
    EXPECT_TRUE(daemon.Alive());
}

}  // namespace
}  // namespace zuv::session::test
