/*
 * Runs HTTP exchanges side by side on one libcurl multi handle. Begin sets up an easy handle with
 * a record of its exchange and stores both in a map; OnData gathers the body in the record, and
 * Poll takes finished transfers out and completes their exchanges. An exchange's transport pointer
 * is set while its transfer is in the map and cleared on release, which is how a request knows
 * whether it can still be cancelled. Cancelled or destroyed transfers are released without being
 * completed.
 */
#include <curl/curl.h>

#include <sys/select.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Platform/HttpClient.h"

namespace zuv {
namespace {

// The static makes libcurl's process-wide set-up run once, on the first call; a failure is
// remembered and logged again by each later call.
void GlobalInit() {
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!ok) Log::Error("libcurl could not be initialised");
}

class CurlTransport final : public HttpTransport {
public:
    CurlTransport() {
        GlobalInit();
        multi_ = curl_multi_init();
    }

    ~CurlTransport() override {
        // Easy handles leave the multi handle before it is cleaned up, the order libcurl asks for.
        // Exchanges still in flight lose their transport pointer but are not marked done.
        for (auto& [easy, t] : transfers_) Release(easy, *t);
        transfers_.clear();
        if (multi_) curl_multi_cleanup(multi_);
    }

    void Begin(std::shared_ptr<HttpExchange> exchange) override {
        CURL* easy = curl_easy_init();
        if (!multi_ || !easy) {
            if (easy) curl_easy_cleanup(easy);
            exchange->Complete(0, {}, "libcurl is not available");
            return;
        }
        // libcurl keeps raw pointers into this record (private data, error buffer, write target),
        // so it lives on the heap, where its address stays the same when the map rehashes or
        // ownership moves.
        auto t = std::make_unique<Transfer>();
        t->exchange = exchange;
        Configure(easy, *t);
        if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
            curl_slist_free_all(t->headers);
            curl_easy_cleanup(easy);
            exchange->Complete(0, {}, "libcurl refused the request");
            return;
        }
        exchange->transport = this;
        transfers_.emplace(easy, std::move(t));
    }

    void Cancel(HttpExchange& exchange) override {
        for (auto it = transfers_.begin(); it != transfers_.end(); ++it)
            if (it->second->exchange.get() == &exchange) {
                Release(it->first, *it->second);
                transfers_.erase(it);
                return;
            }
    }

    void Poll() override {
        if (transfers_.empty()) return;
        int running = 0;
        curl_multi_perform(multi_, &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = transfers_.find(msg->easy_handle);
            if (it == transfers_.end()) continue;
            // The message belongs to libcurl and dies with its handle, so its result is copied
            // into Finish's argument before Release runs. Taking the record out of the map first
            // leaves the destructor and Cancel nothing to release twice.
            std::unique_ptr<Transfer> t = std::move(it->second);
            transfers_.erase(it);
            Finish(msg->easy_handle, *t, msg->data.result);
        }
    }

    size_t InFlight() const override { return transfers_.size(); }

    // libcurl's own next time-out (a connect, a transfer's time limit, a request just added);
    // what arrives on its sockets is announced by them.
    double SecondsUntilDue() const override {
        if (transfers_.empty()) return kNoDeadline;
        long ms = -1;
        // A failed query gives 0, so the loop polls at once instead of sleeping; -1 means libcurl
        // has no timer set, and 250 ms becomes 0.25.
        if (curl_multi_timeout(multi_, &ms) != CURLM_OK) return 0;
        double due = ms < 0 ? kNoDeadline : static_cast<double>(ms) / 1000.0;
        // No socket to watch (a name resolved without one, or one past what an fd_set holds):
        // libcurl's advice is to look again within a tenth of a second.
        if (Sockets().empty()) due = std::min(due, 0.1);
        return due;
    }

    void WatchSockets(std::vector<WatchedSocket>& out) const override {
        if (transfers_.empty()) return;
        for (const WatchedSocket& s : Sockets()) out.push_back(s);
    }

    void WaitForActivity(int milliseconds) override {
        if (transfers_.empty()) return;
        int running = 0;
        curl_multi_perform(multi_, &running);
        // A transfer that this perform finished waits for the next `Poll`: nothing to wait for.
        if (static_cast<size_t>(running) < transfers_.size()) return;
        curl_multi_poll(multi_, nullptr, 0, milliseconds, nullptr);
    }

private:
    std::vector<WatchedSocket> Sockets() const {
        std::vector<WatchedSocket> out;
        fd_set read, write, error;
        FD_ZERO(&read);
        FD_ZERO(&write);
        FD_ZERO(&error);
        int most = -1;
        // The highest descriptor stays -1 when libcurl has no socket to offer, and the loop then
        // yields nothing. A socket watched both ways gives two entries, false for reading or
        // errors and true for writing.
        if (curl_multi_fdset(multi_, &read, &write, &error, &most) != CURLM_OK) return out;
        for (int fd = 0; fd <= most && fd < FD_SETSIZE; ++fd) {
            if (FD_ISSET(fd, &read) || FD_ISSET(fd, &error)) out.push_back({fd, false});
            if (FD_ISSET(fd, &write)) out.push_back({fd, true});
        }
        return out;
    }

    struct Transfer {
        std::shared_ptr<HttpExchange> exchange;
        curl_slist* headers = nullptr;
        std::string received;
        bool tooLarge = false;
        char errorText[CURL_ERROR_SIZE] = {};
    };

    static size_t OnData(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        // The limit is 16777216 bytes, and a body of just that size passes. Returning 0 for a
        // non-empty chunk makes libcurl abort the transfer with a write error, which Finish
        // replaces by its own text when tooLarge is set.
        if (t->received.size() + n > WebRequest::kMaxResponseBytes) {
            t->tooLarge = true;
            return 0;
        }
        t->received.append(data, n);
        return n;
    }

    static void Configure(CURL* easy, Transfer& t) {
        const HttpExchange& ex = *t.exchange;
        curl_easy_setopt(easy, CURLOPT_URL, ex.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorText);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlTransport::OnData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // Adding 0.5 before the cast rounds to the nearest millisecond: 0.0126 s gives 13.1, cut
        // to 13.
        if (ex.timeoutSeconds > 0)
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(ex.timeoutSeconds * 1000.0 + 0.5));
        if (ex.method == "GET") {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else if (ex.method == "HEAD") {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else {
            if (ex.method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, ex.method.c_str());
            // The size must be set before the body is copied: libcurl would otherwise measure it
            // with strlen and cut it at the first zero byte.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(ex.body.size()));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, ex.body.c_str());
        }
        // Only the headers the caller set (curl's own form content type and Expect are held back).
        bool hasContentType = false;
        for (const HttpHeader& h : ex.headers) {
            // "Name;" is curl's way of sending a header with an empty value.
            const std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
            t.headers = curl_slist_append(t.headers, line.c_str());
            // Comparing 13 characters takes in the terminator after the 12 of the name, so a
            // longer name such as Content-Type-Extra does not match.
            if (curl_strnequal(h.name.c_str(), "Content-Type", 13)) hasContentType = true;
        }
        t.headers = curl_slist_append(t.headers, "Expect:");
        if (!hasContentType && ex.method != "GET" && ex.method != "HEAD")
            t.headers = curl_slist_append(t.headers, "Content-Type:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);
    }

    void Finish(CURL* easy, Transfer& t, CURLcode code) {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        std::string error;
        if (code != CURLE_OK) {
            if (t.tooLarge)
                error = "Response body larger than " + std::to_string(WebRequest::kMaxResponseBytes) + " bytes";
            else
                error = t.errorText[0] ? t.errorText : curl_easy_strerror(code);
        }
        std::shared_ptr<HttpExchange> ex = t.exchange;
        Release(easy, t);
        ex->Complete(status, std::move(t.received), std::move(error));
    }

    // libcurl does not copy the header list, so it is freed only after the handle using it is
    // gone.
    void Release(CURL* easy, Transfer& t) {
        curl_multi_remove_handle(multi_, easy);
        curl_easy_cleanup(easy);
        curl_slist_free_all(t.headers);
        t.headers = nullptr;
        if (t.exchange) t.exchange->transport = nullptr;
    }

    CURLM* multi_ = nullptr;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers_;
};

}  // namespace

std::unique_ptr<HttpTransport> MakeCurlTransport() { return std::make_unique<CurlTransport>(); }

}  // namespace zuv
