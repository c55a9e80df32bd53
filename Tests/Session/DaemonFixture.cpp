/*
 * Gives session tests a hand-driven socket client and a log file per test process. Bytes read from
 * the blocking socket go into the decoder, and Next takes one message at a time out of it; waiting
 * for a type, for the close or for a join's answers is a loop over Next. A failed write or read
 * sets closed for good.
 */
#include "Tests/Session/DaemonFixture.h"

#include <poll.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace zuv::session::test {

namespace {

double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

std::string LogPath(const std::string& name) {
    // The process id keeps test processes that run at the same time off each other's file; a
    // leftover under the same name is deleted.
    std::string path = ::testing::TempDir() + "zuv-sessiond-" + name + "-" + std::to_string(getpid()) + ".log";
    std::remove(path.c_str());
    return path;
}

std::string ReadLog(const std::string& path) {
    std::ifstream f(path);
    return {std::istreambuf_iterator<char>(f), {}};
}

RawClient::RawClient(std::uint16_t port, int receiveBufferBytes)
{
    socket.open(asio::ip::tcp::v4());
    // Set before connecting, since TCP settles its window scaling in the handshake.
    if (receiveBufferBytes > 0)
        socket.set_option(asio::socket_base::receive_buffer_size(receiveBufferBytes));
    socket.connect({asio::ip::make_address("127.0.0.1"), port});
    socket.set_option(asio::ip::tcp::no_delay(true));
}

void RawClient::SendBytes(std::span<const std::uint8_t> bytes)
{
    asio::error_code ec;
    asio::write(socket, asio::buffer(bytes.data(), bytes.size()), ec);
    if (ec)
        closed = true;
}

std::optional<Message> RawClient::Next(double timeoutSeconds)
{
    double deadline = Seconds() + timeoutSeconds;
    for (;;) {
        std::span<const std::uint8_t> frame;
        // Buffered frames go out before the socket is read, so what arrived ahead of a close is
        // still delivered.
        auto r = decoder.Next(frame);
        if (r == FrameDecoder::Result::Frame) {
            auto m = DecodeMessage(frame);
            EXPECT_TRUE(m.has_value());
            return m;
        }
        if (r == FrameDecoder::Result::BadLength || closed)
            return std::nullopt;
        double left = deadline - Seconds();
        if (left <= 0)
            return std::nullopt;
        pollfd p{socket.native_handle(), POLLIN, 0};
        // The added millisecond rounds up: 0.0004 s left would become 0 and spin.
        if (poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0)
            continue;
        std::uint8_t buf[16384];
        asio::error_code ec;
        std::size_t n = socket.read_some(asio::buffer(buf), ec);
        if (ec) {
            closed = true;
            continue;
        }
        decoder.Feed(std::span(buf, n));
    }
}

bool RawClient::WaitClosed(double timeoutSeconds)
{
    double deadline = Seconds() + timeoutSeconds;
    // Messages that arrive meanwhile are discarded.
    while (!closed && Seconds() < deadline)
        Next(deadline - Seconds());
    return closed;
}

std::optional<StartResult> RawClient::Join(const std::string& session, bool allowCreate)
{
    Send(Hello{});
    if (!Expect<HelloOk>())
        return std::nullopt;
    Send(StartSession{session, 4, allowCreate, true});
    return Expect<StartResult>();
}

} // namespace zuv::session::test
