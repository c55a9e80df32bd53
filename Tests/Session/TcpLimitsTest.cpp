#include "Session/Transport/TcpClientTransport.h"
#include "Tests/Session/DaemonFixture.h"
#include "Tests/Session/PeerFixture.h"

#include <chrono>
#include <regex>

namespace zuv::session::test {
namespace {

int CountOf(const std::string& text, const std::string& needle) {
    int n = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// Clients that said hello, polled together until `want` of them are answered or the bound passes.
struct Crowd {
    Crowd(std::uint16_t port, int size) {
        for (int i = 0; i < size; ++i) {
            clients.push_back(std::make_unique<RawClient>(port));
            clients.back()->Send(Hello{});
            state.push_back(State::Waiting);
        }
    }
    enum class State { Waiting, Greeted, Refused };
    void Poll(int want, double seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (Count(State::Greeted) + Count(State::Refused) < want && std::chrono::steady_clock::now() < deadline) {
            for (std::size_t i = 0; i < clients.size(); ++i) {
                if (!clients[i] || state[i] != State::Waiting) continue;
                auto m = clients[i]->Next(0.001);
                if (!m) continue;
                if (std::holds_alternative<HelloOk>(*m))
                    state[i] = State::Greeted;
                else if (auto* e = std::get_if<ErrorNotice>(&*m);
                         e && e->code == static_cast<std::uint8_t>(CloseCode::ServerFull))
                    state[i] = State::Refused;
            }
        }
    }
    int Count(State s) const { return static_cast<int>(std::count(state.begin(), state.end(), s)); }
    // Hangs up `n` greeted clients.
    void HangUp(int n) {
        for (std::size_t i = 0; i < clients.size() && n > 0; ++i)
            if (clients[i] && state[i] == State::Greeted) clients[i].reset(), state[i] = State::Refused, --n;
    }
    std::vector<std::unique_ptr<RawClient>> clients;
    std::vector<State> state;
};

TEST(TcpLimits, PastMaxConnectionsAClientGetsTheServersOwnRefusalAndALeaverMakesRoom) {
    Daemon daemon({"--max-connections", "3"});
    ASSERT_TRUE(daemon.Ready());
    std::vector<std::unique_ptr<RawClient>> in;
    for (int i = 0; i < 3; ++i) {
        in.push_back(std::make_unique<RawClient>(daemon.Port()));
        ASSERT_TRUE(in.back()->Join("full"));
    }
    RawClient fourth(daemon.Port());
    auto notice = fourth.Expect<ErrorNotice>();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->code, static_cast<std::uint8_t>(CloseCode::ServerFull));
    EXPECT_EQ(notice->text, "server full");
    EXPECT_TRUE(fourth.WaitClosed());

    // A real client turned away this way is told the connection was refused.
    Events events;
    TestHost host(&events);
    // Its frames run as fast as the loop goes, so only the real-time bound below ends the wait.
    ClientLimits limits;
    limits.operationTimeoutSeconds = limits.keepAliveSeconds = limits.connectionLostSeconds = 1e9;
    SessionClient client(
        host, [&] { return std::make_unique<TcpClientTransport>(daemon.Address()); }, nullptr, limits);
    std::optional<StartOutcome> outcome;
    client.StartGame({"full"}, [&](const StartOutcome& o) { outcome = o; });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!outcome && std::chrono::steady_clock::now() < deadline) client.Update(1.0 / 30);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->reason, ShutdownReason::ConnectionRefused);

    in.front().reset();
    bool joined = false;
    for (int attempt = 0; attempt < 50 && !joined; ++attempt) {
        RawClient late(daemon.Port());
        joined = late.Join("full").has_value();
    }
    EXPECT_TRUE(joined) << "the leaver's place is free again";
}

// Descriptor limits the daemon may start with, and what it makes of them.
struct DescriptorCase {
    const char* name;
    long soft, hard;
    std::vector<std::string> args;
    int clients;
    // The start-up line and how the crowd fares.
    std::string line;
    int greeted;
    bool refusals;
};

void PrintTo(const DescriptorCase& c, std::ostream* os) { *os << c.name; }

class DescriptorTest : public ::testing::TestWithParam<DescriptorCase> {};

TEST_P(DescriptorTest, TheDaemonFitsItsConnectionLimitToItsDescriptors) {
    const DescriptorCase& c = GetParam();
    std::string log = LogPath(c.name);
    Daemon daemon(DaemonOptions{c.args, log, c.soft, c.hard});
    ASSERT_TRUE(daemon.Ready());
    Crowd crowd(daemon.Port(), c.clients);
    crowd.Poll(c.clients, 5);
    EXPECT_EQ(crowd.Count(Crowd::State::Greeted), c.greeted);
    EXPECT_EQ(crowd.Count(Crowd::State::Refused) > 0, c.refusals);
    EXPECT_EQ(daemon.Stop(), 0);
    std::string text = ReadLog(log);
    EXPECT_NE(text.find(c.line), std::string::npos) << text;
    EXPECT_EQ(text.find("accept failed"), std::string::npos)
        << "the server's refusal comes before the descriptors run out";
    std::remove(log.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Limits, DescriptorTest,
    ::testing::Values(
        DescriptorCase{"SoftLimitRaisedToTheHardOne",
                       64,
                       4096,
                       {},
                       100,
                       "descriptors: 4096 (soft limit raised from 64)",
                       100,
                       false},
        DescriptorCase{
            "HardLimitCapsTheConnections", 64, 64, {}, 60, "descriptors: 64; at most 48 connections", 48, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TcpLimits, OutOfDescriptorsTheDaemonBacksOffLogsOnceAndServesTheWaitingWhenSomeLeave) {
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers' runtime checks memory through a pipe, which a process out of descriptors cannot open.
    GTEST_SKIP() << "a sanitizer build cannot check itself at the descriptor limit";
#endif
    std::string log = LogPath("emfile");
    // The connection limit forced above what 64 descriptors hold, so accept runs out.
    Daemon daemon(DaemonOptions{{"--max-connections", "1000"}, log, 64, 64});
    ASSERT_TRUE(daemon.Ready());
    Crowd crowd(daemon.Port(), 100);
    crowd.Poll(100, 1.5);
    const int greeted = crowd.Count(Crowd::State::Greeted);
    EXPECT_GT(greeted, 40);
    EXPECT_LT(greeted, 64) << "no more connections than descriptors";
    ASSERT_TRUE(daemon.Alive());

    crowd.HangUp(20);
    crowd.Poll(greeted + 20, 5);
    EXPECT_GE(crowd.Count(Crowd::State::Greeted), greeted - 20 + 15)
        << "connections waiting in the backlog are accepted once descriptors free up";
    EXPECT_EQ(daemon.Stop(), 0);

    std::string text = ReadLog(log);
    EXPECT_EQ(CountOf(text, "accept failed: Too many open files"), 1) << text;
    // Every failed accept is counted; backing off, a few seconds hold a few dozen at most (a
    // retry at once would be hundreds of thousands).
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex("accept failed (\\d+) more times")));
    EXPECT_LT(std::stoi(m[1]), 200);
    std::remove(log.c_str());
}

}  // namespace
}  // namespace zuv::session::test
