/*
 * Checks and decodes received bytes: a frame becomes a typed Message through the field
 * declarations in the header, and a call's payload is matched against its declared parameters.
 */
#include "Session/Protocol/Messages.h"

namespace zuv::session {

bool PayloadMatches(const CallDecl& decl, std::span<const std::uint8_t> payload)
{
    if (payload.size() > MAX_CALL_PAYLOAD_BYTES)
        return false;
    WireReader r(payload);
    for (ParamType p : decl.params) {
        switch (p) {
        case ParamType::Int:
            r.I32();
            break;
        case ParamType::String: {
            std::int32_t n = r.I32();
            if (n < 0 || static_cast<std::size_t>(n) > r.Remaining())
                return false;
            auto bytes = r.Bytes(static_cast<std::size_t>(n));
            if (!IsValidUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
                return false;
            break;
        }
        case ParamType::IntArray: {
            std::int32_t n = r.I32();
            // Dividing the remaining bytes avoids an overflowing product: with 10 left, 10 / 4 =
            // 2, so a count of 3 is refused.
            if (n < 0 || static_cast<std::size_t>(n) > r.Remaining() / 4)
                return false;
            r.Bytes(static_cast<std::size_t>(n) * 4);
            break;
        }
        }
        if (!r.Ok())
            return false;
    }
    // Leftover bytes fail too, so a call without parameters matches only an empty payload.
    return r.Ok() && r.AtEnd();
}

std::optional<Message> DecodeMessage(std::span<const std::uint8_t> frame)
{
    // Has to come first, as both subspan(1) and frame[0] need at least one byte.
    if (frame.empty())
        return std::nullopt;
    WireReader r(frame.subspan(1));
    switch (frame[0]) {
#define ZUV_SESSION_DECODE_CASE(M) \
    case M::KIND: { \
        M m; \
        if (!DecodeBody(r, m) || !r.AtEnd()) \
            return std::nullopt; \
        return Message(std::move(m)); \
    }
        ZUV_SESSION_MESSAGES(ZUV_SESSION_DECODE_CASE)
#undef ZUV_SESSION_DECODE_CASE
    default:
        return std::nullopt;
    }
}

const char* MessageName(std::uint8_t kind)
{
    switch (kind) {
#define ZUV_SESSION_NAME_CASE(M) \
    case M::KIND: \
        return #M;
        // Names are spelled as in the list, so kind 10 gives "PlayerJoined" although that type is
        // an alias of PlayerNotice.
        ZUV_SESSION_MESSAGES(ZUV_SESSION_NAME_CASE)
#undef ZUV_SESSION_NAME_CASE
    default:
        return "unknown";
    }
}

} // namespace zuv::session
