/*
 * Writes log lines to stderr after OneLine has escaped the control characters in them, so one call
 * gives one line of output.
 */
#include "Session/Protocol/SessionLog.h"

#include <cstdio>

namespace zuv::session {

std::string OneLine(std::string_view line) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        const auto next = i + 1 < line.size() ? static_cast<unsigned char>(line[i + 1]) : 0;
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c == 0x7f)
            out += {'\\', 'x', hex[c >> 4], hex[c & 0xf]};
        else if (c == 0xc2 && next >= 0x80 && next < 0xa0) {
            out += {'\\', 'u', '0', '0', hex[next >> 4], hex[next & 0xf]};
            ++i;
        } else
            out += static_cast<char>(c);
    }
    return out;
}

void LogToStderr(LogLevel level, std::string_view line)
{
    const char* prefix = level == LogLevel::Info ? "" : level == LogLevel::Warning ? "warning: " : "error: ";
    std::string text = OneLine(line);
    std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
}

} // namespace zuv::session
