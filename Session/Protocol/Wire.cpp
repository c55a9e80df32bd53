/*
 * Converts between little-endian bytes and values, and cuts a received stream into frames. A
 * message is written between BeginFrame and EndFrame, travels as length, kind and body, comes out
 * of FrameDecoder without its length and is then read through WireReader. The reader's failure
 * flag is never cleared, so one bad read makes every later read return an empty value.
 */
#include "Session/Protocol/Wire.h"

#include <cstring>

namespace zuv::session {

void WireWriter::U16(std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void WireWriter::U32(std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void WireWriter::String(std::string_view s)
{
    U16(static_cast<std::uint16_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

std::size_t WireWriter::BeginFrame(std::uint8_t kind)
{
    std::size_t start = out.size();
    U32(0);
    U8(kind);
    return start;
}

bool WireWriter::EndFrame(std::size_t start)
{
    // The length counts the kind byte and the body but not the header: a 10-byte body gives 11,
    // stored as 0B 00 00 00 over the zeros BeginFrame wrote.
    std::size_t length = out.size() - start - FRAME_HEADER_BYTES;
    if (length > MAX_FRAME_BYTES) {
        out.resize(start);
        return false;
    }
    for (int i = 0; i < 4; ++i)
        out[start + i] = static_cast<std::uint8_t>(length >> (8 * i));
    return true;
}

bool WireReader::Need(std::size_t n)
{
    // pos moves only after this check has passed, so it never exceeds in.size() and the
    // subtraction cannot wrap.
    if (failed || in.size() - pos < n) {
        failed = true;
        return false;
    }
    return true;
}

std::uint8_t WireReader::U8()
{
    if (!Need(1))
        return 0;
    return in[pos++];
}

std::uint16_t WireReader::U16()
{
    if (!Need(2))
        return 0;
    std::uint16_t v = static_cast<std::uint16_t>(in[pos] | (in[pos + 1] << 8));
    pos += 2;
    return v;
}

std::uint32_t WireReader::U32()
{
    if (!Need(4))
        return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(in[pos + i]) << (8 * i);
    pos += 4;
    return v;
}

std::string WireReader::String(std::size_t maxBytes)
{
    std::size_t n = U16();
    if (n > maxBytes || !Need(n)) {
        failed = true;
        return {};
    }
    std::string s(reinterpret_cast<const char*>(in.data() + pos), n);
    pos += n;
    if (!IsValidUtf8(s)) {
        failed = true;
        return {};
    }
    return s;
}

std::span<const std::uint8_t> WireReader::Bytes(std::size_t count)
{
    if (!Need(count))
        return {};
    auto s = in.subspan(pos, count);
    pos += count;
    return s;
}

std::size_t WireReader::Count(std::size_t max, std::size_t minElementBytes)
{
    std::size_t n = U16();
    // The division rounds down to whole elements: with 7 bytes left and 2-byte elements, a count
    // of 3 passes and 4 fails. A zero minElementBytes skips this test.
    if (n > max || (minElementBytes && Remaining() / minElementBytes < n)) {
        failed = true;
        return 0;
    }
    return failed ? 0 : n;
}

bool WireReader::Bool()
{
    std::uint8_t v = U8();
    if (v > 1)
        failed = true;
    return v == 1;
}

void FrameDecoder::Feed(std::span<const std::uint8_t> bytes)
{
    if (start > 0 && start == buffer.size()) {
        buffer.clear();
        start = 0;
    } else if (start > 65536 && start * 2 > buffer.size()) {
        // Moves the unread tail to the front only once more than half the buffer is consumed, so
        // fewer bytes are moved than dropped: with start at 70000 of 100000, 30000 move.
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(start));
        start = 0;
    }
    buffer.insert(buffer.end(), bytes.begin(), bytes.end());
}

void FrameDecoder::Trim() {
    if (start != buffer.size()) return;
    buffer.clear();
    start = 0;
    if (buffer.capacity() > 1024) buffer.shrink_to_fit();
}

FrameDecoder::Result FrameDecoder::Next(std::span<const std::uint8_t>& frame)
{
    std::size_t avail = buffer.size() - start;
    if (avail < FRAME_HEADER_BYTES)
        return Result::NeedMore;
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= static_cast<std::uint32_t>(buffer[start + i]) << (8 * i);
    // A frame holds at least its kind byte, so zero is bad too. Nothing is consumed here, so
    // another call gives the same result.
    if (length == 0 || length > MAX_FRAME_BYTES)
        return Result::BadLength;
    if (avail - FRAME_HEADER_BYTES < length)
        return Result::NeedMore;
    frame = std::span<const std::uint8_t>(buffer.data() + start + FRAME_HEADER_BYTES, length);
    start += FRAME_HEADER_BYTES + length;
    return Result::Frame;
}

// The protocol links only the standard library and asio, so it keeps this check of its own.
bool IsValidUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (s.size() - i <= extra)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Indexed by the number of continuation bytes, this is the lowest code point that needs
        // that length. C0 80 decodes to 0, below 0x80, and is refused as overlong; E2 82 AC gives
        // 0x20AC and passes.
        static constexpr std::uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

} // namespace zuv::session
