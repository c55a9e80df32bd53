/*
 * Takes a web request from its building to its stored result. Send checks the headers and hands
 * the shared exchange to the current world's client, whose transport is polled in PreUpdate and
 * ends an exchange through Complete, which works out success and the error text. A request refused
 * before it reaches the transport is completed at once, so awaiting it still resumes. Disposing,
 * destroying or overwriting a request cancels it only while its exchange still points to a
 * transport.
 */
#include "Engine/Platform/HttpClient.h"

#include <algorithm>
#include <cctype>

#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"

namespace zuv {
namespace {

const char* ReasonPhrase(long status) {
    switch (status) {
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 413: return "Payload Too Large";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        default: return "";
    }
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A header line must not be able to end early and start another one.
bool ValidHeader(const HttpHeader& h) {
    if (h.name.empty()) return false;
    for (char c : h.name)
        if (c <= ' ' || c == ':' || c == 127) return false;
    // The explicit length 3 puts the zero byte in the set; a plain literal would end before it.
    return h.value.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

}  // namespace

void HttpExchange::Complete(long status, std::string responseBody, std::string error) {
    done = true;
    transport = nullptr;
    result.status = status;
    result.body = std::move(responseBody);
    // A transport error wins over the status. Without one, 404 gives "HTTP/1.1 404 Not Found", a
    // code missing from the table such as 418 gives just "HTTP/1.1 418", and success needs a
    // status from 1 to 399.
    if (error.empty() && status >= 400) {
        error = "HTTP/1.1 " + std::to_string(status);
        if (const char* reason = ReasonPhrase(status); *reason) error += std::string(" ") + reason;
    } else if (error.empty() && status <= 0) {
        error = "No HTTP status received";
    }
    result.success = error.empty();
    result.error = std::move(error);
}

std::string HttpExchange::Describe() const {
    std::string path = url;
    if (size_t scheme = path.find("://"); scheme != std::string::npos) {
        // Starting three past the match skips the scheme's own slashes, so the slash found is the
        // one after the host; a URL with nothing after the host gives "/".
        size_t slash = path.find('/', scheme + 3);
        path = slash == std::string::npos ? "/" : path.substr(slash);
    }
    path = path.substr(0, path.find_first_of("?#"));
    return method + " " + path;
}

// ---- HttpClient ----

HttpClient::HttpClient() : world_(&World::Current()), transport_(MakeCurlTransport()) { world_->AddSystem(this); }

HttpClient::~HttpClient() {
    // Leaving the world first means no PreUpdate can reach the client once its transport is gone.
    world_->RemoveSystem(this);
    transport_.reset();
}

HttpClient& HttpClient::Current() { return World::Current().Service<HttpClient>(); }

void HttpClient::PreUpdate() { transport_->Poll(); }

void HttpClient::Begin(std::shared_ptr<HttpExchange> exchange) { transport_->Begin(std::move(exchange)); }

void HttpClient::SetTransport(std::unique_ptr<HttpTransport> transport) { transport_ = std::move(transport); }

// ---- WebRequest ----

WebRequest::WebRequest(std::string method, std::string url) : exchange_(std::make_shared<HttpExchange>()) {
    exchange_->method = std::move(method);
    exchange_->url = std::move(url);
    exchange_->timeoutSeconds = kDefaultTimeoutSeconds;
}

WebRequest WebRequest::Post(std::string url, std::string body) {
    WebRequest r("POST", std::move(url));
    r.SetBody(std::move(body));
    return r;
}

WebRequest::~WebRequest() { Dispose(); }

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
    if (this != &other) {
        // The request held so far is cancelled before its pointer is overwritten. Taking over
        // sent_ as well keeps a moved request from being sent twice.
        Dispose();
        exchange_ = std::move(other.exchange_);
        sent_ = other.sent_;
    }
    return *this;
}

void WebRequest::Dispose() {
    // The exchange is null after a move, and its transport is null before sending and after
    // release, so repeated calls do nothing.
    if (exchange_ && !exchange_->done && exchange_->transport) exchange_->transport->Cancel(*exchange_);
}

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    // A credential sent once stays out of every later log line.
    if (SameName(name, "Authorization")) {
        // "Bearer abc" registers "abc"; a value without a space is registered whole.
        const size_t space = value.find(' ');
        Log::AddSecret(space == std::string::npos ? value : value.substr(space + 1));
    }
    for (HttpHeader& h : exchange_->headers)
        if (SameName(h.name, name)) {
            h.value = value;
            return;
        }
    exchange_->headers.push_back({name, value});
}

WebRequestOperation WebRequest::Send() {
    // A second call starts nothing and awaits the same exchange, ready at once if that is done.
    if (sent_) return WebRequestOperation(exchange_);
    sent_ = true;
    for (const HttpHeader& h : exchange_->headers)
        if (!ValidHeader(h)) {
            Log::Error("Refused " + exchange_->Describe() + ": a header name or value holds a line break");
            exchange_->Complete(0, {}, "Invalid request header");
            return WebRequestOperation(exchange_);
        }
    World* world = World::CurrentOrNull();
    if (!world) {
        exchange_->Complete(0, {}, "No engine world to send the request");
        return WebRequestOperation(exchange_);
    }
    world->Service<HttpClient>().Begin(exchange_);
    return WebRequestOperation(exchange_);
}

}  // namespace zuv
