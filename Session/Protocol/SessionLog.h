#pragma once
#include <functional>
#include <string_view>

namespace zuv::session {

enum class LogLevel { Info, Warning, Error };

// Where the session layer writes its log lines; the client binds it to the engine's log.
using LogSink = std::function<void(LogLevel, std::string_view)>;

// Writes to stderr with a level prefix; the default sink of the server and the tests.
void LogToStderr(LogLevel level, std::string_view line);

} // namespace zuv::session
