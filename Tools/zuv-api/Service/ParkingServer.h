#pragma once

#include <httplib.h>

#include <chrono>
#include <memory>
#include <vector>

namespace ZuvApi {

// A cpp-httplib server whose connections wait in event loops instead of worker threads.
// The library's accept loop hands each new socket to one of `loops` threads; there the
// connection is parked until its bytes make up a whole request (RequestFraming), which the
// library then parses, routes and answers on that thread. Idle and slow clients so cost a
// descriptor each, never a thread. Call StopLoops after stop(): it ends every connection.
class ParkingServer : public httplib::Server {
public:
    struct Limits {
        size_t loops = 16;
        size_t maxBodyBytes = 16 * 1024;
        // A connection with no request under way ends after idleTimeout; one whose request is
        // incomplete ends requestTimeout after its first byte.
        std::chrono::milliseconds idleTimeout{60000};
        std::chrono::milliseconds requestTimeout{10000};
    };

    explicit ParkingServer(Limits limits);
    ~ParkingServer() override;
    ParkingServer(const ParkingServer&) = delete;
    ParkingServer& operator=(const ParkingServer&) = delete;

    void StopLoops();

private:
    struct Connection;
    class Loop;

    bool process_and_close_socket(socket_t sock) override;
    // Answers one request read from `stream`; false when the connection is to end.
    bool Answer(httplib::Stream& stream);

    Limits limits;
    std::vector<std::unique_ptr<Loop>> loops;
    size_t nextLoop = 0;
};

}  // namespace ZuvApi
