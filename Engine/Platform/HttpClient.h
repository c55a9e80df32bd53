#pragma once
// Web requests for step sequences. A `WebRequest` (method, URL, headers, body, time-out) is
// sent through the world's `HttpClient`, which polls its transport (libcurl's multi
// interface, or a fake one in tests) at the start of a frame on the main thread, and is
// awaited. Between frames the loop sleeps until the transport's sockets are ready or its next
// time-out comes, so a request in flight costs no frames while it waits for its answer:
//
//     WebRequest request = WebRequest::Get(url);
//     request.SetRequestHeader("Authorization", "Bearer " + token);
//     co_await request.Send();
//     if (request.result().success) ...
//
// Destroying a request that is still in flight (its sequence stopped with its owner)
// removes it from the transport; its answer is never delivered.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/EngineSystem.h"
#include "Engine/Core/Task.h"

namespace zuv {

struct HttpHeader {
    std::string name;
    std::string value;
};

/// What came back: success is a completed exchange with a final status below 400.
struct HttpResult {
    bool success = false;
    long status = 0;     // 0 when no answer arrived
    std::string error;   // empty on success
    std::string body;
};

class HttpTransport;

/// One request and its outcome, shared by the `WebRequest` and the transport carrying it.
struct HttpExchange {
    std::string method;
    std::string url;
    std::vector<HttpHeader> headers;
    std::string body;
    double timeoutSeconds = 0;  // 0: no time-out of our own
    bool done = false;
    HttpResult result;
    HttpTransport* transport = nullptr;  // set while in flight

    /// Fills the result and marks the exchange done; `error` empty means the answer arrived.
    void Complete(long status, std::string responseBody, std::string error);
    /// Method and path only (no query, no headers): safe for a log line.
    std::string Describe() const;
};

/// Carries exchanges; polled at the start of each frame, on the main thread.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual void Begin(std::shared_ptr<HttpExchange> exchange) = 0;
    /// Drops an exchange in flight; it will never complete.
    virtual void Cancel(HttpExchange& exchange) = 0;
    /// Completes every exchange that has finished.
    virtual void Poll() = 0;
    virtual size_t InFlight() const = 0;
    /// Real seconds until `Poll` has work that no socket announces (a time-out, a transfer to
    /// start); by default every frame while an exchange is in flight.
    virtual double SecondsUntilDue() const { return InFlight() > 0 ? 0 : kNoDeadline; }
    /// The sockets whose readiness gives `Poll` work sooner.
    virtual void WatchSockets(std::vector<WatchedSocket>& out) const { (void)out; }
    /// Blocks up to `milliseconds` until the network has something for `Poll` (tests, bench).
    virtual void WaitForActivity(int milliseconds) { (void)milliseconds; }
};

/// The world's web client: owns the transport and polls it before each frame's Update.
class HttpClient : public WorldService, public EngineSystem {
public:
    HttpClient();
    ~HttpClient() override;

    /// The current world's client.
    static HttpClient& Current();

    void PreUpdate() override;
    int order() const override { return -50; }
    /// The transport's next time-out; its sockets wake the loop when an answer arrives.
    double SecondsUntilDue(const Clock&) const override { return transport_->SecondsUntilDue(); }
    void WatchSockets(std::vector<WatchedSocket>& out) const override { transport_->WatchSockets(out); }

    void Begin(std::shared_ptr<HttpExchange> exchange);
    size_t InFlight() const { return transport_->InFlight(); }
    void WaitForActivity(int milliseconds) { transport_->WaitForActivity(milliseconds); }

    /// Replaces the transport; exchanges in flight on the old one are dropped.
    void SetTransport(std::unique_ptr<HttpTransport> transport);
    HttpTransport& transport() { return *transport_; }

private:
    World* world_;
    std::unique_ptr<HttpTransport> transport_;
};

/// A libcurl multi transport (the default).
std::unique_ptr<HttpTransport> MakeCurlTransport();

/// Awaitable returned by `WebRequest::Send`: resumes once the exchange is done.
class WebRequestOperation : public Awaitable<WebRequestOperation> {
public:
    explicit WebRequestOperation(std::shared_ptr<HttpExchange> exchange) : exchange_(std::move(exchange)) {}
    bool ReadyNow() { return exchange_->done; }
    bool Ready() override { return exchange_->done; }
    /// The client's transport gives the frame where the exchange completes.
    double SecondsUntilReady(const Clock&) const override { return exchange_->done ? 0 : kNoDeadline; }

private:
    std::shared_ptr<HttpExchange> exchange_;
};

class WebRequest {
public:
    /// The time-out a request gets unless it sets its own.
    static constexpr double kDefaultTimeoutSeconds = 30;
    /// Bodies larger than this are refused as a failure.
    static constexpr size_t kMaxResponseBytes = 16u << 20;

    WebRequest(std::string method, std::string url);
    static WebRequest Get(std::string url) { return WebRequest("GET", std::move(url)); }
    static WebRequest Post(std::string url, std::string body);
    ~WebRequest();
    WebRequest(WebRequest&&) noexcept = default;
    WebRequest& operator=(WebRequest&& other) noexcept;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    /// Adds a header, or replaces the value of one of the same name (any letter case).
    void SetRequestHeader(const std::string& name, const std::string& value);
    void SetBody(std::string body) { exchange_->body = std::move(body); }
    /// Seconds until the request gives up and fails; 0 for none.
    void SetTimeout(double seconds) { exchange_->timeoutSeconds = seconds < 0 ? 0 : seconds; }

    /// Starts the request (once) on the current world's client.
    WebRequestOperation Send();
    /// Drops the request if it is still in flight; its answer is never delivered.
    void Dispose();

    bool isDone() const { return exchange_->done; }
    const HttpResult& result() const { return exchange_->result; }
    const std::string& method() const { return exchange_->method; }
    const std::string& url() const { return exchange_->url; }
    const std::vector<HttpHeader>& headers() const { return exchange_->headers; }
    const std::string& body() const { return exchange_->body; }
    double timeoutSeconds() const { return exchange_->timeoutSeconds; }

private:
    std::shared_ptr<HttpExchange> exchange_;
    bool sent_ = false;
};

}  // namespace zuv
