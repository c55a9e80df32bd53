#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace zuv::session {

// A client's connection to the session server, polled once per frame on the main thread.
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
};

} // namespace zuv::session
