#pragma once
#include "Session/Server/SessionServerCore.h"
#include "Session/Transport/ClientTransport.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace zuv::session {

// The session server core in memory: clients connect without sockets and frames move at once,
// in call order, so several peers in one process behave deterministically. The server must outlive
// its connections; the clock is set by the test.
class LoopbackServer : private ServerOutput {
public:
    explicit LoopbackServer(ServerLimits limits = {}, LogSink log = LogToStderr, std::size_t outputCapBytes = 1 << 20);
    ~LoopbackServer() override;

    std::unique_ptr<ClientTransport> Connect();
    // Advances the server clock and runs its time-outs and list broadcasts.
    void SetTime(double now);
    double Time() const { return now; }
    SessionServerCore& Core() { return core; }

private:
    class Connection;
    void Send(ConnectionId connection, std::span<const std::uint8_t> frames) override;
    void Close(ConnectionId connection) override;
    void DropOverflowed();
    void Deliver(Connection& from, std::span<const std::uint8_t> frames);
    void Forget(ConnectionId id);

    SessionServerCore core;
    std::size_t outputCapBytes;
    double now = 0;
    ConnectionId nextId = 1;
    std::unordered_map<ConnectionId, Connection*> open;
    std::vector<ConnectionId> overflowed;
};

} // namespace zuv::session
