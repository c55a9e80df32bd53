#pragma once
// UTF-8 to code points and back, for editing text by characters.
#include <string>
#include <string_view>

namespace zuv::utf8 {

/// Decodes `s`; malformed bytes are skipped. Returns false when any were.
bool Decode(std::string_view s, std::u32string& out);
void Append(std::string& out, char32_t c);
std::string Encode(std::u32string_view s);

}  // namespace zuv::utf8
