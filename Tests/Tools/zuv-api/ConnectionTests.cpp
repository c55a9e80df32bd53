// Connections as the network delivers them: idle, slow, in fragments, several requests at
// once, and clients that stop sending.
#include "Tests/Tools/zuv-api/ApiFixture.h"
#include "Tools/zuv-api/Service/RequestFraming.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace ZuvApiTest {
namespace {

// Limits a whole ReadUntil call, not each read inside it. A passing check returns as soon as its
// bytes arrive, so the full ten seconds are spent only where something expected never comes.
constexpr int WAIT_BOUND_MS = 10000;

// A raw TCP connection to the server, for sending exactly the bytes a case needs.
class RawConnection {
public:
    // Small socket buffers make the server's answers back up after fewer requests.
    explicit RawConnection(int port, int socketBuffers = 0) : fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        // Zero keeps the kernel's defaults. The sizes have to be set before connect, because TCP
        // settles its receive window scaling during the handshake.
        if (socketBuffers > 0) {
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &socketBuffers, sizeof socketBuffers);
            ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &socketBuffers, sizeof socketBuffers);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A failure to create or connect the socket is only recorded here. The tests ask
        // Connected() where it matters, since a constructor cannot carry a gtest ASSERT.
        connected = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    // The destructor closes fd, so a copy would close the same descriptor twice, and the second
    // close could hit an unrelated socket that had since been given the number.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return connected; }

    // One blocking send per call, with a short write reported as failure rather than retried.
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it SIGPIPE
    // would end the whole test process.
    bool Send(const std::string& bytes) const {
        return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    // Sends `pattern` over and over until the server stops taking it for a while; returns
    // the bytes sent.
    size_t SendUntilRefused(const std::string& pattern) const {
        // Ends the loop at 8 MiB even if the server never stops taking bytes.
        constexpr size_t MOST = 8 * 1024 * 1024;
        size_t sent = 0;
        while (sent < MOST) {
            // A send may take only part of the pattern, so the next one resumes where it stopped
            // and the stream stays an unbroken repetition. With a 300-byte pattern and 700 bytes
            // sent, the next byte comes from offset 100.
            const size_t offset = sent % pattern.size();
            const ssize_t count =
                ::send(fd, pattern.data() + offset, pattern.size() - offset, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (count > 0) {
                sent += static_cast<size_t>(count);
                continue;
            }
            pollfd wait{fd, POLLOUT, 0};
            // A full buffer is not the end by itself: poll then waits up to 300 ms for room, and
            // only its timeout, returned as 0, counts as the server refusing more. Other send
            // errors end the loop at once.
            if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || ::poll(&wait, 1, 300) == 0) {
                break;
            }
        }
        return sent;
    }

    // True while the server has neither closed nor reset the connection, whatever it has
    // sent that is still unread.
    bool StillOpen() const {
        // Only the peer's hang-up is asked for; poll reports errors and resets unasked. POLLIN is
        // left out on purpose, as unread answers would otherwise look like a closed connection.
        // The zero timeout makes this a look at the present moment, not a wait.
        pollfd state{fd, POLLRDHUP, 0};
        return ::poll(&state, 1, 0) == 0;
    }

    // Reads until `received` holds `needle` `times` times, or the server closes, or the
    // bound passes; returns everything read so far.
    const std::string& ReadUntil(const std::string& needle, int times = 1) {
        // Fixed once before the loop, so a server that trickles bytes cannot stretch the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_BOUND_MS);
        // Bytes from earlier calls count too: `times` is a total over the life of the connection,
        // not a number of new matches. A needle already received returns without touching the
        // socket.
        int found = Count(needle);
        while (found < times && !closed) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd wait{fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
                break;
            }
            char chunk[65536];
            const ssize_t count = ::recv(fd, chunk, sizeof chunk, 0);
            // Zero is an orderly close and a negative value an error such as a reset; both mean
            // that nothing more will come.
            if (count <= 0) {
                closed = true;
                break;
            }
            // Only the new bytes, and a needle that straddles old and new, are searched.
            const size_t from = received.size() >= needle.size() ? received.size() - needle.size() + 1 : 0;
            // `from` is taken before the append. With 10 bytes held and a 4-byte needle it is 7:
            // the last 3 old bytes can begin a match but not hold a whole one, so no match is
            // counted twice.
            received.append(chunk, static_cast<size_t>(count));
            found += Count(needle, from);
        }
        return received;
    }

    // Waits (bounded) for the server to end the connection.
    bool ClosedByServer() {
        // The needle holds control characters that no answer is expected to contain, so ReadUntil
        // can end only by the close or by the time bound. What arrives before the close is kept
        // and can still be counted afterwards.
        ReadUntil("\x01never\x01");
        return closed;
    }

    // Searches what has been read so far and never reads the socket itself, so call ReadUntil
    // first. The search moves on by one byte after a match, which means overlapping matches count
    // separately.
    int Count(const std::string& needle, size_t from = 0) const {
        int count = 0;
        for (size_t at = received.find(needle, from); at != std::string::npos; at = received.find(needle, at + 1)) {
            ++count;
        }
        return count;
    }

private:
    int fd;
    bool connected = false;
    // Set only by ReadUntil when it meets the end of the stream. StillOpen asks the socket instead
    // and leaves this alone.
    bool closed = false;
    std::string received;
};

using ConnectionTest = ApiFixture;

// Has no Connection header, so under HTTP/1.1 the connection stays open after the answer. The
// cases that pipeline requests or check StillOpen afterwards depend on that.
const std::string PING = "GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// As many held connections as the descriptor limit comfortably allows: the server's end
// of each one lives in this process too.
int HeldConnectionCount() {
    // The divisor is 4 because the caller opens an idle and a slow connection per count, and each
    // has two ends in this process. A limit of 1024 gives 256, capped to 200, which makes 800
    // descriptors.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    return static_cast<int>(std::min<rlim_t>(200, limit.rlim_cur / 4));
}

TEST_F(ConnectionTest, IdleAndSlowConnectionsDoNotHoldUpOtherClients) {
    const int count = HeldConnectionCount();
    std::vector<std::unique_ptr<RawConnection>> idle;
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < count; ++i) {
        idle.push_back(std::make_unique<RawConnection>(Port()));
        slow.push_back(std::make_unique<RawConnection>(Port()));
        ASSERT_TRUE(idle.back()->Connected() && slow.back()->Connected());
        // The first 20 bytes are exactly the request line with its line end, so the server has a
        // plausible request whose header block is still open.
        ASSERT_TRUE(slow.back()->Send(PING.substr(0, 20)));
    }

    // Answered while every held connection is still open: no worker waited on one of them
    // until it gave up.
    EXPECT_EQ(Client().Get("/ping", nullptr).status, 200);
    // A login and a gem lookup go beyond the ping: they show that requests needing the database
    // get through as well. 1000 is the balance of a new player.
    const Account account = Client().Login("Nimal");
    EXPECT_EQ(Client().Gems(account), 1000);
    for (int i = 0; i < count; ++i) {
        // Checked after the answers above, since a server that had dropped the held connections to
        // free itself would have passed those checks too.
        ASSERT_TRUE(idle[i]->StillOpen()) << "idle connection " << i << " of " << count;
        ASSERT_TRUE(slow[i]->StillOpen()) << "slow connection " << i << " of " << count;
    }
    // The slow requests kept what they had sent and are answered once whole.
    for (const auto& connection : slow) {
        ASSERT_TRUE(connection->Send(PING.substr(20)));
    }
    for (const auto& connection : slow) {
        // The needle spans the blank line and the start of the body, so the wait ends only when
        // the body has begun to arrive, not at the status line.
        EXPECT_NE(connection->ReadUntil("\r\n\r\nok").find("HTTP/1.1 200"), std::string::npos);
    }
}

TEST_F(ConnectionTest, AClientThatReadsNoAnswersHoldsUpNoOne) {
    ZuvApi::ApiConfig config;
    // With a single worker, one that blocked while writing to the hog would leave nobody to answer
    // the ping below.
    config.workerThreads = 1;
    StartServer(config);

    // Fifty players make each leaderboard answer a few kilobytes, so that few requests fill
    // the buffers on the way.
    Account account;
    for (int i = 0; i < 50; ++i) {
        account = Client().Login("Player" + std::to_string(i), "0771" + std::to_string(100000 + i));
        // Points start at 1 because a player without points is not listed and would add nothing to
        // the size of the answer. After the loop `account` is the last player, whose token the
        // pipelined requests use.
        ASSERT_EQ(Client().SubmitPoints(account, i + 1, account.id).status, 200);
    }
    const std::string board = "GET " + LEADERBOARD_PATH + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                              account.token + "\r\n\r\n";

    // Pipelined requests until the hog's unread answers fill every buffer on the way and
    // the server stops reading its requests.
    RawConnection hog(Port(), 4096);
    std::string pipeline;
    for (int i = 0; i < 100; ++i) {
        pipeline += board;
    }
    const size_t sent = hog.SendUntilRefused(pipeline);
    // More than one full pass of 100 requests must have gone out; with fewer, the buffers might
    // never have filled and the checks below would prove little.
    ASSERT_GT(sent, pipeline.size());

    // The one loop answers another client while the hog's answers wait for it to read.
    EXPECT_EQ(Client().Get("/ping", nullptr).status, 200);
    // Holding the hog's answers back must not turn into dropping the hog.
    EXPECT_TRUE(hog.StillOpen());
    // Once the hog reads, every request it sent is answered.
    const int whole = static_cast<int>(sent / board.size());
    // The sending may have stopped in the middle of a request, and the division leaves that
    // unfinished one out. With 200-byte requests and 50,100 bytes sent, 250 answers are due.
    hog.ReadUntil("HTTP/1.1 200", whole);
    EXPECT_EQ(hog.Count("HTTP/1.1 200"), whole);
}

TEST_F(ConnectionTest, RequestsInFragmentsOrBackToBackAreAnsweredInOrder) {
    const Account account = Client().Login("Nimal");
    const std::string auth = "Authorization: Bearer " + account.token + "\r\n";
    // A userId of 0 is accepted as the sender's own. Each accepted submission adds 5 points, which
    // lets the total at the end count them.
    const std::string body = R"({"userId":0,"points":5,"platformName":"mobile","gameType":"zuv"})";
    const std::string post = "POST /api/leaderboard/points HTTP/1.1\r\nHost: 127.0.0.1\r\n" + auth +
                             "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                             "\r\n\r\n" + body;
    // Sends the same 64-byte body in two chunks. Chunk sizes are hexadecimal: "10" announces the
    // first 16 bytes, and the remaining 48 are announced as "30". The zero-size chunk and the
    // blank line after it end the body.
    const std::string chunked = "POST /api/leaderboard/points HTTP/1.1\r\nHost: 127.0.0.1\r\n" + auth +
                                "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n" + "10\r\n" +
                                body.substr(0, 16) + "\r\n" + [&] {
                                    std::string rest = body.substr(16);
                                    char size[16];
                                    std::snprintf(size, sizeof size, "%zx", rest.size());
                                    return std::string(size) + "\r\n" + rest + "\r\n0\r\n\r\n";
                                }();

    // Each entry of `writes` goes out in a send of its own, and `answers` is the number of 200
    // responses that all of them together must bring.
    struct Case {
        const char* what;
        std::vector<std::string> writes;
        int answers;
    };
    std::vector<std::string> byteByByte;
    for (const char c : post) {
        byteByByte.emplace_back(1, c);
    }
    const std::vector<Case> cases = {
        {"one byte at a time", byteByByte, 1},
        {"headers, then the body", {post.substr(0, post.size() - body.size()), body}, 1},
        {"three requests in one write", {PING + post + PING}, 3},
        {"more requests in one write than are read at once",
         {[] {
             // 3000 pings of 39 bytes make 117,000 bytes in one write. The server has to go on
             // framing requests it already holds, because no further bytes will arrive to wake it.
             std::string many;
             for (int i = 0; i < 3000; ++i) many += PING;
             return many;
         }()},
         3000},
        {"a chunked body in fragments", {chunked.substr(0, 40), chunked.substr(40, 150), chunked.substr(190)}, 1},
        {"a request and a half, then the rest", {post + post.substr(0, 30), post.substr(30)}, 2},
    };
    int submitted = 0;
    for (const Case& c : cases) {
        // A new connection per case starts the counts at zero and keeps leftovers of one case from
        // reaching the next.
        RawConnection connection(Port());
        ASSERT_TRUE(connection.Connected());
        for (const std::string& bytes : c.writes) {
            ASSERT_TRUE(connection.Send(bytes)) << c.what;
        }
        const std::string& answers = connection.ReadUntil("HTTP/1.1 200", c.answers);
        EXPECT_EQ(connection.Count("HTTP/1.1 200"), c.answers) << c.what << ":\n" << answers;
        // However the bytes were cut, a well-formed request must not cost the client its
        // connection.
        EXPECT_TRUE(connection.StillOpen()) << c.what;
        // Only answers to submissions contain this word, so pings are left out. The six cases
        // bring 1, 1, 1, 0, 1 and 2 submissions.
        submitted += connection.Count("totalPoints");
    }
    // Six submissions of 5 points make 30. A request lost or run twice while being put together
    // would show here even if the number of answers was right.
    EXPECT_EQ(Client().TotalPoints(account), 5 * submitted);
}

TEST_F(ConnectionTest, AClientAwaitingContinueIsToldToSendItsBody) {
    const std::string body = R"({"username":"Nimal","phoneNumber":"0771234567"})";
    RawConnection connection(Port());
    ASSERT_TRUE(
        connection.Send("POST /api/users HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                        "Expect: 100-continue\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n"));
    // The body is held back until the interim answer is seen. A server that silently waited for
    // the body would leave both sides waiting until the time bound.
    ASSERT_NE(connection.ReadUntil("HTTP/1.1 100 Continue\r\n\r\n").find("100 Continue"), std::string::npos);
    ASSERT_TRUE(connection.Send(body));
    EXPECT_NE(connection.ReadUntil("HTTP/1.1 201").find("\"username\":\"Nimal\""), std::string::npos);
}

TEST_F(ConnectionTest, ConnectionsThatStaySilentAreClosed) {
    ZuvApi::ApiConfig config;
    // Both limits are shortened so that the closes come well inside the bound of ReadUntil. The
    // three connections below cover a client that sends nothing, one that stops within a request
    // and one that falls silent after its answer.
    config.idleTimeout = std::chrono::milliseconds(200);
    config.requestTimeout = std::chrono::milliseconds(200);
    StartServer(config);

    RawConnection idle(Port());
    RawConnection slow(Port());
    RawConnection answered(Port());
    ASSERT_TRUE(slow.Send(PING.substr(0, 20)));
    ASSERT_TRUE(answered.Send(PING));
    EXPECT_TRUE(idle.ClosedByServer());
    EXPECT_TRUE(slow.ClosedByServer());
    EXPECT_TRUE(answered.ClosedByServer());
    // The answer must have arrived before the close: the timeout may end the silence after a
    // request, not the request itself.
    EXPECT_EQ(answered.Count("HTTP/1.1 200"), 1);
    EXPECT_EQ(Client().Get("/ping", nullptr).status, 200);
}

// Calls FrameRequest directly on byte strings, with no server or socket, so each row shows how one
// buffer is judged.
TEST(RequestFraming, FindsWhereEachRequestEnds) {
    using State = ZuvApi::RequestFrame::State;
    // Two rows go one past this bound: a Content-Length of 101, and a chunk size of 65, which is
    // hexadecimal for 101. Both are refused from the announced size, before any body arrives.
    constexpr size_t MAX_BODY = 100;
    const std::string get = "GET / HTTP/1.1\r\nHost: a\r\n\r\n";
    // The header name is in lower case because names must match in any case; other rows use the
    // usual spelling.
    const std::string post = "POST / HTTP/1.1\r\ncontent-length: 5\r\n\r\nhello";
    struct Case {
        const char* what;
        std::string bytes;
        State state;
        // The expected frame length is the size of the buffer less this. Two 27-byte requests in
        // 54 bytes have a tail of 27. The two rows with a bad length have a tail of 5: their frame
        // ends with the headers, leaving "hello" outside.
        size_t tail;  // bytes after the framed request
        // True only when the headers are whole and the body is still to come. Once the body is
        // there the request is complete and no interim answer is due.
        bool expectsContinue;
    };
    const std::vector<Case> cases = {
        {"nothing yet", "", State::Incomplete, 0, false},
        {"half a header block", get.substr(0, 20), State::Incomplete, 0, false},
        {"a bodiless request", get, State::Complete, 0, false},
        {"two requests", get + get, State::Complete, get.size(), false},
        {"a body by length", post, State::Complete, 0, false},
        {"a body still arriving", post.substr(0, post.size() - 1), State::Incomplete, 0, false},
        {"a body past the bound", "POST / HTTP/1.1\r\nContent-Length: 101\r\n\r\n", State::Refused, 0, false},
        {"a length that is not a number", "POST / HTTP/1.1\r\nContent-Length: 5x\r\n\r\nhello", State::Refused, 5,
         false},
        {"two lengths that differ", "POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello",
         State::Refused, 5, false},
        {"chunks", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2;x=y\r\nde\r\n0\r\n\r\nGET",
         State::Complete, 3, false},
        {"chunks with a trailer", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\r\n0\r\nX: y\r\n\r\n",
         State::Complete, 0, false},
        {"chunks still arriving", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nab", State::Incomplete, 0,
         false},
        {"chunks past the bound", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n65\r\n", State::Refused, 0,
         false},
        {"a chunk size that is not hex", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", State::Refused,
         0, false},
        {"a chunk without its line end", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nab\r\n",
         State::Refused, 0, false},
        {"another transfer coding", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", State::Refused, 0, false},
        {"a header block past the bound", "GET / HTTP/1.1\r\nX: " + std::string(ZuvApi::MAX_HEADER_BYTES, 'a'),
         State::Refused, 0, false},
        {"a client waiting to send its body", "POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 5\r\n\r\n",
         State::Incomplete, 0, true},
        {"a client that sent its body anyway", "POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 1\r\n\r\nx",
         State::Complete, 0, false},
    };
    for (const Case& c : cases) {
        const ZuvApi::RequestFrame frame = ZuvApi::FrameRequest(c.bytes, MAX_BODY);
        EXPECT_EQ(frame.state, c.state) << c.what;
        // The length of an incomplete frame is left unchecked: its end is not known yet, so
        // callers should not use it.
        if (c.state != State::Incomplete) {
            EXPECT_EQ(frame.length, c.bytes.size() - c.tail) << c.what;
        }
        EXPECT_EQ(frame.expectsContinue, c.expectsContinue) << c.what;
    }
}

}  // namespace
}  // namespace ZuvApiTest
