#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zuv::session {

// Frame limits: a u32 little-endian length of 1 .. MAX_FRAME_BYTES, then a u8 kind and the body.
constexpr std::size_t FRAME_HEADER_BYTES = 4;
constexpr std::size_t MAX_FRAME_BYTES = 65536;

// Appends little-endian values to a byte buffer; BeginFrame/EndFrame wrap a message in its length.
class WireWriter {
public:
    explicit WireWriter(std::vector<std::uint8_t>& out) : out(out) {}

    void U8(std::uint8_t v) { out.push_back(v); }
    void U16(std::uint16_t v);
    void U32(std::uint32_t v);
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void Bytes(std::span<const std::uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
    // A u16 byte count followed by the bytes.
    void String(std::string_view s);

    std::size_t BeginFrame(std::uint8_t kind);
    // Returns false when the frame outgrew MAX_FRAME_BYTES; the frame is then removed again.
    bool EndFrame(std::size_t start);
    std::size_t Size() const { return out.size(); }

private:
    std::vector<std::uint8_t>& out;
};

// Reads little-endian values from a byte span; any read past the end or over a limit marks it failed
// and yields zeros, so decoders check Ok() once at the end.
class WireReader {
public:
    explicit WireReader(std::span<const std::uint8_t> in) : in(in) {}

    std::uint8_t U8();
    std::uint16_t U16();
    std::uint32_t U32();
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    std::string String(std::size_t maxBytes);
    std::span<const std::uint8_t> Bytes(std::size_t count);
    // A u16 element count, failed when above max or when fewer than count * minElementBytes remain.
    std::size_t Count(std::size_t max, std::size_t minElementBytes);
    bool Bool();

    void Fail() { failed = true; }
    bool Ok() const { return !failed; }
    bool AtEnd() const { return pos == in.size(); }
    std::size_t Remaining() const { return in.size() - pos; }

private:
    bool Need(std::size_t n);

    std::span<const std::uint8_t> in;
    std::size_t pos = 0;
    bool failed = false;
};

// Splits a byte stream into frames (kind and body, without the length); a bad length is fatal.
class FrameDecoder {
public:
    enum class Result { Frame, NeedMore, BadLength };

    void Feed(std::span<const std::uint8_t> bytes);
    // On Frame, `frame` views the kind and body until the next call.
    Result Next(std::span<const std::uint8_t>& frame);
    std::size_t Buffered() const { return buffer.size() - start; }
    // Gives the buffer's memory back when nothing is left in it (many idle decoders stay small).
    void Trim();

private:
    std::vector<std::uint8_t> buffer;
    std::size_t start = 0;
};

bool IsValidUtf8(std::string_view s);

} // namespace zuv::session
