#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zuv::session {

// A zuv-sessiond child process on 127.0.0.1 with an ephemeral port, for tests and benchmarks.
// The binary is found in $ZUV_BIN_DIR (else build/bin); its stderr goes to $ZUV_SESSIOND_LOG or nowhere.
struct DaemonOptions {
    std::vector<std::string> args;
    // Where its stderr goes; empty: $ZUV_SESSIOND_LOG or nowhere.
    std::string logPath;
    // Descriptor limits it starts with (0: inherited).
    long softDescriptors = 0;
    long hardDescriptors = 0;
};

class DaemonProcess {
public:
    explicit DaemonProcess(std::vector<std::string> extraArgs = {});
    explicit DaemonProcess(const DaemonOptions& options);
    ~DaemonProcess();
    DaemonProcess(const DaemonProcess&) = delete;
    DaemonProcess& operator=(const DaemonProcess&) = delete;

    bool Ready() const { return port != 0; }
    std::uint16_t Port() const { return port; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port); }
    bool Alive();
    // Sends SIGTERM and waits at most 5 s; the exit status, or -1 when it had to be killed.
    int Stop();
    int Pid() const { return pid; }
    // Resident memory in KiB and CPU seconds used so far, from /proc.
    long RssKb() const;
    double CpuSeconds() const;

private:
    int pid = -1;
    std::uint16_t port = 0;
};

} // namespace zuv::session
