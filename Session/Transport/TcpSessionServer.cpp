/*
 * Serves the session core over TCP on the caller's io_context. Accept registers a connection and
 * starts its Read loop, which feeds decoded frames to the core; the core answers through Send and
 * Close while it is still running, so writes and drops are posted to a later turn of the loop.
 * When the core closes a connection, it is marked forgotten but keeps its socket until its output
 * is flushed or a deadline passes, and Finish then releases it. A repeating timer drives the
 * core's clock and enforces those deadlines.
 */
#include "Session/Transport/TcpSessionServer.h"

#include "Session/Protocol/Wire.h"

#include <cerrno>

namespace zuv::session {

// Pending handlers hold this by shared pointer, so it can outlive its entry in connections. Its
// end has two stages: forgotten, when reading stops but output still drains, and finished, when
// the socket is closed and handlers still to come do nothing.
struct TcpSessionServer::Conn {
    explicit Conn(asio::ip::tcp::socket s) : socket(std::move(s)) {}
    ConnectionId id = 0;
    asio::ip::tcp::socket socket;
    FrameDecoder decoder;
    std::vector<std::uint8_t> pending;
    std::vector<std::uint8_t> writing;
    bool writeActive = false;
    // Set while the connection sits in toFlush, so it is listed there once however many sends
    // follow.
    bool flushQueued = false;
    bool forgotten = false;  // the core no longer knows it; close once the output is flushed
    bool finished = false;
    // Set once the output passes its cap; from then on Send starts no more writes for it.
    bool dropScheduled = false;
    double closeDeadline = 0;
};

TcpSessionServer::TcpSessionServer(asio::io_context& io, TcpServerOptions options, LogSink log)
    : io(io),
      options(options),
      log(log),
      core(*this, options.limits, log),
      acceptor(io),
      tickTimer(io),
      acceptTimer(io) {}

TcpSessionServer::~TcpSessionServer() { Stop(); }

double TcpSessionServer::Now() const
{
    // The steady clock keeps time-outs unaffected by changes to the wall clock.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch).count();
}

bool TcpSessionServer::Start()
{
    asio::error_code ec;
    auto address = asio::ip::make_address(options.host, ec);
    if (ec) {
        log(LogLevel::Error, "invalid listen address " + options.host);
        return false;
    }
    asio::ip::tcp::endpoint endpoint(address, options.port);
    acceptor.open(endpoint.protocol(), ec);
    // Each step runs only if those before it succeeded, so ec still holds the first error when it
    // is logged. The address reuse option has to be set before bind to have an effect.
    if (!ec)
        acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        acceptor.bind(endpoint, ec);
    if (!ec)
        acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        log(LogLevel::Error, "cannot listen on " + options.host + ":" + std::to_string(options.port) + ": " + ec.message());
        return false;
    }
    Accept();
    ScheduleTick();
    return true;
}

void TcpSessionServer::Stop()
{
    if (stopped)
        return;
    stopped = true;
    if (unloggedAcceptFailures)
        log(LogLevel::Warning,
            "accept failed " + std::to_string(unloggedAcceptFailures) + " more times since the last such line");
    asio::error_code ec;
    acceptor.close(ec);
    tickTimer.cancel();
    acceptTimer.cancel();
    // Iterates over a copy, because Finish erases from connections.
    auto all = connections;
    for (auto& [id, c] : all)
        Finish(c, true);
}

asio::ip::tcp::endpoint TcpSessionServer::LocalEndpoint() const
{
    // With port 0 in the options the system picks the port, and this reports which one. On an
    // error the endpoint is a default one.
    asio::error_code ec;
    return acceptor.local_endpoint(ec);
}

void TcpSessionServer::Accept()
{
    acceptor.async_accept([this](asio::error_code ec, asio::ip::tcp::socket socket) {
        if (stopped)
            return;
        if (!ec) {
            asio::error_code ignored;
            socket.set_option(asio::ip::tcp::no_delay(true), ignored);
            socket.set_option(asio::socket_base::send_buffer_size(options.socketSendBufferBytes), ignored);
            // Keeps read_some from blocking the whole loop when a socket reported as readable
            // turns out to have nothing.
            socket.non_blocking(true, ignored);
            auto c = std::make_shared<Conn>(std::move(socket));
            c->id = nextId++;
            // Must be in the map before core.Connect, since the core may send to it or close it
            // during that call; if it was closed, reading never starts.
            connections[c->id] = c;
            core.Connect(c->id, Now());
            if (!c->forgotten)
                Read(c);
        } else if (ec != asio::error::operation_aborted) {
            AcceptFailed(ec);
            return;
        }
        Accept();
    });
}

// An accept that fails for want of descriptors would fail again at once (the connection waits in
// the backlog), so the next one waits a while; the log gets one line per interval, not one a try.
void TcpSessionServer::AcceptFailed(const asio::error_code& ec) {
    double now = Now();
    // With an interval of 10 s and a line logged at 100 s, failures at 103 and 107 s only raise
    // the counter to 2; one at 110 s logs "(and 2 more since the last such line)" and resets it.
    if (now - lastAcceptLog >= options.acceptLogIntervalSeconds) {
        std::string more = unloggedAcceptFailures
                               ? " (and " + std::to_string(unloggedAcceptFailures) + " more since the last such line)"
                               : "";
        log(LogLevel::Warning, "accept failed: " + ec.message() + more);
        lastAcceptLog = now;
        unloggedAcceptFailures = 0;
    } else {
        ++unloggedAcceptFailures;
    }
    // Accept's errors are the system's own numbers.
    int e = ec.value();
    bool outOfDescriptors = e == EMFILE || e == ENFILE || e == ENOBUFS || e == ENOMEM;
    // Other errors concern a single attempt, so accepting goes on at once.
    if (!outOfDescriptors) {
        Accept();
        return;
    }
    acceptTimer.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(options.acceptBackoffSeconds)));
    acceptTimer.async_wait([this](asio::error_code waitError) {
        if (!waitError && !stopped) Accept();
    });
}

// Waits until the connection has bytes, then reads them into the shared buffer, so an idle
// connection holds no read buffer of its own.
void TcpSessionServer::Read(const std::shared_ptr<Conn>& c)
{
    c->socket.async_wait(asio::ip::tcp::socket::wait_read, [this, c](asio::error_code ec) {
        if (c->finished)
            return;
        std::size_t n = 0;
        if (!ec) n = c->socket.read_some(asio::buffer(readBuffer), ec);
        // Readiness without data is no error; wait again.
        if (ec == asio::error::would_block || ec == asio::error::try_again) {
            Read(c);
            return;
        }
        // Also reached when the peer closes its side, which read_some reports as an end-of-file
        // error.
        if (ec) {
            Finish(c, true);
            return;
        }
        c->decoder.Feed(std::span(readBuffer.data(), n));
        std::span<const std::uint8_t> frame;
        double now = Now();
        for (;;) {
            auto r = c->decoder.Next(frame);
            if (r == FrameDecoder::Result::NeedMore)
                break;
            if (r == FrameDecoder::Result::BadLength) {
                core.Drop(c->id, CloseCode::ProtocolError, "frame length out of range", now);
                break;
            }
            core.Receive(c->id, frame, now);
            // The core may have closed the connection while handling the frame; the frames left in
            // the decoder are then ignored.
            if (c->forgotten)
                break;
        }
        c->decoder.Trim();
        if (!c->forgotten)
            Read(c);
    });
}

void TcpSessionServer::Send(ConnectionId id, std::span<const std::uint8_t> frames)
{
    auto it = connections.find(id);
    if (it == connections.end() || it->second->finished)
        return;
    auto& c = it->second;
    c->pending.insert(c->pending.end(), frames.begin(), frames.end());
    // Counts both waiting bytes and those being written: with a cap of 1000, 700 in writing and
    // 301 in pending is over it. A forgotten connection is exempt, so its last output is not
    // thrown away.
    if (!c->forgotten && c->pending.size() + c->writing.size() > options.outputCapBytes) {
        // The core may not be re-entered from its own output; drop the reader on the next turn,
        // without waiting for a write it may never take.
        c->pending.clear();
        if (!c->dropScheduled) {
            c->dropScheduled = true;
            auto conn = c;
            asio::post(io, [this, conn] {
                // The connection may have ended between the post and this turn, and the core must
                // not be told to drop it again.
                if (conn->finished || conn->forgotten)
                    return;
                core.Drop(conn->id, CloseCode::SlowReader, "output buffer over its cap", Now());
                Finish(conn, false);
            });
        }
        return;
    }
    // A write under way calls Flush when it completes, and a queued flush will pick up these bytes
    // too.
    if (c->dropScheduled || c->writeActive || c->flushQueued) return;
    // Whatever else this pass of the loop sends the connection goes out in the same write.
    c->flushQueued = true;
    toFlush.push_back(c);
    if (!flushPosted) {
        flushPosted = true;
        asio::post(io, [this] { FlushQueued(); });
    }
}

void TcpSessionServer::FlushQueued() {
    flushPosted = false;
    // The list is taken over first, so a send from now on starts a new batch with its own post.
    auto queued = std::move(toFlush);
    toFlush.clear();
    for (auto& c : queued) {
        c->flushQueued = false;
        if (!c->finished && !c->writeActive && !c->dropScheduled) Flush(c);
    }
}

void TcpSessionServer::Flush(const std::shared_ptr<Conn>& c)
{
    if (c->pending.empty()) {
        // Everything has been written, so a connection the core has let go can be closed now.
        if (c->forgotten)
            Finish(c, false);
        return;
    }
    c->writing.swap(c->pending);
    c->pending.clear();
    c->writeActive = true;
    asio::async_write(c->socket, asio::buffer(c->writing), [this, c](asio::error_code ec, std::size_t) {
        c->writeActive = false;
        c->writing.clear();
        // Gives back the memory of a large burst; buffers up to 16 KB are kept for reuse.
        if (c->writing.capacity() > 16 * 1024) c->writing.shrink_to_fit();
        if (c->finished)
            return;
        if (ec) {
            Finish(c, !c->forgotten);
            return;
        }
        Flush(c);
    });
}

void TcpSessionServer::Close(ConnectionId id)
{
    auto it = connections.find(id);
    if (it == connections.end())
        return;
    auto c = it->second;
    // The entry stays in connections until Finish. With a write under way no post is needed, as
    // its completion flushes the rest and then finishes the connection.
    c->forgotten = true;
    c->closeDeadline = Now() + 2.0;
    closing.push_back(c);
    if (!c->writeActive) {
        // Let the pending ErrorNotice go out with one more write, then close.
        asio::post(io, [this, c] {
            if (!c->finished && !c->writeActive)
                Flush(c);
        });
    }
}

void TcpSessionServer::Finish(const std::shared_ptr<Conn>& c, bool tellCore)
{
    // Makes repeated calls harmless, as several handlers may find the same connection broken.
    if (c->finished)
        return;
    c->finished = true;
    asio::error_code ec;
    c->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    c->socket.close(ec);
    // Drops the map's reference, so callers must pass a pointer held elsewhere, because c is still
    // used below. The core is told last, when output for this id no longer finds an entry.
    connections.erase(c->id);
    if (tellCore && !c->forgotten)
        core.Disconnect(c->id, Now());
}

void TcpSessionServer::ScheduleTick()
{
    tickTimer.expires_after(std::chrono::milliseconds(100));
    tickTimer.async_wait([this](asio::error_code ec) {
        if (ec || stopped)
            return;
        double now = Now();
        core.Tick(now);
        // A closed connection whose last words are not taken within 2 s is cut off.
        std::vector<std::shared_ptr<Conn>> stuck;
        // Removes connections that have finished or run out of time. One closed at 10.0 s has its
        // deadline at 12.0 s and is cut off by the first tick after that, about 0.1 s later at
        // most when ticks run on time.
        std::erase_if(closing, [&](const std::shared_ptr<Conn>& c) {
            if (!c->finished && now <= c->closeDeadline)
                return false;
            if (!c->finished)
                stuck.push_back(c);
            return true;
        });
        for (auto& c : stuck)
            Finish(c, false);
        // Rearmed only after the work is done, so ticks never overlap and the period is 100 ms
        // plus the time they take.
        ScheduleTick();
    });
}

} // namespace zuv::session
