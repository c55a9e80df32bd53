/*
 * Holds each begun request in a pending list until a queued answer falls due or its timeout
 * passes. Begin() tries to take an answer at once and Poll() tries again for requests still
 * without one, so answers may be queued before or after the request. Only Poll() completes
 * exchanges, so it has to run as the engine's frame and time advance.
 */
#include "Tests/Support/FakeHttpTransport.h"

#include <algorithm>
#include <strings.h>

#include "Engine/Core/Time.h"

namespace zuv {

const std::string* FakeHttpRecord::Header(const std::string& name) const {
    for (const HttpHeader& h : headers)
        if (::strcasecmp(h.name.c_str(), name.c_str()) == 0) return &h.value;
    return nullptr;
}

FakeHttpTransport::~FakeHttpTransport() {
    // Exchanges are shared and may outlive the transport, so their pointer back to it is cleared.
    for (Pending& p : pending_) p.exchange->transport = nullptr;
}

void FakeHttpTransport::Queue(const std::string& url, FakeHttpAnswer answer) {
    answers_[url].push_back(std::move(answer));
}

void FakeHttpTransport::TakeAnswer(Pending& p) {
    auto it = answers_.find(p.exchange->url);
    if (it == answers_.end() || it->second.empty()) return;
    p.answered = true;
    p.answer = std::move(it->second.front());
    it->second.pop_front();
    // Counted from the moment of matching: an answer taken on frame 10 with `frames` 1 is due on
    // frame 11. Negative counts act as 0.
    p.dueFrame = Time::frameCount() + static_cast<uint64_t>(std::max(0, p.answer.frames));
    p.dueTime = Time::unscaledTime() + p.answer.seconds;
}

void FakeHttpTransport::Begin(std::shared_ptr<HttpExchange> exchange) {
    const HttpExchange& ex = *exchange;
    sent_.push_back({ex.method, ex.url, ex.headers, ex.body, ex.timeoutSeconds, Time::frameCount()});
    exchange->transport = this;
    Pending p;
    p.exchange = std::move(exchange);
    p.sentAt = Time::unscaledTime();
    TakeAnswer(p);
    pending_.push_back(std::move(p));
}

void FakeHttpTransport::Cancel(HttpExchange& exchange) {
    auto it = std::find_if(pending_.begin(), pending_.end(),
                           [&](const Pending& p) { return p.exchange.get() == &exchange; });
    // An exchange that is no longer pending is ignored and not counted.
    if (it == pending_.end()) return;
    it->exchange->transport = nullptr;
    pending_.erase(it);
    ++cancelled_;
}

void FakeHttpTransport::Poll() {
    const uint64_t frame = Time::frameCount();
    const double now = Time::unscaledTime();
    std::vector<Pending> finished;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (!it->answered) TakeAnswer(*it);
        // Both the frame and the time must be reached; the epsilon absorbs rounding in summed
        // frame times.
        const bool due = it->answered && frame >= it->dueFrame && now + kTimeEpsilon >= it->dueTime;
        const double timeout = it->exchange->timeoutSeconds;
        // An answer that is due wins over a timeout reached in the same poll.
        const bool timedOut = !due && timeout > 0 && now + kTimeEpsilon >= it->sentAt + timeout;
        if (due || timedOut) {
            if (timedOut) it->answer = FakeHttpAnswer{0, {}, "Request timeout", 0, 0};
            finished.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // Completed after the scan, so nothing resumed here can change the list under it.
    for (Pending& p : finished) p.exchange->Complete(p.answer.status, std::move(p.answer.body), std::move(p.answer.error));
}

double FakeHttpTransport::SecondsUntilDue() const {
    const uint64_t frame = Time::frameCount();
    const double now = Time::unscaledTime();
    double due = kNoDeadline;
    for (const Pending& p : pending_) {
        // A wait in seconds cannot express a frame count, so 0 keeps the loop stepping.
        if (p.answered && frame < p.dueFrame) return 0;
        if (p.answered) due = std::min(due, p.dueTime - now);
        // Applies to answered requests too, as the timeout may come first: sent at 2 with a
        // timeout of 5, at time 4 this gives 3.
        if (p.exchange->timeoutSeconds > 0) due = std::min(due, p.sentAt + p.exchange->timeoutSeconds - now);
    }
    // Moments already past give 0, not a negative wait.
    return std::max(0.0, due);
}

FakeHttpTransport& UseFakeTransport(HttpClient& client) {
    auto fake = std::make_unique<FakeHttpTransport>();
    // Taken before ownership moves to the client; it is valid only as long as that transport
    // lives.
    FakeHttpTransport& ref = *fake;
    client.SetTransport(std::move(fake));
    return ref;
}

}  // namespace zuv
