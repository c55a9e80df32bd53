/*
 * Moves a connection through a cycle on its loop's thread: Wait for bytes, OnReadable to collect
 * them in `received`, Serve to frame them and gather the answers in `outgoing`, Send to pass those
 * on, then Wait again. Send goes by `after` to let the cycle run on, drain or end, and a blocked
 * Send resumes it from its own handler. Sweep ends connections that outstay the time allowed for
 * their present phase. A connection's state is touched only by its loop's thread and so needs no
 * lock; Adopt and Stop, called from other threads, post their work there.
 */
#include "Tools/zuv-api/Service/ParkingServer.h"

#include "Tools/zuv-api/Service/RequestFraming.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <asio/io_context.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <list>
#include <string>
#include <string_view>
#include <thread>

namespace ZuvApi {

namespace {

using Clock = std::chrono::steady_clock;

// Time limits are checked at this pace, so a connection can outlive its limit by about this long.
constexpr auto SWEEP_INTERVAL = std::chrono::milliseconds(250);
// After refusing a request whose body is still arriving, the server reads and drops what
// follows for this long, so that the client reads the refusal instead of a reset.
constexpr auto DRAIN_TIME = std::chrono::seconds(2);
// A client that reads none of an answer for this long is disconnected.
constexpr auto WRITE_TIME = std::chrono::seconds(5);
constexpr size_t READ_CHUNK = 16 * 1024;
constexpr std::string_view CONTINUE = "HTTP/1.1 100 Continue\r\n\r\n";

// Runs each task at once on the accept thread: the task only hands its socket to a loop.
class InlineQueue : public httplib::TaskQueue {
public:
    // The task has run to its end when this returns, so nothing is ever queued and shutdown has
    // nothing to wait for.
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

// The peer's or the local address as digits, without a name look-up that could hold up the loop;
// an empty host and port 0 when it cannot be told, for example because the peer has already gone.
std::pair<std::string, int> NumericAddress(int fd, bool peer) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    const int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size)
                        : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    char host[NI_MAXHOST] = {};
    char port[NI_MAXSERV] = {};
    if (rc != 0 || ::getnameinfo(reinterpret_cast<sockaddr*>(&address), size, host, sizeof host, port, sizeof port,
                                 NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
        return {std::string(), 0};
    }
    return {host, std::atoi(port)};
}

// One whole request held in memory, read by the library; the answer is collected in memory
// (answers here are small) for the loop to send without blocking.
class RequestStream final : public httplib::Stream {
public:
    // Holds a view and references, no copies: the connection's `received` must not change and its
    // strings must outlive the stream while the library uses it.
    RequestStream(int fd, std::string_view request, const std::pair<std::string, int>& remote,
                  const std::pair<std::string, int>& local, std::string& answer)
        : fd(fd), request(request), remote(remote), local(local), answer(answer) {}

    bool is_readable() const override { return !request.empty(); }
    bool is_writable() const override { return true; }

    // Never blocks: the request is whole before the stream is made. Once it is used up this
    // returns 0, which the library takes as the end of the stream.
    ssize_t read(char* ptr, size_t size) override {
        const size_t count = std::min(size, request.size());
        std::memcpy(ptr, request.data(), count);
        request.remove_prefix(count);
        return static_cast<ssize_t>(count);
    }

    ssize_t write(const char* ptr, size_t size) override {
        answer.append(ptr, size);
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = remote.first;
        port = remote.second;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = local.first;
        port = local.second;
    }
    socket_t socket() const override { return fd; }

private:
    int fd;
    std::string_view request;
    const std::pair<std::string, int>& remote;
    const std::pair<std::string, int>& local;
    std::string& answer;
};

}  // namespace

// State of one client socket. The pending handlers share ownership with the loop's list, so the
// object outlives Close until the last handler has run; that is why handlers test `closed` first.
struct ParkingServer::Connection {
    Connection(asio::io_context& io, int fd) : descriptor(io, fd), fd(fd) {}

    asio::posix::stream_descriptor descriptor;
    int fd;
    std::pair<std::string, int> remote;
    std::pair<std::string, int> local;
    std::string received;
    // Answer bytes the client has not taken yet, and what follows once it has.
    std::string outgoing;
    // What Send does once `outgoing` is empty. It must be set before Send is called, because a
    // blocked Send acts on it later from a handler.
    enum class After { Serve, Drain, Close } after = After::Serve;
    // Start of the present phase (idle, receiving a request, blocked in writing, or draining),
    // from which Sweep measures the time allowed.
    Clock::time_point since = Clock::now();
    bool requestStarted = false;
    bool writeBlocked = false;
    // Bytes may wait in the socket that no readiness event will announce again.
    bool unreadLeft = false;
    bool continueSent = false;
    bool draining = false;
    bool peerClosed = false;
    bool closed = false;
    // The connection's own position in the loop's list, so that Close can erase it without a
    // search. It is no longer valid after Close.
    std::list<std::shared_ptr<Connection>>::iterator place;
};

// One event loop thread and the connections parked on it. Everything but Adopt and Stop
// runs on the loop's own thread.
class ParkingServer::Loop {
public:
    explicit Loop(ParkingServer& server) : server(server), sweep(io) {
        // Arms the timer before the thread starts. The pending timer is what keeps io.run() from
        // returning while the loop has no connections.
        Sweep();
        thread = std::thread([this] { io.run(); });
    }
    ~Loop() { Stop(); }

    void Adopt(int fd) {
        asio::post(io, [this, fd] {
            // A socket handed over before Stop can have its turn after it; it is closed here,
            // since no connection owns it yet.
            if (stopping) {
                ::close(fd);
                return;
            }
            auto connection = std::make_shared<Connection>(io, fd);
            asio::error_code ignored;
            // read_some must report would_block instead of waiting, or one quiet client would hold
            // up every connection on this loop.
            connection->descriptor.non_blocking(true, ignored);
            const int yes = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            connection->remote = NumericAddress(fd, true);
            connection->local = NumericAddress(fd, false);
            connections.push_front(connection);
            connection->place = connections.begin();
            Wait(connection);
        });
    }

    // Can be called again, as the destructor does after StopLoops: a joined thread is no longer
    // joinable. With the timer cancelled and the descriptors closed, the loop runs out of work,
    // io.run() returns and the join ends.
    void Stop() {
        if (!thread.joinable()) {
            return;
        }
        asio::post(io, [this] {
            stopping = true;
            sweep.cancel();
            while (!connections.empty()) {
                // A copy of the pointer, not a reference into the list: Close erases the list
                // entry and still uses the connection.
                const std::shared_ptr<Connection> connection = connections.front();
                Close(connection);
            }
        });
        thread.join();
    }

private:
    // Waits until the client sends more. The loop hears of new bytes only as they arrive
    // (edge-triggered), so bytes that arrived while nothing waited for them are read at once.
    void Wait(const std::shared_ptr<Connection>& connection) {
        if (connection->unreadLeft) {
            connection->unreadLeft = false;
            // Posted rather than called, so that other connections get a turn in between and a
            // client that sends without pause does not deepen the stack.
            asio::post(io, [this, connection] {
                if (!connection->closed) OnReadable(connection);
            });
            return;
        }
        connection->descriptor.async_wait(asio::posix::stream_descriptor::wait_read,
                                          [this, connection](const asio::error_code& error) {
                                              // Closing the descriptor ends a pending wait with an
                                              // error, and a wait that had already succeeded may
                                              // still find the connection closed; neither may go
                                              // on to read.
                                              if (!error && !connection->closed) {
                                                  OnReadable(connection);
                                              }
                                          });
    }

    // Ends the connection for good. Several paths may reach it for the same connection, and a
    // second erase of `place` would be undefined, hence the flag.
    void Close(const std::shared_ptr<Connection>& connection) {
        if (connection->closed) {
            return;
        }
        connection->closed = true;
        asio::error_code ignored;
        connection->descriptor.close(ignored);
        connections.erase(connection->place);
    }

    void OnReadable(const std::shared_ptr<Connection>& connection) {
        // Once this much is held, reading stops and Serve gets its turn. With the default limits
        // that is 16 + 16 + 16 = 48 KiB.
        const size_t bound = MAX_HEADER_BYTES + server.limits.maxBodyBytes + READ_CHUNK;
        char chunk[READ_CHUNK];
        for (;;) {
            asio::error_code error;
            const size_t count = connection->descriptor.read_some(asio::buffer(chunk), error);
            // The socket is empty, so the next bytes will raise a new readiness event and a plain
            // wait is enough.
            if (error == asio::error::would_block || error == asio::error::try_again) {
                break;
            }
            if (error == asio::error::eof && !connection->draining) {
                // The client sent all it will: answer what is whole, then end.
                connection->peerClosed = true;
                break;
            }
            // This also takes the end of the stream while draining: the client has finished, and
            // nothing more is owed to it.
            if (error) {
                Close(connection);
                return;
            }
            if (!connection->draining) {
                connection->received.append(chunk, count);
                if (connection->received.size() >= bound) {
                    // Reading stopped before the socket was empty, and those bytes raise no
                    // further event; the next Wait must therefore read without waiting.
                    connection->unreadLeft = true;
                    break;
                }
            }
        }
        if (connection->draining) {
            Wait(connection);
            return;
        }
        Serve(connection);
    }

    // Answers every whole request received, then parks the connection again.
    void Serve(const std::shared_ptr<Connection>& connection) {
        // A client may send several requests without waiting for answers. They are answered one by
        // one in order, and each answer must be fully sent before the next request is handled.
        for (;;) {
            const RequestFrame frame = FrameRequest(connection->received, server.limits.maxBodyBytes);
            if (frame.state == RequestFrame::State::Incomplete) {
                // The rest of this request can no longer arrive. An empty buffer counts as
                // incomplete too, so a client that closes after its last answer also ends here.
                if (connection->peerClosed) {
                    Close(connection);
                    return;
                }
                // The clock starts at the request's first byte and later bytes do not move it, so
                // sending a byte now and then does not win more time.
                if (!connection->received.empty() && !connection->requestStarted) {
                    connection->requestStarted = true;
                    connection->since = Clock::now();
                }
                // Sent once per request, since every later read of the same unfinished body comes
                // through here again.
                if (frame.expectsContinue && !connection->continueSent) {
                    connection->continueSent = true;
                    connection->outgoing = CONTINUE;
                    connection->after = Connection::After::Serve;
                    if (Send(connection)) {
                        Wait(connection);
                    }
                    return;
                }
                Wait(connection);
                return;
            }
            const bool refused = frame.state == RequestFrame::State::Refused;
            // The stream ends at the frame's last byte, so the library cannot read into the
            // request that follows.
            RequestStream stream(connection->fd, std::string_view(connection->received).substr(0, frame.length),
                                 connection->remote, connection->local, connection->outgoing);
            const bool answered = server.Answer(stream);
            // A refusal drains whatever the library says about keeping the connection, because the
            // buffer no longer shows where a next request would begin.
            connection->after = refused    ? Connection::After::Drain
                                : answered ? Connection::After::Serve
                                           : Connection::After::Close;
            // Only now may the buffer change, as the stream above was a view into it.
            connection->received.erase(0, frame.length);
            // Bytes left over belong to the next request, whose time starts at this moment.
            connection->requestStarted = !connection->received.empty();
            connection->continueSent = false;
            connection->since = Clock::now();
            if (!Send(connection)) {
                return;
            }
        }
    }

    // Sends what is queued without blocking. True when all is sent and the connection is to
    // serve on; otherwise the connection has ended, is draining, or waits until the client
    // reads (and then goes on by itself).
    bool Send(const std::shared_ptr<Connection>& connection) {
        std::string& outgoing = connection->outgoing;
        size_t sent = 0;
        while (sent < outgoing.size()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a
            // SIGPIPE, which would by default end the whole process.
            const ssize_t count =
                ::send(connection->fd, outgoing.data() + sent, outgoing.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (count > 0) {
                sent += static_cast<size_t>(count);
            } else if (count < 0 && errno == EINTR) {
                continue;
            } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // The client's window is full; the rest stays in `outgoing` until the socket can
                // be written again.
                break;
            } else {
                Close(connection);
                return false;
            }
        }
        outgoing.erase(0, sent);
        if (!outgoing.empty()) {
            // The clock starts when the answer first blocks. Send runs again at each readiness
            // event, and progress in part does not restart it.
            if (!connection->writeBlocked) {
                connection->writeBlocked = true;
                // Nothing waits for readability while the answer is blocked, so bytes may arrive
                // unnoticed; the next Wait has to look for them itself.
                connection->unreadLeft = true;
                connection->since = Clock::now();
            }
            connection->descriptor.async_wait(asio::posix::stream_descriptor::wait_write,
                                              [this, connection](const asio::error_code& error) {
                                                  // Send picks up where it stopped. When it returns
                                                  // true the cycle continues with Serve, because
                                                  // `received` may already hold the next request.
                                                  if (!error && !connection->closed && Send(connection)) {
                                                      Serve(connection);
                                                  }
                                              });
            return false;
        }
        connection->writeBlocked = false;
        switch (connection->after) {
            case Connection::After::Serve:
                return true;
            case Connection::After::Drain:
                Drain(connection);
                return false;
            case Connection::After::Close:
                Close(connection);
                return false;
        }
        return false;
    }

    // Ends a connection whose request was refused: no more answers, but what the client is
    // still sending is read and dropped for a while so that the refusal reaches it.
    void Drain(const std::shared_ptr<Connection>& connection) {
        ::shutdown(connection->fd, SHUT_WR);
        // From here on OnReadable drops what it reads and Sweep applies DRAIN_TIME. The buffer is
        // given back at once, as a refused request can have filled it.
        connection->draining = true;
        connection->received.clear();
        connection->received.shrink_to_fit();
        connection->since = Clock::now();
        Wait(connection);
    }

    // Runs first from the constructor and then re-arms itself; a cancelled timer or `stopping`
    // ends the chain.
    void Sweep() {
        const Clock::time_point now = Clock::now();
        for (auto it = connections.begin(); it != connections.end();) {
            // The iterator moves on before Close can erase the element it stood on, and the copied
            // pointer keeps the connection alive through the call.
            const std::shared_ptr<Connection> connection = *it++;
            using std::chrono::milliseconds;
            // The first phase that applies decides. A blocked answer gets 5 s even if the next
            // request has already begun to arrive; a connection with nothing under way gets the
            // idle time.
            const milliseconds allowed = connection->writeBlocked ? std::chrono::duration_cast<milliseconds>(WRITE_TIME)
                                         : connection->draining   ? std::chrono::duration_cast<milliseconds>(DRAIN_TIME)
                                         : connection->requestStarted ? server.limits.requestTimeout
                                                                      : server.limits.idleTimeout;
            if (now - connection->since >= allowed) {
                Close(connection);
            }
        }
        sweep.expires_after(SWEEP_INTERVAL);
        sweep.async_wait([this](const asio::error_code& error) {
            if (!error && !stopping) {
                Sweep();
            }
        });
    }

    ParkingServer& server;
    // Declared before the timer and the connections, which are built on it and must be destroyed
    // before it. The hint 1 says that a single thread runs it.
    asio::io_context io{1};
    asio::steady_timer sweep;
    std::list<std::shared_ptr<Connection>> connections;
    // Read and written on the loop's thread only, so a plain bool will do.
    bool stopping = false;
    std::thread thread;
};

ParkingServer::ParkingServer(Limits limits) : limits(limits) {
    new_task_queue = [] { return new InlineQueue(); };
    const auto idleSeconds = std::chrono::duration_cast<std::chrono::seconds>(limits.idleTimeout).count();
    // The library counts in whole seconds: an idle time of 500 ms would become 0 and is raised to
    // 1.
    set_keep_alive_timeout(std::max<time_t>(1, static_cast<time_t>(idleSeconds)));
    set_payload_max_length(limits.maxBodyBytes);
    // At least one loop, even for a limit of 0, since process_and_close_socket divides by their
    // number.
    for (size_t i = 0; i < std::max<size_t>(1, limits.loops); ++i) {
        loops.push_back(std::make_unique<Loop>(*this));
    }
}

ParkingServer::~ParkingServer() { StopLoops(); }

// Waits for each loop's thread in turn, so it must not be called from a request handler, which
// runs on one of them.
void ParkingServer::StopLoops() {
    for (const auto& loop : loops) {
        loop->Stop();
    }
}

// Deals sockets out in turn: with 16 loops the first goes to loop 0 and the seventeenth to loop 0
// again. Despite the name it closes nothing, as the loop now owns the socket. `nextLoop` needs no
// lock because InlineQueue runs this on the accept thread.
bool ParkingServer::process_and_close_socket(socket_t sock) {
    loops[nextLoop++ % loops.size()]->Adopt(sock);
    return true;
}

// The library's result and its wish to close are joined into one answer: false if the request
// failed or if either side asked to end the connection.
bool ParkingServer::Answer(httplib::Stream& stream) {
    bool connectionClosed = false;
    return process_request(stream, false, connectionClosed, nullptr) && !connectionClosed;
}

}  // namespace ZuvApi
