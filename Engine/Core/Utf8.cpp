/*
 * Turns UTF-8 bytes into code points and back. Next holds the validation, and Decode and
 * Displayable both loop over it, so a malformed byte costs one position and reading resumes at the
 * byte after it. Append is the matching encoder, which Encode and Displayable use to build their
 * results.
 */
#include "Engine/Core/Utf8.h"

namespace zuv::utf8 {

namespace {
constexpr char32_t kReplacement = 0xFFFD;
}

// Needs `i < s.size()`, since the lead byte is read before any length check. For E2 82 AC the lead
// gives 0x2, then 0x82 and finally 0x20AC, and `i` moves by 3.
bool Next(std::string_view s, std::size_t& i, char32_t& c) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int len = 0;
    c = 0;
    if (b0 < 0x80) {
        len = 1;
        c = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        c = b0 & 0x07;
    }
    // A stray continuation byte or a lead of 0xF8 and up leaves `len` at 0; a sequence cut off by
    // the end fails here, before its missing bytes are read.
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        ok = (b & 0xC0) == 0x80;
        c = (c << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // `kMin` is indexed by length: C0 80 decodes to 0 in two bytes, below 0x80, so it is refused.
    if (ok && (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
    if (!ok) {
        c = kReplacement;
        ++i;
        return false;
    }
    i += len;
    return true;
}

// Appends to `out` without clearing it first.
bool Decode(std::string_view s, std::u32string& out) {
    bool clean = true;
    std::size_t i = 0;
    while (i < s.size()) {
        char32_t c;
        if (Next(s, i, c))
            out.push_back(c);
        else
            clean = false;
    }
    return clean;
}

void Append(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string Encode(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) Append(out, c);
    return out;
}

bool IsLayoutControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string Displayable(std::string_view s) {
    std::string out;
    // Enough for the whole result, as a kept code point is written back in as many bytes as it was
    // read from.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t c = 0;
        if (Next(s, i, c) && !IsLayoutControl(c)) Append(out, c);
    }
    return out;
}

}  // namespace zuv::utf8
