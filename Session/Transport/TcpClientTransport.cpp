/*
 * Runs one client connection on a private io_context that makes progress only inside Poll, or
 * briefly inside Close. The constructor starts a chain of resolve, connect and first read; sent
 * bytes gather in pending and go out one write at a time, and received bytes go into the decoder,
 * from which Poll takes whole frames. Handlers check the shared alive flag before they touch the
 * object, and Failed and Closed are final states.
 */
#include "Session/Transport/TcpClientTransport.h"

#include <chrono>

namespace zuv::session {

TcpClientTransport::TcpClientTransport(const std::string& address)
{
    // Splits at the last colon, so "localhost:7000" gives host "localhost" and port "7000". A
    // missing colon, an empty host (":7000") or an empty port ("localhost:") fails at once.
    auto colon = address.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == address.size()) {
        Fail("invalid server address \"" + address + "\"");
        return;
    }
    std::string host = address.substr(0, colon);
    std::string port = address.substr(colon + 1);
    resolver.async_resolve(host, port, [this, life = alive](asio::error_code ec, asio::ip::tcp::resolver::results_type results) {
        if (!*life || state != State::Connecting)
            return;
        if (ec) {
            Fail("cannot resolve server address: " + ec.message());
            return;
        }
        asio::async_connect(socket, results, [this, life](asio::error_code ec, const asio::ip::tcp::endpoint&) {
            if (!*life || state != State::Connecting)
                return;
            if (ec) {
                Fail("cannot connect: " + ec.message());
                return;
            }
            asio::error_code ignored;
            socket.set_option(asio::ip::tcp::no_delay(true), ignored);
            state = State::Open;
            Read();
            // Sends what was queued while the connection was being made.
            Flush();
        });
    });
}

TcpClientTransport::~TcpClientTransport()
{
    *alive = false;
    asio::error_code ec;
    socket.close(ec);
}

void TcpClientTransport::Fail(const std::string& why)
{
    // The first reason is kept: closing the socket aborts the other operations, and their errors
    // must not replace it.
    if (state == State::Failed || state == State::Closed)
        return;
    state = State::Failed;
    error = why;
    asio::error_code ec;
    socket.close(ec);
}

void TcpClientTransport::Close()
{
    if (state == State::Failed || state == State::Closed)
        return;
    // What is queued (a leaver's last calls) is written out first, for a bounded while, so
    // that closing never drops it while the kernel is slow to take it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (state == State::Open && (writeActive || !pending.empty()) && std::chrono::steady_clock::now() < deadline) {
        // A context that has run out of work stays stopped until restarted, and would then return
        // without waiting. The 5 ms slices let the loop recheck its 200 ms limit.
        io.restart();
        io.run_one_for(std::chrono::milliseconds(5));
    }
    // A write may have failed during the wait; that state and its error text are left as they are.
    if (state == State::Failed)
        return;
    state = State::Closed;
    asio::error_code ec;
    socket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    socket.close(ec);
}

void TcpClientTransport::Send(std::span<const std::uint8_t> frames)
{
    if (state != State::Open && state != State::Connecting)
        return;
    pending.insert(pending.end(), frames.begin(), frames.end());
    if (state == State::Open && !writeActive)
        Flush();
}

void TcpClientTransport::Flush()
{
    if (pending.empty() || writeActive || state != State::Open)
        return;
    // The write reads from writing until it completes, so that buffer must not change. Send
    // appends to pending meanwhile, and the completion handler calls Flush again for whatever has
    // gathered.
    writing.swap(pending);
    pending.clear();
    writeActive = true;
    asio::async_write(socket, asio::buffer(writing), [this, life = alive](asio::error_code ec, std::size_t) {
        if (!*life)
            return;
        writeActive = false;
        writing.clear();
        if (ec) {
            Fail("connection lost: " + ec.message());
            return;
        }
        Flush();
    });
}

void TcpClientTransport::Read()
{
    socket.async_read_some(asio::buffer(readBuffer), [this, life = alive](asio::error_code ec, std::size_t n) {
        if (!*life || state != State::Open)
            return;
        if (ec) {
            if (ec == asio::error::eof)
                Fail("connection closed by the server");
            else
                Fail("connection lost: " + ec.message());
            return;
        }
        // Fed to the decoder before the next read overwrites readBuffer.
        decoder.Feed(std::span(readBuffer.data(), n));
        Read();
    });
}

double TcpClientTransport::SecondsUntilDue() const {
    // The name is resolved on asio's own thread, and a write's completion waits in the io
    // context: neither shows on the socket. Nor does a failure to report.
    if (state != State::Open && state != State::Connecting) return 0;
    if (!socket.is_open() || writeActive) return 0;
    return NO_DEADLINE;
}

SocketInterest TcpClientTransport::Socket() const {
    if (!socket.is_open() || (state != State::Open && state != State::Connecting)) return {};
    // A connection under way completes when the socket turns writable.
    return {const_cast<asio::ip::tcp::socket&>(socket).native_handle(), state == State::Connecting};
}

void TcpClientTransport::Poll(const FrameHandler& onFrame)
{
    // Runs the handlers that are ready, without blocking; restart lets the next poll run again if
    // the context ran out of work.
    io.poll();
    io.restart();
    std::span<const std::uint8_t> frame;
    // Does not look at the state, so whole frames received before the connection was lost are
    // still handed over.
    for (;;) {
        auto r = decoder.Next(frame);
        if (r == FrameDecoder::Result::NeedMore)
            break;
        if (r == FrameDecoder::Result::BadLength) {
            Fail("bad frame length from the server");
            break;
        }
        onFrame(frame);
    }
}

} // namespace zuv::session
