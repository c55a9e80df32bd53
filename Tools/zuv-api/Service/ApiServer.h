#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace ZuvApi {

struct ApiConfig {
    std::string host = "127.0.0.1";
    int port = 0;
    std::string dbPath;
    std::string appVersion = "1.0.0";
    bool updateRequired = false;
    std::string settingsToken = "local-settings-token";
    size_t maxBodyBytes = 16 * 1024;
    // The event loops that read requests and answer them.
    size_t workerThreads = 32;
    // A connection with no request under way is closed after idleTimeout; one whose request
    // is still incomplete, requestTimeout after its first byte.
    std::chrono::milliseconds idleTimeout{60000};
    std::chrono::milliseconds requestTimeout{10000};
    // The clock that times the slowdown of repeated failed logins; steady_clock when unset.
    std::function<std::chrono::steady_clock::time_point()> clock;
    // Receives one line per request and per failure; stderr when unset.
    std::function<void(const std::string&)> logSink;
};

// The game API and the settings service on cpp-httplib. Start (once) binds, port 0
// picking a free one, and serves on background threads (an accept thread and the event
// loops of ParkingServer) until Stop; safe in-process.
class ApiServer {
public:
    explicit ApiServer(ApiConfig config);
    ~ApiServer();
    ApiServer(const ApiServer&) = delete;
    ApiServer& operator=(const ApiServer&) = delete;

    bool Start(std::string& error);
    void Stop();
    int Port() const;
    const std::string& Host() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// Raises this process's soft limit on open descriptors to its hard limit, so that a
// thousand held connections fit; returns the soft limit now in force.
long RaiseDescriptorLimit();

} // namespace ZuvApi
