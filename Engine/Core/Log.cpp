/*
 * Sends each message to stderr, an optional file and every live LogCapture, all from one shared
 * state. Write first masks the registered secrets and then escapes control characters, so all
 * outputs get the same cleaned text. A secret affects only lines written after it was added.
 */
#include "Engine/Core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace zuv {
namespace {

// Created on first use, which is also when the environment variable is read. `captures` holds
// plain pointers that each LogCapture adds and removes itself.
struct LogState {
    std::FILE* file = nullptr;
    bool echo = std::getenv("ZUV_LOG_QUIET") == nullptr;
    std::vector<std::string> secrets;
    std::vector<LogCapture*> captures;
};

LogState& State() {
    static LogState s;
    return s;
}

std::string Redact(std::string_view text) {
    std::string out(text);
    for (const auto& secret : State().secrets) {
        size_t pos = 0;
        // An empty secret would match at every position and keep this loop running forever; the
        // minimum length in AddSecret rules that out.
        while ((pos = out.find(secret, pos)) != std::string::npos) {
            out.replace(pos, secret.size(), "***");
            // Resumes after the mask, so a search for this secret never starts inside the
            // asterisks just inserted.
            pos += 3;
        }
    }
    return out;
}

// Must recognise the same bytes as Escape, since Write skips Escape when this returns false.
bool NeedsEscape(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) return true;
        if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xa0 &&
            static_cast<unsigned char>(text[i + 1]) >= 0x80)
            return true;
    }
    return false;
}

// C0 controls and DEL as "\n", "\r", "\t" or "\xHH"; the C1 controls U+0080-U+009F (which
// some terminals read as escape sequences) as "\u00HH".
std::string Escape(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            // The high and low half of the byte give one digit each: ESC, 0x1b, becomes "\x1b".
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) < 0xa0) {
            const auto n = static_cast<unsigned char>(text[++i]);
            out += "\\u00";
            out += kHex[n >> 4];
            out += kHex[n & 0xf];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "";
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Error: return "error: ";
    }
    return "";
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    // Redaction comes before escaping, because a secret containing a control character would no
    // longer match once escaped.
    std::string line = s.secrets.empty() ? std::string(text) : Redact(text);
    if (NeedsEscape(line)) line = Escape(line);
    if (s.echo || level == LogLevel::Error) std::fprintf(stderr, "%s%s\n", Prefix(level), line.c_str());
    if (s.file) {
        std::fprintf(s.file, "%s%s\n", Prefix(level), line.c_str());
        // Flushed per line, so lines already written aren't lost in the stdio buffer if the
        // process crashes.
        std::fflush(s.file);
    }
    for (LogCapture* c : s.captures) c->lines_.push_back({level, line});
}

void Log::SetFile(const std::string& path) {
    LogState& s = State();
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    if (path.empty()) return;
    // The mode given here applies only when the file is created, hence the fchmod for an existing
    // one. O_NOFOLLOW makes the open fail if the path's last part is a symbolic link; after a
    // failure logging goes on without a file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    ::fchmod(fd, 0600);
    s.file = ::fdopen(fd, "a");
    // fdopen takes over the descriptor only on success.
    if (!s.file) ::close(fd);
}

std::string LogExcerpt(std::string_view text) {
    if (text.size() <= LOG_EXCERPT_BYTES) return std::string(text);
    // Secrets go before the cut: a secret the cut split would no longer match whole when the
    // line is written, and its first part would reach the log.
    const std::string redacted = State().secrets.empty() ? std::string(text) : Redact(text);
    // Masking can shorten the text enough to fit: 300 bytes with one 60-byte secret become 243 and
    // are returned whole.
    if (redacted.size() <= LOG_EXCERPT_BYTES) return redacted;
    // `redacted[cut]` is the first byte dropped. With a three-byte character at 255 to 257, byte
    // 256 is a continuation byte, so the cut moves back to 255 and the whole character goes.
    size_t cut = LOG_EXCERPT_BYTES;
    // Back off over continuation bytes so that a character is never split.
    while (cut > 0 && (static_cast<unsigned char>(redacted[cut]) & 0xc0) == 0x80) --cut;
    // The count is the size of the original text, before masking.
    return redacted.substr(0, cut) + "... (" + std::to_string(text.size()) + " bytes)";
}

void Log::SetEcho(bool echo) { State().echo = echo; }

void Log::AddSecret(const std::string& secret) {
    if (secret.size() < 4) return;
    auto& v = State().secrets;
    if (std::find(v.begin(), v.end(), secret) == v.end()) v.push_back(secret);
}

void Log::ClearSecrets() { State().secrets.clear(); }

LogCapture::LogCapture() { State().captures.push_back(this); }

LogCapture::~LogCapture() {
    auto& v = State().captures;
    // Removes by pointer, so captures may end in any order.
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

bool LogCapture::ContainsExact(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; });
}

// Counts matching lines, not occurrences: a line holding the fragment twice adds one.
int LogCapture::Count(std::string_view fragment) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; }));
}

}  // namespace zuv
