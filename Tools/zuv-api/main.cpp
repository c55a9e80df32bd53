#include "Tools/zuv-api/Service/ApiServer.h"
#include "Tools/zuv-api/Service/CommandLine.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>

int main(int argc, char** argv)
{
    std::string error;
    const auto config = ZuvApi::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!config) {
        std::fprintf(stderr, "zuv-api: %s\n%s\n", error.c_str(), ZuvApi::USAGE);
        return 2;
    }

    // Idle connections wait in event loops, so the descriptor limit is what bounds them.
    ZuvApi::RaiseDescriptorLimit();

    // Block the stop signals before any thread starts, so that only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    ZuvApi::ApiServer server(*config);
    if (!server.Start(error)) {
        std::fprintf(stderr, "zuv-api: %s\n", error.c_str());
        return 1;
    }
    std::printf("listening on %s:%d\n", server.Host().c_str(), server.Port());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    std::fprintf(stderr, "zuv-api: stopping on signal %d\n", received);
    server.Stop();
    return 0;
}
