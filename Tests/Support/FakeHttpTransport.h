#pragma once
// A transport for exact-timing tests: answers are queued by URL and complete on a chosen
// frame (and, optionally, after a span of the engine's real-time clock); requests that
// get no answer fail at their time-out on the same clock. Every request begun is recorded.
// A paced loop sleeps until an answer's moment, as it would until a real socket is ready.
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Platform/HttpClient.h"

namespace zuv {

struct FakeHttpAnswer {
    long status = 200;
    std::string body;
    std::string error;  // non-empty: a connection failure with this text
    int frames = 1;     // frames after the request is sent (or the answer queued, if later)
    double seconds = 0; // and at least this much real time
};

/// A request as the fake saw it.
struct FakeHttpRecord {
    std::string method;
    std::string url;
    std::vector<HttpHeader> headers;
    std::string body;
    double timeoutSeconds = 0;
    uint64_t frame = 0;

    /// The value of a header (any letter case), or nullptr when not sent.
    const std::string* Header(const std::string& name) const;
};

class FakeHttpTransport final : public HttpTransport {
public:
    ~FakeHttpTransport() override;

    /// Queues an answer for the next request to exactly this URL.
    void Queue(const std::string& url, FakeHttpAnswer answer);
    void Answer(const std::string& url, long status, std::string body, int frames = 1) {
        Queue(url, FakeHttpAnswer{status, std::move(body), {}, frames, 0});
    }
    void Fail(const std::string& url, std::string error, int frames = 1) {
        Queue(url, FakeHttpAnswer{0, {}, std::move(error), frames, 0});
    }

    const std::vector<FakeHttpRecord>& Sent() const { return sent_; }
    size_t Cancelled() const { return cancelled_; }

    void Begin(std::shared_ptr<HttpExchange> exchange) override;
    void Cancel(HttpExchange& exchange) override;
    void Poll() override;
    size_t InFlight() const override { return pending_.size(); }
    /// The moment of the earliest answer or time-out; every frame while an answer waits for its
    /// frame. (An answer queued later comes with the frame the test steps or the input it feeds.)
    double SecondsUntilDue() const override;

private:
    struct Pending {
        std::shared_ptr<HttpExchange> exchange;
        double sentAt = 0;
        bool answered = false;
        FakeHttpAnswer answer;
        uint64_t dueFrame = 0;
        double dueTime = 0;
    };
    void TakeAnswer(Pending& p);

    std::map<std::string, std::deque<FakeHttpAnswer>> answers_;
    std::vector<Pending> pending_;
    std::vector<FakeHttpRecord> sent_;
    size_t cancelled_ = 0;
};

/// Switches `client` to a fresh fake transport and returns it; exchanges in flight on the
/// old transport are dropped.
FakeHttpTransport& UseFakeTransport(HttpClient& client);

}  // namespace zuv
