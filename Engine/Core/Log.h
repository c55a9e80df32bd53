#pragma once
// The engine's log: levels, stderr and an optional file, capture for tests, and
// redaction of registered secrets so no line ever carries a token or credential. Every
// message is one line: control characters (line breaks, ESC, C1 controls) are written
// escaped ("\n", "\x1b", "\u009b"), so text from outside can neither forge a line nor
// send a terminal an escape sequence.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zuv {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    /// Also append every line to this file, created private (0600) and made private when it
    /// already exists (empty path: stop).
    static void SetFile(const std::string& path);
    /// Whether lines go to stderr (on by default; tests turn it down to errors only via ZUV_LOG_QUIET).
    static void SetEcho(bool echo);
    /// Every later line has each occurrence of `secret` replaced by "***" (ignored when shorter than 4).
    static void AddSecret(const std::string& secret);
    static void ClearSecrets();
};

/// How much of a text from outside (a web answer's body) a log line carries.
inline constexpr size_t LOG_EXCERPT_BYTES = 256;

/// `text` whole when short, else its first `LOG_EXCERPT_BYTES` bytes (cut at a character
/// boundary) followed by "... (N bytes)".
std::string LogExcerpt(std::string_view text);

/// Collects every line written while it lives (nested captures all see each line).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines_; }
    bool Contains(std::string_view fragment) const;
    bool ContainsExact(std::string_view text) const;
    int Count(std::string_view fragment) const;
    void Clear() { lines_.clear(); }

private:
    friend class Log;
    std::vector<LogLine> lines_;
};

}  // namespace zuv
