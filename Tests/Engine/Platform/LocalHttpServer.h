#pragma once
// A cpp-httplib server on an ephemeral 127.0.0.1 port, run on a thread of its own, that
// records every request it receives and can hold answers back until released.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Core/World.h"
#include "Engine/Platform/HttpClient.h"

namespace zuv::testing {

struct ReceivedRequest {
    std::string method;
    std::string target;  // path and query exactly as sent
    httplib::Headers headers;
    std::string body;

    std::string Header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string("<absent>") : it->second;
    }
};

class LocalHttpServer {
public:
    explicit LocalHttpServer(std::function<void(httplib::Server&)> routes = {}) {
        if (routes) routes(server_);
        server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
            std::lock_guard<std::mutex> lock(mutex_);
            received_.push_back({req.method, req.target, req.headers, {}});
            arrival_[&req] = received_.size() - 1;
            changed_.notify_all();
            return httplib::Server::HandlerResponse::Unhandled;
        });
        // The body is read after pre-routing, so it is recorded once the handler ran.
        server_.set_post_routing_handler([this](const httplib::Request& req, httplib::Response&) {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = arrival_.find(&req);
            if (it == arrival_.end()) return;
            received_[it->second].body = req.body;
            arrival_.erase(it);
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~LocalHttpServer() {
        Release();
        server_.stop();
        thread_.join();
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    std::string Url(const std::string& target) const { return "http://127.0.0.1:" + std::to_string(port_) + target; }
    int port() const { return port_; }

    std::vector<ReceivedRequest> Received() {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    size_t ReceivedCount() {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_.size();
    }

    /// For handlers: blocks until `Release` (or a bound of a few seconds, so a failing test ends).
    void Hold() {
        std::unique_lock<std::mutex> lock(mutex_);
        ++holding_;
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::seconds(5), [this] { return released_; });
        --holding_;
        changed_.notify_all();
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    /// Waits (bounded) until every held handler has returned.
    void WaitUntilNoneHeld() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(5), [this] { return holding_ == 0; });
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ReceivedRequest> received_;
    std::map<const httplib::Request*, size_t> arrival_;
    int holding_ = 0;
    bool released_ = false;
};

/// Steps the world until `done` answers true, waiting on the network between frames; a
/// bounded loop (a few seconds at most).
inline bool PumpUntil(World& w, const std::function<bool()>& done, int maxFrames = 400) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        HttpClient::Current().WaitForActivity(10);
        w.Step(1.0 / 60.0);
    }
    return done();
}

}  // namespace zuv::testing
