/*
 * Sends malformed, excessive and deceptive traffic to a real daemon through raw clients and checks
 * that the harm stays with the sender. Two tests keep a well-behaved pair in its own session and
 * make a call through it after the abuse, to show that the daemon still serves others. The last
 * one stops the daemon and reads its log to see how hostile names were written.
 */
#include "Tests/Session/DaemonFixture.h"
#include "Tests/Session/ServerCoreFixture.h"

#include <random>

namespace zuv::session::test {
namespace {

// Two raw peers in a session of their own; Works() checks that a call still goes from one to the other.
struct HealthySession {
    explicit HealthySession(std::uint16_t port, const std::string& name) : a(port), b(port)
    {
        auto ra = a.Join(name);
        auto rb = b.Join(name);
        EXPECT_TRUE(ra && rb);
        // A failed join leaves 0 and a recorded test failure; construction goes on.
        playerA = ra ? ra->localPlayer : 0;
        Packet spawn;
        spawn.body.spawns.push_back({SpawnedObjectId(playerA, 1), playerA, "Probe", TestDecl(), {0, 0, 0, 0}});
        a.Send(spawn);
        // Waits for the spawn to reach b, so the object is known there and this Relay is not left
        // for Works() to find.
        EXPECT_TRUE(b.Expect<Relay>());
    }
    bool Works()
    {
        Packet call;
        // The arguments are a four-byte little-endian length, 1, and the single character it
        // counts.
        call.body.calls.push_back({SpawnedObjectId(playerA, 1), 2, {1, 0, 0, 0, 'k'}});
        a.Send(call);
        auto r = b.Expect<Relay>();
        return r && r->sender == playerA && r->body.calls.size() == 1;
    }
    RawClient a, b;
    PlayerId playerA = 0;
};

TEST(TcpRobustness, BadFramesCloseTheirSenderAndTheServerServesOthers)
{
    Daemon daemon;
    ASSERT_TRUE(daemon.Ready());
    HealthySession healthy(daemon.Port(), "healthy");

    // The fixed seed gives the same junk on every run, from 8 to 207 bytes long.
    std::mt19937 rng(99);
    std::vector<std::vector<std::uint8_t>> abuses;
    for (int i = 0; i < 20; ++i) {
        std::vector<std::uint8_t> junk(8 + rng() % 200);
        for (auto& b : junk)
            b = static_cast<std::uint8_t>(rng());
        abuses.push_back(junk);
    }
    abuses.push_back({0xFF, 0xFF, 0xFF, 0xFF, 1});      // length far over the limit
    abuses.push_back({0x01, 0x00, 0x01, 0x00, 1});      // 65537 bytes, one over
    abuses.push_back({0x00, 0x00, 0x00, 0x00});         // zero length
    // The length of 5 matches the five bytes after it, so the frame arrives whole and it is the
    // packet inside that ends too early.
    abuses.push_back({0x05, 0x00, 0x00, 0x00, Packet::KIND, 0, 0, 0, 0}); // truncated body
    for (const auto& bytes : abuses) {
        RawClient bad(daemon.Port());
        // A valid greeting goes first, so the abuse is met on a connection that has already
        // introduced itself.
        bad.Send(Hello{});
        bad.SendBytes(bytes);
        EXPECT_TRUE(bad.WaitClosed()) << "abuse of " << bytes.size() << " bytes";
    }
    {
        // A frame cut off by the connection closing mid-body.
        RawClient cut(daemon.Port());
        std::vector<std::uint8_t> frame = EncodeFrame(Hello{});
        // Six bytes are the four-byte length and two bytes of body; the client's destructor then
        // closes the connection.
        cut.SendBytes(std::span(frame).first(6));
    }
    EXPECT_TRUE(healthy.Works());
    EXPECT_TRUE(daemon.Alive());
    EXPECT_EQ(daemon.Stop(), 0) << "a clean exit on SIGTERM";
}

TEST(TcpRobustness, FloodersAndReadersThatNeverReadAreDisconnected)
{
    Daemon daemon({"--output-cap-kib", "64"});
    ASSERT_TRUE(daemon.Ready());
    HealthySession healthy(daemon.Port(), "healthy");

    RawClient flooder(daemon.Port());
    ASSERT_TRUE(flooder.Join("flood"));
    Packet junk;
    // 100 calls of 400 bytes make 40,000 bytes of arguments, under the 65,536-byte frame limit, so
    // it is the volume that counts and not the size of one frame.
    junk.body.calls.assign(100, {SpawnedObjectId(1, 1), 2, std::vector<std::uint8_t>(400, 0)});
    auto frame = EncodeFrame(junk);
    for (int i = 0; i < 100 && !flooder.Closed(); ++i)
        flooder.SendBytes(frame);
    EXPECT_TRUE(flooder.WaitClosed());

    // A reader with a tiny receive window in a session where its peer keeps broadcasting.
    RawClient talker(daemon.Port());
    RawClient sleeper(daemon.Port(), 4096);
    auto t = talker.Join("slow");
    ASSERT_TRUE(t);
    ASSERT_TRUE(sleeper.Join("slow"));
    ObjectId id = SpawnedObjectId(t->localPlayer, 1);
    Packet spawn;
    spawn.body.spawns.push_back({id, t->localPlayer, "Probe", TestDecl(), {0, 0, 0, 0}});
    talker.Send(spawn);
    Packet burst;
    std::vector<std::uint8_t> text(4 + 400, 'z');
    // Little-endian length of the text: 144 + 1 * 256 = 400, the characters after the prefix.
    text[0] = 144, text[1] = 1, text[2] = 0, text[3] = 0;
    // Each burst carries 20 * 404 = 8,080 bytes of arguments, so about nine exceed the 64 KiB
    // output cap once the socket buffers are full.
    burst.body.calls.assign(20, {id, 2, text});
    std::optional<PlayerLeft> left;
    for (int i = 0; i < 200 && !left; ++i) {
        talker.Send(burst);
        // Drains the talker's own input between bursts, so that it does not become a slow reader
        // too.
        while (auto m = talker.Next(0.005))
            if (auto* p = std::get_if<PlayerLeft>(&*m))
                left = *p;
    }
    // The notice may still be on its way when the bursts run out.
    if (!left)
        left = talker.Expect<PlayerLeft>();
    ASSERT_TRUE(left) << "the server disconnects the reader that never reads";
    EXPECT_FALSE(talker.Closed());
    EXPECT_TRUE(healthy.Works());
    EXPECT_TRUE(daemon.Alive());
}

// Session and scene names are the client's to choose and the daemon logs them: each must stay
// inside its own line, whatever line breaks, escapes or terminal controls it holds.
TEST(TcpRobustness, NamesAClientChoseStayInsideTheirLineOfTheDaemonsLog) {
    std::string log = LogPath("names");
    Daemon daemon(DaemonOptions{{}, log});
    ASSERT_TRUE(daemon.Ready());
    RawClient forger(daemon.Port());
    ASSERT_TRUE(forger.Join("room\nerror: forged by a session name"));
    forger.Send(LoadScene{"Table\r\nerror: forged by a scene name\x1b[2J\xc2\x9b"});
    // The reply shows that the daemon has handled the request before it is stopped.
    ASSERT_TRUE(forger.Expect<SceneLoadStart>());
    EXPECT_EQ(daemon.Stop(), 0);

    std::string text = ReadLog(log);
    // Matches only if a raw line break came through; an escaped one leaves a backslash and an n
    // before the word.
    EXPECT_EQ(text.find("\nerror: forged"), std::string::npos) << text;
    EXPECT_EQ(text.find_first_of("\r\x1b"), std::string::npos) << text;
    EXPECT_EQ(text.find("\xc2\x9b"), std::string::npos) << text;
    EXPECT_NE(text.find("session \"room\\nerror: forged by a session name\": loading scene "
                        "\"Table\\r\\nerror: forged by a scene name\\x1b[2J\\u009b\""),
              std::string::npos)
        << text;
    std::remove(log.c_str());
}

} // namespace
} // namespace zuv::session::test
