// The log keeps one event on one line whatever the text holds, never passes a terminal an
// escape sequence, cuts long bodies to a short excerpt and keeps its file private.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "Engine/Core/Log.h"
#include "Tests/Engine/Platform/TempDir.h"

namespace zuv {
namespace {

using testing::ModeOf;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Feeds awkward text to the log and checks exactly what comes out, either in memory through
// LogCapture or in a real file read back from a temporary directory. Registered secrets belong to
// the log itself, not to a capture, so a test that adds some clears them before its checks. Text
// passes through redaction first and escaping second, and LogExcerpt redacts before it cuts.
TEST(Log, ControlCharactersAreWrittenVisibly) {
    struct Case {
        const char* name;
        std::string text;
        std::string line;
    };
    // The NUL case passes a length of 4 because a plain literal would end at its NUL. The C1
    // literal is split in two because the compiler would read the 31 after \x9B as more hex
    // digits. A backslash already in the text stays single, and an incomplete UTF-8 sequence
    // passes unchanged.
    const Case cases[] = {
        {"a forged line", "Server Version: 1.0.0\nerror: Fetch Gems Failed: INJECTED",
         "Server Version: 1.0.0\\nerror: Fetch Gems Failed: INJECTED"},
        {"carriage return and tab", "a\r\nb\tc", "a\\r\\nb\\tc"},
        {"terminal escape sequences", "\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
        {"NUL and DEL", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
        {"a C1 control sequence introducer",
         "\xC2\x9B"
         "31m",
         "\\u009b31m"},
        {"letters, no-break space and Sinhala stay", "h\xC3\xA9 \xC2\xA0\xE0\xB6\xB1 \\n",
         "h\xC3\xA9 \xC2\xA0\xE0\xB6\xB1 \\n"},
        {"a lone lead byte at the end", "x\xC2", "x\xC2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Log::Info(c.text);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].text, c.line);
    }
}

TEST(Log, SecretsAreRedactedBeforeEscaping) {
    // This secret holds a newline. Were escaping to run first, the newline would become a
    // backslash and an n, and the secret would no longer match.
    Log::AddSecret("tok-\n0123456789");
    Log::AddSecret("tok-abcdefghij");
    LogCapture log;
    Log::Warning("a tok-\n0123456789 b\ntok-abcdefghij");
    Log::ClearSecrets();
    EXPECT_TRUE(log.ContainsExact("a *** b\\n***"));
}

TEST(Log, AnExcerptsCutNeverLeavesPartOfASecret) {
    Log::AddSecret("tok-abcdefghij");
    // Redaction turns the 14-byte token into ***, so the last six bytes before the cut are
    // "***tai". Cutting first would leave "tok-ab", which no longer matches the secret. The size
    // reported is that of the text before redaction.
    LogCapture log;
    // An answer echoing the token across the excerpt's cut.
    Log::Info("Gem Response: " + LogExcerpt(std::string(LOG_EXCERPT_BYTES - 6, 'a') + "tok-abcdefghij" + "tail"));
    // Cleared before the ASSERT, which leaves the test when it fails and would keep the secret for
    // later tests.
    Log::ClearSecrets();
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "Gem Response: " + std::string(LOG_EXCERPT_BYTES - 6, 'a') + "***tai... (" +
                                       std::to_string(LOG_EXCERPT_BYTES - 6 + 14 + 4) + " bytes)");
}

TEST(Log, TheFileHoldsOneLinePerEventAndIsPrivate) {
    TempDir tmp;
    const std::filesystem::path file = tmp / "client.log";
    const std::filesystem::path old = tmp / "old.log";
    // A file that already exists with wider permissions must be narrowed to 0600 and appended to,
    // keeping its earlier line.
    WriteFile(old, "earlier\n");
    std::filesystem::permissions(old, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                          std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    for (const auto& path : {file, old}) {
        SCOPED_TRACE(path.filename().string());
        Log::SetFile(path.string());
        Log::Error("Fetch Gems Failed: x\nerror: INJECTED\r\x1b[0m");
        Log::Info("next");
        Log::SetFile("");
        EXPECT_EQ(ModeOf(path), 0600u);
        const std::string text = ReadFile(path);
        EXPECT_TRUE(text.ends_with("error: Fetch Gems Failed: x\\nerror: INJECTED\\r\\x1b[0m\nnext\n")) << text;
        EXPECT_EQ(text.find('\x1b'), std::string::npos);
    }
    const std::string created = ReadFile(file);
    EXPECT_EQ(std::count(created.begin(), created.end(), '\n'), 2) << "two events, two lines";
}

TEST(Log, ExcerptsCutLongTextsAtACharacterBoundary) {
    EXPECT_EQ(LogExcerpt("{\"coin\":5}"), "{\"coin\":5}");
    const std::string exact(LOG_EXCERPT_BYTES, 'a');
    EXPECT_EQ(LogExcerpt(exact), exact);
    const std::string big = "{\"coin\":5,\"pad\":\"" + std::string(600000 - 19, 'x') + "\"}";
    ASSERT_EQ(big.size(), 600000u);
    EXPECT_EQ(LogExcerpt(big), big.substr(0, LOG_EXCERPT_BYTES) + "... (600000 bytes)");
    // A three-byte letter that would straddle the cut is left out whole.
    const std::string sinhala = std::string(LOG_EXCERPT_BYTES - 1, 'a') + "\xE0\xB6\xB1" + "tail";
    // The letter would fill the last byte of the excerpt and two beyond it, so the cut moves back
    // by one byte.
    EXPECT_EQ(LogExcerpt(sinhala),
              std::string(LOG_EXCERPT_BYTES - 1, 'a') + "... (" + std::to_string(sinhala.size()) + " bytes)");
}

}  // namespace
}  // namespace zuv
