/*
 * Runs the shared peer scenarios with a TCP connection per peer to a separate daemon process, and
 * adds a case where that daemon stops. Each test gets its own daemon, which must be ready before a
 * peer connects. The scenario bodies come from the base fixture; only the transport and the limits
 * are set here.
 */
#include "Session/Transport/TcpClientTransport.h"
#include "Tests/Session/DaemonFixture.h"
#include "Tests/Session/PeerFixture.h"

namespace zuv::session::test {
namespace {

// The loopback scenarios again, each peer on its own TCP connection to a zuv-sessiond process.
class TcpPeersTest : public PeersTest {
protected:
    TcpPeersTest()
    {
        // Frames run as fast as the loop goes; waits are bounded by frame counts, not by sleeping.
        clientLimits.keepAliveSeconds = 1e9;
        // A billion seconds is over 30 years, so a slow run cannot trip a timeout and a loss has
        // to come from the connection itself.
        clientLimits.connectionLostSeconds = 1e9;
        clientLimits.operationTimeoutSeconds = 1e9;
        frameLimit = 1 << 30;
        realSecondsLimit = 5;
    }
    void SetUp() override { ASSERT_TRUE(daemon.Ready()) << "zuv-sessiond did not start"; }
    std::unique_ptr<ClientTransport> Connect() override { return std::make_unique<TcpClientTransport>(daemon.Address()); }

    Daemon daemon;
};

TEST_F(TcpPeersTest, DeliveryRulesForEverySourceAndTarget) { DeliveryRulesScenario(); }

TEST_F(TcpPeersTest, CallsArriveInOrderAndAfterTheWritesOfTheirTick) { OrderScenario(); }

TEST_F(TcpPeersTest, MasterLeavingMovesMasterAndAuthorityInOrder) { MasterLeavesScenario(); }

TEST_F(TcpPeersTest, SceneLoadsReachEveryPeerAndTrafficDuringTheLoadIsKept) { SceneLoadScenario(); }

TEST_F(TcpPeersTest, SessionListsAndJoinsOfMissingFullClosedAndUnlistedSessions) { JoinsScenario(); }

TEST_F(TcpPeersTest, WhatALeaverQueuedInItsLastTickReachesTheOthersBeforeItLeaves) { LastWordsScenario(); }

TEST_F(TcpPeersTest, AStartRefusedInTheLobbyLeavesThePeerThereForItsNextStart) { RefusedStartFromTheLobbyScenario(); }

TEST_F(TcpPeersTest, ListsGoOldestFirstToLobbyMembersAlsoWhileTheyWaitInAListedSession) { ListsWhileWaitingScenario(); }

TEST_F(TcpPeersTest, ALostServerGivesDisconnectedThenShutdown)
{
    Peer& p = AddPeer();
    Start(p, {"room"});
    ASSERT_TRUE(p.outcome && p.outcome->ok);
    // Stopping the process ends an established connection, so the joined peer must report a loss,
    // in this exact order and with nothing extra.
    EXPECT_EQ(daemon.Stop(), 0);
    ASSERT_TRUE(FramesUntil([&] { return p.client.IsShutDown(); }));
    EXPECT_EQ(p.events, (Events{"joined 1", "disconnected ConnectionLost", "shutdown ConnectionLost"}));

    // A new peer dials the address of the stopped daemon. It never had a connection, so the reason
    // is ConnectionFailed, not ConnectionLost.
    Peer& q = AddPeer();
    Start(q, {"room"});
    ASSERT_TRUE(q.outcome);
    EXPECT_EQ(q.outcome->reason, ShutdownReason::ConnectionFailed);
    EXPECT_TRUE(q.Saw("connect failed ConnectionFailed"));
}

} // namespace
} // namespace zuv::session::test
