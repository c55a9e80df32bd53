/*
 * Masks each line once and sends the same result to stderr, an optional file and every live
 * capture. All of them hang off one function-local state, created on first use. A capture
 * registers its own address when constructed and removes it when destroyed, so it must stay at one
 * address in between.
 */
#include "Engine/Core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>

namespace zuv {
namespace {

struct LogState {
    std::FILE* file = nullptr;
    // The variable's presence is what counts, not its value, and it is read only once, when the
    // state is created.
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
        while ((pos = out.find(secret, pos)) != std::string::npos) {
            out.replace(pos, secret.size(), "***");
            // Resumes after the mask, so a match at 10 continues at 13 and the inserted asterisks
            // are not searched again for this secret.
            pos += 3;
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
    const std::string line = s.secrets.empty() ? std::string(text) : Redact(text);
    // Errors reach stderr even with echo off.
    if (s.echo || level == LogLevel::Error) std::fprintf(stderr, "%s%s\n", Prefix(level), line.c_str());
    if (s.file) {
        std::fprintf(s.file, "%s%s\n", Prefix(level), line.c_str());
        // Flushing per line keeps lines already written from being lost in the stdio buffer if the
        // process dies.
        std::fflush(s.file);
    }
    for (LogCapture* c : s.captures) c->lines_.push_back({level, line});
}

void Log::SetFile(const std::string& path) {
    LogState& s = State();
    if (s.file) std::fclose(s.file);
    // If opening fails the pointer is null, and Write simply skips the file.
    s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

void Log::SetEcho(bool echo) { State().echo = echo; }

void Log::AddSecret(const std::string& secret) {
    // The minimum also keeps out the empty string, which Redact would match at every position
    // without ever finishing.
    if (secret.size() < 4) return;
    auto& v = State().secrets;
    if (std::find(v.begin(), v.end(), secret) == v.end()) v.push_back(secret);
}

void Log::ClearSecrets() { State().secrets.clear(); }

LogCapture::LogCapture() { State().captures.push_back(this); }

LogCapture::~LogCapture() {
    auto& v = State().captures;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

// Stored text is already masked and carries no level prefix, so compare without "error: ".
bool LogCapture::ContainsExact(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; });
}

// Counts matching lines, not occurrences: a line holding the fragment twice adds 1.
int LogCapture::Count(std::string_view fragment) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; }));
}

}  // namespace zuv
