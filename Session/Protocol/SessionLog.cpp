/*
 * Prints each log line to stderr behind its level prefix, by explicit length because a string_view
 * needs no terminator.
 */
#include "Session/Protocol/SessionLog.h"

#include <cstdio>

namespace zuv::session {

void LogToStderr(LogLevel level, std::string_view line)
{
    const char* prefix = level == LogLevel::Info ? "" : level == LogLevel::Warning ? "warning: " : "error: ";
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
}

} // namespace zuv::session
