#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace zuv::session {

enum class LogLevel { Info, Warning, Error };

// Where the session layer writes its log lines; the client binds it to the engine's log.
using LogSink = std::function<void(LogLevel, std::string_view)>;

// Writes to stderr with a level prefix, as one line (see OneLine); the default sink of the
// server and the tests.
void LogToStderr(LogLevel level, std::string_view line);

// A log line as it may be written: a line's text holds names clients chose, so C0 controls and
// DEL become "\n", "\r", "\t" or "\xHH" and the C1 controls (U+0080-U+009F, which some terminals
// read as escape sequences) "\u00HH". No client can forge a line or drive the reader's terminal.
std::string OneLine(std::string_view line);

} // namespace zuv::session
