#pragma once
#include "Session/Server/SessionServerCore.h"

#include <asio.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>

namespace zuv::session {

struct TcpServerOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;
    // A connection whose unsent output passes this is disconnected as a slow reader.
    std::size_t outputCapBytes = 1 << 20;
    // Kernel send buffer per connection; fixed so that the output cap, not the kernel, bounds a slow reader.
    int socketSendBufferBytes = 64 * 1024;
    // After an accept fails for want of descriptors (EMFILE, ENFILE), the next accept waits this long.
    double acceptBackoffSeconds = 0.1;
    // At most one line per this many seconds about failing accepts; the rest are counted in the next.
    double acceptLogIntervalSeconds = 10;
    ServerLimits limits;
};

// The session server core behind an asio TCP acceptor on one io_context (one thread).
class TcpSessionServer : private ServerOutput {
public:
    TcpSessionServer(asio::io_context& io, TcpServerOptions options, LogSink log = LogToStderr);
    ~TcpSessionServer() override;

    // Binds and starts accepting; false (with the reason logged) when the address cannot be bound.
    bool Start();
    void Stop();
    asio::ip::tcp::endpoint LocalEndpoint() const;
    SessionServerCore& Core() { return core; }
    std::size_t ConnectionCount() const { return connections.size(); }

private:
    struct Conn;
    void Accept();
    void AcceptFailed(const asio::error_code& ec);
    void Read(const std::shared_ptr<Conn>& c);
    void Flush(const std::shared_ptr<Conn>& c);
    void FlushQueued();
    void Finish(const std::shared_ptr<Conn>& c, bool tellCore);
    void ScheduleTick();
    double Now() const;
    void Send(ConnectionId connection, std::span<const std::uint8_t> frames) override;
    void Close(ConnectionId connection) override;

    asio::io_context& io;
    TcpServerOptions options;
    LogSink log;
    SessionServerCore core;
    asio::ip::tcp::acceptor acceptor;
    asio::steady_timer tickTimer;
    asio::steady_timer acceptTimer;
    double lastAcceptLog = -1e9;
    std::size_t unloggedAcceptFailures = 0;
    std::unordered_map<ConnectionId, std::shared_ptr<Conn>> connections;
    // One read buffer for every connection: a connection is read only once it has bytes waiting.
    std::vector<std::uint8_t> readBuffer = std::vector<std::uint8_t>(64 * 1024);
    // Connections sent something in this pass of the loop; written once, at its end.
    std::vector<std::shared_ptr<Conn>> toFlush;
    // Connections the core has closed, until their last words are out or their time is up.
    std::vector<std::shared_ptr<Conn>> closing;
    bool flushPosted = false;
    ConnectionId nextId = 1;
    std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();
    bool stopped = false;
};

} // namespace zuv::session
