#pragma once
#include "Session/Protocol/Wire.h"
#include "Session/Transport/ClientTransport.h"

#include <asio.hpp>

#include <memory>

namespace zuv::session {

// A client connection over TCP (TCP_NODELAY) on its own io_context, driven only by Poll.
class TcpClientTransport : public ClientTransport {
public:
    // `address` is "HOST:PORT"; connecting starts at once and completes during later polls.
    explicit TcpClientTransport(const std::string& address);
    ~TcpClientTransport() override;

    void Send(std::span<const std::uint8_t> frames) override;
    void Poll(const FrameHandler& onFrame) override;
    void Close() override;
    State GetState() const override { return state; }
    std::string Error() const override { return error; }
    double SecondsUntilDue() const override;
    SocketInterest Socket() const override;

private:
    void Fail(const std::string& why);
    void Read();
    void Flush();

    asio::io_context io;
    asio::ip::tcp::socket socket{io};
    asio::ip::tcp::resolver resolver{io};
    State state = State::Connecting;
    std::string error;
    std::array<std::uint8_t, 16384> readBuffer{};
    FrameDecoder decoder;
    std::vector<std::uint8_t> pending;
    std::vector<std::uint8_t> writing;
    bool writeActive = false;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace zuv::session
