#include "Tools/zuv-api/Service/Nickname.h"

#include <cstdint>

namespace ZuvApi {

namespace {

// The code point starting at `position` of valid UTF-8, advancing `position` past it.
char32_t NextCodePoint(std::string_view text, size_t& position) {
    const auto lead = static_cast<unsigned char>(text[position++]);
    const int extra = lead < 0x80 ? 0 : lead < 0xe0 ? 1 : lead < 0xf0 ? 2 : 3;
    char32_t code = extra == 0 ? lead : lead & (0x3f >> extra);
    for (int i = 0; i < extra && position < text.size(); ++i) {
        code = (code << 6) | (static_cast<unsigned char>(text[position++]) & 0x3f);
    }
    return code;
}

bool IsRefusedCharacter(char32_t code) {
    return code < 0x20 || (code >= 0x7f && code <= 0x9f)          // C0 and C1 controls, DEL
           || code == 0x061c || code == 0x200e || code == 0x200f  // direction marks
           || code == 0x2028 || code == 0x2029                    // line and paragraph separators
           || (code >= 0x202a && code <= 0x202e)                  // embeddings and overrides
           || (code >= 0x2066 && code <= 0x2069);                 // isolates
}

}  // namespace

std::optional<std::string> NicknameProblem(std::string_view name) {
    size_t characters = 0;
    for (size_t position = 0; position < name.size();) {
        if (IsRefusedCharacter(NextCodePoint(name, position))) {
            return "username must not contain control or text-direction characters";
        }
        ++characters;
    }
    if (characters > MAX_NICKNAME_CHARACTERS) {
        return "username must be at most " + std::to_string(MAX_NICKNAME_CHARACTERS) + " characters";
    }
    return std::nullopt;
}

}  // namespace ZuvApi
