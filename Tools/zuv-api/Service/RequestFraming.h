#pragma once

#include <cstddef>
#include <string_view>

namespace ZuvApi {

// How far the bytes received on a connection make up its next HTTP/1.1 request.
// Only the framing is read (the header block, Content-Length, chunked encoding): the
// HTTP library parses the request itself once it is complete.
struct RequestFrame {
    enum class State {
        Incomplete,  // more bytes are needed
        Complete,    // the first `length` bytes are one whole request
        Refused,     // never a request within the bounds: the library answers it, then the connection ends
    };
    State state = State::Incomplete;
    size_t length = 0;
    // The client waits for "100 Continue" before it sends the body.
    bool expectsContinue = false;
};

inline constexpr size_t MAX_HEADER_BYTES = 16 * 1024;

RequestFrame FrameRequest(std::string_view bytes, size_t maxBodyBytes);

}  // namespace ZuvApi
