#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>

namespace zuv::session {

constexpr double NO_DEADLINE = std::numeric_limits<double>::infinity();

// The socket a connection waits on between polls: readable (or, while connecting, writable)
// means the next poll has something to do.
struct SocketInterest {
    int fd = -1;
    bool write = false;
};

// A client's connection to the session server, polled from the frame loop on the main thread.
class ClientTransport {
public:
    enum class State { Connecting, Open, Failed, Closed };
    using FrameHandler = std::function<void(std::span<const std::uint8_t> frame)>;

    virtual ~ClientTransport() = default;
    // Queues complete frames (length included); bytes sent while connecting go out once open.
    virtual void Send(std::span<const std::uint8_t> frames) = 0;
    // Runs pending I/O and hands each received frame (kind and body) to the handler.
    virtual void Poll(const FrameHandler& onFrame) = 0;
    virtual void Close() = 0;
    virtual State GetState() const = 0;
    // Why the connection failed or closed, for log lines.
    virtual std::string Error() const = 0;
    // Seconds until Poll has work its socket does not announce (a name being resolved, a write
    // under way, frames held in memory, a state to report): 0 for the next poll, NO_DEADLINE
    // when only the socket can bring anything. By default every poll has work.
    virtual double SecondsUntilDue() const { return 0; }
    virtual SocketInterest Socket() const { return {}; }
};

} // namespace zuv::session
