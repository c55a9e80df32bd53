/*
 * Finds where the first HTTP request in a buffer ends, keeping nothing between calls: each call
 * scans again from the first byte. FrameRequest locates the header block, reads the headers that
 * bear on the body and leaves a chunked body to FrameChunks. A size is checked against the limit
 * as soon as it is known, so an oversized body is refused before it has arrived.
 */
#include "Tools/zuv-api/Service/RequestFraming.h"

#include <cctype>
#include <charconv>
#include <optional>

namespace ZuvApi {

namespace {

constexpr std::string_view CRLF = "\r\n";

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative values, which a plain char above 0x7f can be.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// The whole text has to be a number: an empty text, "12x", "+5", "-5", a hexadecimal "0x10" and a
// value too large for size_t all give nullopt.
std::optional<size_t> Number(std::string_view text, int base) {
    size_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

RequestFrame Refused(size_t length) { return {RequestFrame::State::Refused, length, false}; }

// The end of a chunked body starting at `start`, or Incomplete / Refused.
RequestFrame FrameChunks(std::string_view bytes, size_t start, size_t maxBodyBytes) {
    size_t position = start;
    size_t bodyBytes = 0;
    for (;;) {
        const size_t lineEnd = bytes.find(CRLF, position);
        if (lineEnd == std::string_view::npos) {
            // A size line without an end may not grow for ever either.
            return bytes.size() - position > MAX_HEADER_BYTES ? Refused(bytes.size()) : RequestFrame{};
        }
        std::string_view sizeText = bytes.substr(position, lineEnd - position);
        // Drops a chunk extension: "1a;x=y" is read as 1a, which is 26 bytes.
        sizeText = Trimmed(sizeText.substr(0, sizeText.find(';')));
        const std::optional<size_t> size = Number(sizeText, 16);
        // `bodyBytes` never exceeds the limit, so the subtraction cannot wrap. With a limit of 100
        // and 60 bytes taken, a chunk of 40 passes and one of 41 is refused.
        if (!size || *size > maxBodyBytes - bodyBytes) {
            return Refused(bytes.size());
        }
        position = lineEnd + CRLF.size();
        if (*size == 0) {
            // Optional trailer lines, then an empty line.
            if (bytes.substr(position, CRLF.size()) == CRLF) {
                return {RequestFrame::State::Complete, position + CRLF.size(), false};
            }
            const size_t trailersEnd = bytes.find("\r\n\r\n", position);
            if (trailersEnd == std::string_view::npos) {
                return bytes.size() - position > MAX_HEADER_BYTES ? Refused(bytes.size()) : RequestFrame{};
            }
            return {RequestFrame::State::Complete, trailersEnd + 4, false};
        }
        bodyBytes += *size;
        if (bytes.size() < position + *size + CRLF.size()) {
            return {};
        }
        // The chunk's data must end exactly where its size said; otherwise the next size line
        // cannot be found.
        if (bytes.substr(position + *size, CRLF.size()) != CRLF) {
            return Refused(bytes.size());
        }
        position += *size + CRLF.size();
    }
}

}  // namespace

RequestFrame FrameRequest(std::string_view bytes, size_t maxBodyBytes) {
    const size_t headerEnd = bytes.find("\r\n\r\n");
    if (headerEnd == std::string_view::npos) {
        return bytes.size() > MAX_HEADER_BYTES ? Refused(bytes.size()) : RequestFrame{};
    }
    const size_t bodyStart = headerEnd + 4;
    if (bodyStart > MAX_HEADER_BYTES) {
        // Hands over the header block alone, which is enough for the library to answer.
        return Refused(bodyStart);
    }

    std::optional<size_t> contentLength;
    bool chunked = false;
    bool expectsContinue = false;
    // Skips the request line. Without headers this is already the empty line, and the loop below
    // does not run.
    size_t lineStart = bytes.find(CRLF) + CRLF.size();
    while (lineStart < bodyStart - CRLF.size()) {
        const size_t lineEnd = bytes.find(CRLF, lineStart);
        const std::string_view line = bytes.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + CRLF.size();
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;  // the library refuses the malformed line itself
        }
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = Trimmed(line.substr(colon + 1));
        if (EqualsIgnoringCase(name, "Content-Length")) {
            const std::optional<size_t> length = Number(value, 10);
            // Repeating the same length is accepted; two different lengths leave the end of the
            // body in doubt.
            if (!length || (contentLength && *contentLength != *length)) {
                return Refused(bodyStart);
            }
            contentLength = length;
        } else if (EqualsIgnoringCase(name, "Transfer-Encoding")) {
            if (!EqualsIgnoringCase(value, "chunked")) {
                return Refused(bodyStart);
            }
            chunked = true;
        } else if (EqualsIgnoringCase(name, "Expect")) {
            expectsContinue = EqualsIgnoringCase(value, "100-continue");
        }
    }

    RequestFrame frame;
    if (chunked) {
        // With both headers present the body would have two possible ends.
        if (contentLength) {
            return Refused(bodyStart);
        }
        frame = FrameChunks(bytes, bodyStart, maxBodyBytes);
    } else if (contentLength.value_or(0) > maxBodyBytes) {
        return Refused(bodyStart);
    } else if (bytes.size() >= bodyStart + contentLength.value_or(0)) {
        // With the body at byte 40 and a length of 10, 50 bytes are needed; any beyond them belong
        // to the next request. Without a length the request ends with its headers.
        frame = {RequestFrame::State::Complete, bodyStart + contentLength.value_or(0), false};
    }
    // A client whose body is already here, or whose request is refused, must not be told to
    // continue.
    frame.expectsContinue = expectsContinue && frame.state == RequestFrame::State::Incomplete;
    return frame;
}

}  // namespace ZuvApi
