#include "Tests/Session/DaemonFixture.h"

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zuv::session::test {

namespace {

std::string DaemonPath()
{
    const char* dir = std::getenv("ZUV_BIN_DIR");
    return std::string(dir ? dir : "build/bin") + "/zuv-sessiond";
}

double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

Daemon::Daemon(std::vector<std::string> extraArgs)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    std::vector<std::string> args = {DaemonPath(), "--port", "0"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const char* logPath = std::getenv("ZUV_SESSIOND_LOG");
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath ? logPath : "/dev/null", O_WRONLY | O_CREAT | O_APPEND, 0600);
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    stdoutFd = fds[0];
    if (rc != 0) {
        pid = -1;
        return;
    }
    std::string line;
    double deadline = Seconds() + 10;
    while (line.find('\n') == std::string::npos && Seconds() < deadline) {
        pollfd p{stdoutFd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buf[128];
        ssize_t n = read(stdoutFd, buf, sizeof buf);
        if (n <= 0)
            break;
        line.append(buf, static_cast<std::size_t>(n));
    }
    const std::string prefix = "listening on 127.0.0.1:";
    if (line.rfind(prefix, 0) == 0)
        port = static_cast<std::uint16_t>(std::atoi(line.c_str() + prefix.size()));
}

Daemon::~Daemon()
{
    Stop();
    if (stdoutFd >= 0)
        close(stdoutFd);
}

bool Daemon::Alive()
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

int Daemon::Stop()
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

RawClient::RawClient(std::uint16_t port, int receiveBufferBytes)
{
    socket.open(asio::ip::tcp::v4());
    if (receiveBufferBytes > 0)
        socket.set_option(asio::socket_base::receive_buffer_size(receiveBufferBytes));
    socket.connect({asio::ip::make_address("127.0.0.1"), port});
    socket.set_option(asio::ip::tcp::no_delay(true));
}

void RawClient::SendBytes(std::span<const std::uint8_t> bytes)
{
    asio::error_code ec;
    asio::write(socket, asio::buffer(bytes.data(), bytes.size()), ec);
    if (ec)
        closed = true;
}

std::optional<Message> RawClient::Next(double timeoutSeconds)
{
    double deadline = Seconds() + timeoutSeconds;
    for (;;) {
        std::span<const std::uint8_t> frame;
        auto r = decoder.Next(frame);
        if (r == FrameDecoder::Result::Frame) {
            auto m = DecodeMessage(frame);
            EXPECT_TRUE(m.has_value());
            return m;
        }
        if (r == FrameDecoder::Result::BadLength || closed)
            return std::nullopt;
        double left = deadline - Seconds();
        if (left <= 0)
            return std::nullopt;
        pollfd p{socket.native_handle(), POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0)
            continue;
        std::uint8_t buf[16384];
        asio::error_code ec;
        std::size_t n = socket.read_some(asio::buffer(buf), ec);
        if (ec) {
            closed = true;
            continue;
        }
        decoder.Feed(std::span(buf, n));
    }
}

bool RawClient::WaitClosed(double timeoutSeconds)
{
    double deadline = Seconds() + timeoutSeconds;
    while (!closed && Seconds() < deadline)
        Next(deadline - Seconds());
    return closed;
}

std::optional<StartResult> RawClient::Join(const std::string& session, bool allowCreate)
{
    Send(Hello{});
    if (!Expect<HelloOk>())
        return std::nullopt;
    Send(StartSession{session, 4, allowCreate, true});
    return Expect<StartResult>();
}

} // namespace zuv::session::test
