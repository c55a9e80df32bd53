#pragma once
#include "Session/Protocol/Messages.h"
#include "Tools/zuv-sessiond/DaemonProcess.h"

#include <asio.hpp>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zuv::session::test {

using Daemon = DaemonProcess;

// A fresh path in the test folder for a daemon's log (DaemonOptions::logPath), and its text.
std::string LogPath(const std::string& name);
std::string ReadLog(const std::string& path);

// A hand-driven protocol client on a blocking socket, for frames a real client never sends.
class RawClient {
public:
    explicit RawClient(std::uint16_t port, int receiveBufferBytes = 0);
    void SendBytes(std::span<const std::uint8_t> bytes);
    template <typename M>
    void Send(const M& m)
    {
        auto f = EncodeFrame(m);
        SendBytes(f);
    }
    // The next frame within the time limit; nullopt on time-out or when the server closed.
    std::optional<Message> Next(double timeoutSeconds = 5.0);
    template <typename M>
    std::optional<M> Expect(double timeoutSeconds = 5.0)
    {
        while (auto m = Next(timeoutSeconds))
            if (auto* p = std::get_if<M>(&*m))
                return *p;
        return std::nullopt;
    }
    // True once the server closed the connection (waits at most the time limit).
    bool WaitClosed(double timeoutSeconds = 5.0);
    bool Closed() const { return closed; }
    // Hello then StartSession; the StartResult.
    std::optional<StartResult> Join(const std::string& session, bool allowCreate = true);

private:
    asio::io_context io;
    asio::ip::tcp::socket socket{io};
    FrameDecoder decoder;
    bool closed = false;
};

} // namespace zuv::session::test
