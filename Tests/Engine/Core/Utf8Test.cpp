// Decoding that skips or replaces what is malformed, and encoding that never writes it.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/Utf8.h"

namespace zuv {
namespace {

// The two expected strings differ in length by the number of malformed bytes, since Next yields a
// U+FFFD where Decode yields nothing. The test derives both the clean flag and the malformed count
// from that, so a new row needs no further column.
struct DecodeCase {
    const char* name;
    std::string in;
    std::u32string skipped;   // what Decode keeps
    std::u32string replaced;  // what Next gives, one U+FFFD per malformed byte
};

// Literals are split where a hex digit follows an escape: "\xC3A" would be read as one escape, not
// as a byte and the letter A. Example row: in "a\xE0\xB7" the lead byte E0 asks for two
// continuation bytes and gets one, so Decode keeps 1 character, Next gives 3, and 2 count as
// malformed.
const DecodeCase kDecodeCases[] = {
    {"AsciiAndLatin", "h\xC3\xA9llo", U"h\u00E9llo", U"h\u00E9llo"},
    {"SinhalaWithJoiner", "\xE0\xB7\x81\xE0\xB7\x8A\xE2\x80\x8D\xE0\xB6\xBB", U"\u0DC1\u0DCA\u200D\u0DBB",
     U"\u0DC1\u0DCA\u200D\u0DBB"},
    {"FourBytesAndTheLastCodePoint", "\xF0\x9F\x82\xA1\xF4\x8F\xBF\xBF", U"\U0001F0A1\U0010FFFF",
     U"\U0001F0A1\U0010FFFF"},
    {"CutShortAtTheEnd", "a\xE0\xB7", U"a", U"a\uFFFD\uFFFD"},
    {"BrokenSequenceKeepsTheNextCharacter", "\xC3" "A", U"A", U"\uFFFDA"},
    {"LoneContinuationAndInvalidBytes", "\x80" "b\xFF\xFE", U"b", U"\uFFFDb\uFFFD\uFFFD"},
    {"OverlongSlashIsNoSlash", "\xC0\xAF" "etc", U"etc", U"\uFFFD\uFFFDetc"},
    {"OverlongThreeBytes", "\xE0\x80\xAF", U"", U"\uFFFD\uFFFD\uFFFD"},
    {"Surrogate", "x\xED\xA0\x80y", U"xy", U"x\uFFFD\uFFFD\uFFFDy"},
    {"PastTheLastCodePoint", "\xF4\x90\x80\x80", U"", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"ReplacementCharacterItselfIsValid", "\xEF\xBF\xBD", U"\uFFFD", U"\uFFFD"},
};

TEST(Utf8, DecodeSkipsAndNextReplacesEachMalformedByte) {
    for (const DecodeCase& c : kDecodeCases) {
        SCOPED_TRACE(c.name);
        std::u32string skipped;
        const bool clean = utf8::Decode(c.in, skipped);
        EXPECT_EQ(skipped, c.skipped);
        // A genuine U+FFFD in the input stands in both strings, so that row still counts as clean.
        EXPECT_EQ(clean, c.skipped == c.replaced);

        std::u32string replaced;
        size_t malformed = 0;
        // No increment here: Next moves i itself, and must do so on malformed input too or this
        // loop would not end.
        for (size_t i = 0; i < c.in.size();) {
            char32_t cp = 0;
            if (!utf8::Next(c.in, i, cp)) ++malformed;
            replaced.push_back(cp);
        }
        EXPECT_EQ(replaced, c.replaced);
        EXPECT_EQ(malformed, c.replaced.size() - c.skipped.size());
    }
}

TEST(Utf8, DisplayableTextKeepsNoLayoutControls) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    // The joiner U+200D stays because Sinhala text needs it, while its neighbours U+200E and
    // U+200F go. Of an escape sequence only the control byte is dropped, so "[2J" remains as plain
    // text.
    const Case cases[] = {
        {"PlainAndSinhalaKept", "Nimal \xE0\xB6\xB1\xE2\x80\x8D", "Nimal \xE0\xB6\xB1\xE2\x80\x8D"},
        {"LineBreaksTabsAndEscape", "Ni\nmal\r\t\x1b[2J", "Nimal[2J"},
        {"DeleteAndC1Controls",
         "a\x7f\xC2\x85\xC2\x9B"
         "b\xC2\xA0",
         "ab\xC2\xA0"},
        {"RightToLeftOverrideAndEmbeddings", "\xE2\x80\xAEgnp.exe\xE2\x80\xAA\xE2\x80\xAC", "gnp.exe"},
        {"IsolatesAndMarks", "\xE2\x81\xA6x\xE2\x81\xA9\xE2\x80\x8E\xE2\x80\x8F\xD8\x9Cy", "xy"},
        {"LineAndParagraphSeparators",
         "a\xE2\x80\xA8"
         "b\xE2\x80\xA9",
         "ab"},
        {"MalformedBytesDropped",
         "a\xFF\xC3"
         "b",
         "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8::Displayable(c.in), c.out);
    }
}

TEST(Utf8, AppendWritesOnlyValidUtf8) {
    struct Case {
        char32_t cp;
        std::string out;
    };
    const Case cases[] = {
        {U'A', "A"},
        {0xE9, "\xC3\xA9"},
        {0x0DC1, "\xE0\xB7\x81"},
        {0x1F0A1, "\xF0\x9F\x82\xA1"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"},
        {0xDFFF, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
        {0xFFFFFFFF, "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        std::string out;
        utf8::Append(out, c.cp);
        EXPECT_EQ(out, c.out) << std::hex << static_cast<unsigned long>(c.cp);
    }
    // Only rows that decode cleanly can make the round trip, as skipped bytes are lost.
    for (const DecodeCase& c : kDecodeCases) {
        std::u32string cps;
        if (utf8::Decode(c.in, cps)) {
            EXPECT_EQ(utf8::Encode(cps), c.in) << c.name << " comes back unchanged";
        }
    }
}

}  // namespace
}  // namespace zuv
