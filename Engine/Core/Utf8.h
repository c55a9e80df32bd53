#pragma once
// UTF-8 to code points and back: whole strings for editing text by characters, one code
// point at a time for laying text out.
#include <cstddef>
#include <string>
#include <string_view>

namespace zuv::utf8 {

/// Decodes `s`; malformed bytes are skipped. Returns false when any were.
bool Decode(std::string_view s, std::u32string& out);
/// Decodes the code point at `i` into `c` and moves `i` past it; a malformed byte gives
/// U+FFFD, moves `i` past that byte alone and returns false.
bool Next(std::string_view s, std::size_t& i, char32_t& c);
/// Appends `c`; a surrogate or a value past U+10FFFF is written as U+FFFD.
void Append(std::string& out, char32_t c);
std::string Encode(std::u32string_view s);

/// Whether `c` may change how the text around it is shown: a C0 or C1 control, DEL, a
/// bidirectional mark, embedding, override or isolate, or a line or paragraph separator.
bool IsLayoutControl(char32_t c);
/// `s` without its layout controls and malformed bytes: safe to show in a label whatever
/// sent it (a name from the leaderboard or from another peer).
std::string Displayable(std::string_view s);

}  // namespace zuv::utf8
