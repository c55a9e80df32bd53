// zuv-sessiond: the session server on one event loop.
#include "Session/Transport/TcpSessionServer.h"

#include <asio.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace zuv::session;

void Usage()
{
    std::fprintf(
        stderr,
        "usage: zuv-sessiond [--host H] --port P [--output-cap-kib N] [--idle-timeout S] [--max-connections N]\n");
}

bool ParseNumber(const char* text, long long min, long long max, long long& out)
{
    const char* end = text + std::strlen(text);
    // Parsing stops at the first character that cannot belong to the number, so p == end rejects
    // "80x" although 80 was read. Empty or overflowing text sets ec.
    auto [p, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && p == end && out >= min && out <= max;
}

void LogLine(LogLevel level, std::string_view line)
{
    LogToStderr(level, line);
    std::fflush(stderr);
}

// Raises the soft descriptor limit to the hard one and keeps the connection limit below what the
// descriptors allow, with room for the listener, the log and connections still closing, so that a
// client past it gets the server's own "server full" and accept does not run out of descriptors.
void FitDescriptors(ServerLimits& limits, bool explicitMax) {
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) != 0) return;
    rlim_t soft = r.rlim_cur;
    if (r.rlim_cur < r.rlim_max) {
        rlimit raised = r;
        raised.rlim_cur = r.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) r = raised;
    }
    rlim_t descriptors = std::min<rlim_t>(r.rlim_cur, 1u << 24);
    std::size_t reserve = std::max<std::size_t>(16, static_cast<std::size_t>(descriptors) / 10);
    std::size_t allowed = descriptors > reserve ? static_cast<std::size_t>(descriptors) - reserve : 1;
    std::string line = "descriptors: " + std::to_string(descriptors) +
                       (soft != r.rlim_cur ? " (soft limit raised from " + std::to_string(soft) + ")" : std::string());
    if (limits.maxConnections > allowed && explicitMax) {
        LogLine(LogLevel::Warning, line + "; --max-connections " + std::to_string(limits.maxConnections) +
                                       " is over the " + std::to_string(allowed) +
                                       " they allow, so accept may run out of descriptors");
        return;
    }
    limits.maxConnections = std::min(limits.maxConnections, allowed);
    LogLine(LogLevel::Info, line + "; at most " + std::to_string(limits.maxConnections) + " connections");
}

} // namespace

int main(int argc, char** argv)
{
    TcpServerOptions options;
    bool havePort = false;
    bool explicitMax = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        long long n = 0;
        if (i + 1 >= argc) {
            Usage();
            return 2;
        }
        const char* value = argv[++i];
        if (arg == "--host") {
            options.host = value;
        } else if (arg == "--port" && ParseNumber(value, 0, 65535, n)) {
            options.port = static_cast<std::uint16_t>(n);
            havePort = true;
        } else if (arg == "--output-cap-kib" && ParseNumber(value, 1, 1 << 20, n)) {
            options.outputCapBytes = static_cast<std::size_t>(n) * 1024;
        } else if (arg == "--idle-timeout" && ParseNumber(value, 1, 3600, n)) {
            options.limits.idleTimeoutSeconds = static_cast<double>(n);
        } else if (arg == "--max-connections" && ParseNumber(value, 1, 1 << 24, n)) {
            options.limits.maxConnections = static_cast<std::size_t>(n);
            explicitMax = true;
        } else {
            Usage();
            return 2;
        }
    }
    if (!havePort) {
        Usage();
        return 2;
    }

    FitDescriptors(options.limits, explicitMax);
    asio::io_context io(1);
    TcpSessionServer server(io, options, LogLine);
    if (!server.Start())
        return 1;
    auto endpoint = server.LocalEndpoint();
    std::printf("listening on %s:%u\n", endpoint.address().to_string().c_str(), static_cast<unsigned>(endpoint.port()));
    std::fflush(stdout);

    asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&](const asio::error_code& ec, int signal) {
        if (ec)
            return;
        LogLine(LogLevel::Info, std::string("stopping on ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
        server.Stop();
        io.stop();
    });
    io.run();
    LogLine(LogLevel::Info, "stopped");
    return 0;
}
