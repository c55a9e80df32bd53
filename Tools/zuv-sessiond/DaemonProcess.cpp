#include "Tools/zuv-sessiond/DaemonProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zuv::session {

namespace {

double Seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

} // namespace

DaemonProcess::DaemonProcess(std::vector<std::string> extraArgs)
    : DaemonProcess(DaemonOptions{std::move(extraArgs), {}, 0, 0}) {}

DaemonProcess::DaemonProcess(const DaemonOptions& options) {
    const char* dir = std::getenv("ZUV_BIN_DIR");
    std::vector<std::string> args = {std::string(dir ? dir : "build/bin") + "/zuv-sessiond", "--port", "0"};
    args.insert(args.end(), options.args.begin(), options.args.end());
    if (options.softDescriptors || options.hardDescriptors) {
        // The shell sets the limits (the soft one first, never above the hard one), then becomes the daemon.
        long soft = options.softDescriptors ? options.softDescriptors : options.hardDescriptors;
        std::string script = "ulimit -S -n " + std::to_string(soft) + " && ";
        if (options.hardDescriptors) script += "ulimit -H -n " + std::to_string(options.hardDescriptors) + " && ";
        script += "exec \"$0\" \"$@\"";
        args.insert(args.begin(), {"/bin/sh", "-c", script});
    }
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0)
        return;
    const char* logPath = options.logPath.empty() ? std::getenv("ZUV_SESSIOND_LOG") : options.logPath.c_str();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath ? logPath : "/dev/null", O_WRONLY | O_CREAT | O_APPEND, 0600);
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        pid = -1;
        close(fds[0]);
        return;
    }
    std::string line;
    double deadline = Seconds() + 10;
    while (line.find('\n') == std::string::npos && Seconds() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buf[128];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        line.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    const std::string prefix = "listening on 127.0.0.1:";
    if (line.rfind(prefix, 0) == 0)
        port = static_cast<std::uint16_t>(std::atoi(line.c_str() + prefix.size()));
}

DaemonProcess::~DaemonProcess() { Stop(); }

bool DaemonProcess::Alive()
{
    if (pid <= 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return false;
    }
    return true;
}

int DaemonProcess::Stop()
{
    if (pid <= 0)
        return -1;
    kill(pid, SIGTERM);
    double deadline = Seconds() + 5;
    int status = 0;
    while (Seconds() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        poll(nullptr, 0, 10);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    pid = -1;
    return -1;
}

long DaemonProcess::RssKb() const
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (f >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            f >> kb;
            return kb;
        }
        f.ignore(1 << 20, '\n');
    }
    return 0;
}

double DaemonProcess::CpuSeconds() const
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), {});
    auto close = s.rfind(')');
    if (close == std::string::npos)
        return 0;
    // Fields after the command: state is the first; utime and stime are the 12th and 13th.
    std::vector<std::string> fields;
    for (std::size_t pos = close + 2; pos < s.size();) {
        auto next = s.find(' ', pos);
        fields.push_back(s.substr(pos, next - pos));
        if (next == std::string::npos)
            break;
        pos = next + 1;
    }
    if (fields.size() < 13)
        return 0;
    return (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

} // namespace zuv::session
