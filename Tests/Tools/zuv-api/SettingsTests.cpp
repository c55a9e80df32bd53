/*
 * Tests the settings route and the command-line parser in-process, then runs the built binary as a
 * child process to check its first output line, its exit status and what its database holds after
 * a SIGKILL. The in-process tests turn arguments into a config, pass it to StartServer and query
 * through Client(). The process tests start the binary on port 0, so they must read the chosen
 * port from the child's first stdout line before they can connect.
 */
#include "Tests/Tools/zuv-api/ApiFixture.h"
#include "Tools/zuv-api/Service/CommandLine.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace ZuvApiTest {
namespace {

using SettingsTest = ApiFixture;

std::optional<ZuvApi::ApiConfig> Parse(std::vector<std::string> args)
{
    // The message is dropped here; callers see only whether a config came back.
    std::string error;
    return ZuvApi::ParseCommandLine(args, error);
}

TEST_F(SettingsTest, AnswersTheVersionAndFlagOfTheCommandLine)
{
    struct Case {
        std::vector<std::string> args;
        std::string version;
        bool updateRequired;
    };
    // The last case puts the flag first, which shows that --update-required takes no value and
    // that option order does not matter.
    const std::vector<Case> cases = {
        {{"--port", "0", "--db", "x.db"}, "1.0.0", false},
        {{"--port", "0", "--db", "x.db", "--app-version", "2.3.1"}, "2.3.1", false},
        {{"--update-required", "--port", "0", "--db", "x.db", "--app-version", "1.2"}, "1.2", true},
    };
    const std::string token = "local-settings-token";
    for (const Case& c : cases) {
        const auto config = Parse(c.args);
        ASSERT_TRUE(config);
        StartServer(*config);
        const Answer answer = Client().Get(SETTINGS_PATH, &token);
        ASSERT_EQ(answer.status, 200) << answer.body;
        const Json body = answer.Parsed();
        EXPECT_EQ(body["success"], true);
        const Json& data = body["data"];
        EXPECT_TRUE(data["app_id"].is_number_integer());
        EXPECT_TRUE(data["app_name"].is_string());
        EXPECT_EQ(data["android_version"], c.version);
        EXPECT_EQ(data["ios_version"], c.version);
        EXPECT_EQ(data["update_required"], c.updateRequired);
    }
}

TEST_F(SettingsTest, AcceptsOnlyTheConfiguredCredential)
{
    const auto config = Parse({"--port", "0", "--db", "x.db", "--settings-token", "s3cret"});
    ASSERT_TRUE(config);
    StartServer(*config);
    const std::string right = "s3cret";
    const std::string wrong = "local-settings-token";
    // The right credential is a prefix of this one, so a comparison that stopped at the shorter
    // length would be caught.
    const std::string longer = "s3cret2";
    const std::string empty;
    EXPECT_EQ(Client().Get(SETTINGS_PATH, &right).status, 200);
    // The cast gives the null entry the same pointer type as the others; a bare nullptr would stop
    // the list's element type from being deduced.
    for (const std::string* token : {&wrong, &longer, &empty, static_cast<const std::string*>(nullptr)}) {
        const Answer answer = Client().Get(SETTINGS_PATH, token);
        EXPECT_EQ(answer.status, 401) << (token ? *token : "no header");
        EXPECT_FALSE(answer.Parsed().contains("data"));
    }
    const Account user = Client().Login("Nimal");
    // Login's token works on the user routes, while Settings compares only with the configured
    // credential.
    EXPECT_EQ(Client().Get(SETTINGS_PATH, &user.token).status, 401) << "a user token is not the settings credential";
}

TEST(CommandLine, RefusesIncompleteOrUnknownArguments)
{
    // Each list breaks one rule: nothing given, no port, no database, a port that is not a number,
    // one above 65535, a negative one, an option without its value, an unknown option, and an
    // empty credential.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--db", "x.db"},
        {"--port", "0"},
        {"--port", "eighty", "--db", "x.db"},
        {"--port", "70000", "--db", "x.db"},
        {"--port", "-1", "--db", "x.db"},
        {"--port", "0", "--db"},
        {"--port", "0", "--db", "x.db", "--verbose"},
        {"--port", "0", "--db", "x.db", "--settings-token", ""},
    };
    for (const auto& args : cases) {
        std::string error;
        EXPECT_FALSE(ZuvApi::ParseCommandLine(args, error));
        EXPECT_FALSE(error.empty());
    }
    const auto config = Parse({"--port", "8620", "--db", "x.db", "--host", "0.0.0.0"});
    ASSERT_TRUE(config);
    EXPECT_EQ(config->port, 8620);
    EXPECT_EQ(config->host, "0.0.0.0");
    EXPECT_EQ(config->settingsToken, "local-settings-token");
}

// The zuv-api binary in a child process, its stdout read through a pipe.
class ApiProcess {
public:
    // When pipe or posix_spawn fails, pid stays or becomes -1, so a test must check Started()
    // before it relies on the child.
    explicit ApiProcess(const std::vector<std::string>& args)
    {
        const std::string binary = ZUV_API_BINARY;
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // File actions run in the child in the order they are added: the write end becomes stdout,
        // then the child's copy of the read end is closed.
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv = {const_cast<char*>(binary.c_str())};
        for (const std::string& arg : args) {
            // posix_spawn takes non-const pointers. They point into the caller's strings, which
            // outlive the call.
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        // posix_spawn returns an error number, and pid's value is then unspecified, hence the
        // reset to -1.
        if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        // The parent has to drop its write end, or read would never report end of file once the
        // child exits, and FirstLine would wait out its full ten seconds.
        close(fds[1]);
        out = fds[0];
    }

    ~ApiProcess()
    {
        // StopWith sets pid to -1 once it has reaped the child. Without this test, kill(-1,
        // SIGKILL) would go to every process the user may signal.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0) {
            close(out);
        }
    }

    bool Started() const { return pid > 0; }

    // The first stdout line, waiting at most ten seconds for it.
    std::string FirstLine()
    {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Polling in 100 ms slices rechecks the deadline even when the child stays silent. The
        // result keeps the newline and any bytes read after it; a child that exits without writing
        // gives an empty string.
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd fd{out, POLLIN, 0};
            if (poll(&fd, 1, 100) <= 0) {
                continue;
            }
            char buffer[256];
            const ssize_t n = read(out, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            line.append(buffer, static_cast<size_t>(n));
        }
        return line;
    }

    // Sends the signal and returns the exit status, or -1 when the process does not end in ten seconds.
    int StopWith(int signal)
    {
        kill(pid, signal);
        // waitpid has no timeout, but a pidfd becomes readable when the process ends, so poll can
        // bound the wait. The pid stays valid even if the child is already dead, because it has
        // not been reaped yet.
        const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (pidfd < 0) {
            return -1;
        }
        pollfd fd{pidfd, POLLIN, 0};
        const int ready = poll(&fd, 1, 10000);
        close(pidfd);
        int status = 0;
        // On a timeout pid is kept, so the destructor still kills and reaps the child.
        if (ready != 1 || waitpid(pid, &status, 0) != pid) {
            return -1;
        }
        pid = -1;
        // Death by a signal is reported the way shells do it: SIGKILL, number 9, gives 128 + 9 =
        // 137.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid = -1;
    int out = -1;
};

TEST(ApiBinary, ServesAfterItsListeningLineAndStopsCleanlyOnSignals)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        TempDir dir;
        // Declared after dir, the process is destroyed first and so is gone before dir's
        // destructor runs.
        ApiProcess process({"--port", "0", "--db", (dir.Path() / "api.db").string(), "--app-version", "3.1.4",
            "--update-required", "--settings-token", "from-the-command-line"});
        ASSERT_TRUE(process.Started());
        const std::string line = process.FirstLine();
        const std::string prefix = "listening on 127.0.0.1:";
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        // atoi stops at the newline that FirstLine leaves in the text.
        const int port = std::atoi(line.c_str() + prefix.size());
        ASSERT_GT(port, 0) << line;

        const ApiClient client(port);
        EXPECT_EQ(client.Get("/ping", nullptr).status, 200);
        const std::string token = "from-the-command-line";
        const Json data = client.Get(SETTINGS_PATH, &token).Parsed()["data"];
        EXPECT_EQ(data["android_version"], "3.1.4");
        EXPECT_EQ(data["update_required"], true);
        EXPECT_EQ(client.Login("Nimal").username, "Nimal");

        EXPECT_EQ(process.StopWith(signal), 0) << "signal " << signal;
    }
}

// Gives 0 when the line does not start with the expected prefix, which callers reject with
// ASSERT_GT.
int ListeningPort(ApiProcess& process) {
    const std::string line = process.FirstLine();
    const std::string prefix = "listening on 127.0.0.1:";
    return line.rfind(prefix, 0) == 0 ? std::atoi(line.c_str() + prefix.size()) : 0;
}

// Brackets the stored total between two counters per client. If a client has 250 answers and its
// 251st request is in flight at the kill, sent is 251 and answered 250, so a stored total of 250
// or 251 passes; 249 would mean a lost write.
TEST(ApiBinary, EveryAnsweredWriteSurvivesAKillMidBurst) {
    constexpr int CLIENTS = 8;
    TempDir dir;
    // Both processes get the same arguments, so the second one opens the database the first one
    // left behind.
    const std::vector<std::string> args = {"--port", "0", "--db", (dir.Path() / "api.db").string()};
    std::vector<Account> accounts;
    std::vector<std::atomic<int>> answered(CLIENTS);
    std::vector<std::atomic<int>> sent(CLIENTS);
    {
        ApiProcess process(args);
        const int port = ListeningPort(process);
        ASSERT_GT(port, 0);
        for (int i = 0; i < CLIENTS; ++i) {
            // All accounts exist before the first thread starts, so the threads can read the
            // vector without a lock.
            accounts.push_back(ApiClient(port).Login("Player" + std::to_string(i), "077000000" + std::to_string(i)));
        }
        std::atomic<int> total = 0;
        std::vector<std::thread> threads;
        for (int i = 0; i < CLIENTS; ++i) {
            threads.emplace_back([&, i] {
                httplib::Client client("127.0.0.1", port);
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);
                const httplib::Headers auth = {{"Authorization", "Bearer " + accounts[i].token}};
                // A userId of 0 stands for the signed-in user, and one point per request makes the
                // stored total equal the number of submissions that took effect.
                const std::string body = R"({"userId":0,"points":1,"platformName":"mobile","gameType":"zuv"})";
                for (;;) {
                    // Counted before the request leaves, as the server may store it and die before
                    // answering.
                    ++sent[i];
                    const auto result = client.Post("/api/leaderboard/points", auth, body, "application/json");
                    // The kill breaks the connection, Post returns no result, and that ends the
                    // thread.
                    if (!result || result->status != 200) {
                        return;
                    }
                    ++answered[i];
                    ++total;
                }
            });
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Waits for 2000 answers over all clients, or ten seconds, so that the kill lands while
        // the clients are still posting.
        while (total < 2000 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        EXPECT_EQ(process.StopWith(SIGKILL), 128 + SIGKILL);
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    ApiProcess restarted(args);
    const int port = ListeningPort(restarted);
    ASSERT_GT(port, 0);
    for (int i = 0; i < CLIENTS; ++i) {
        const int stored = ApiClient(port).TotalPoints(accounts[i]);
        EXPECT_GE(stored, answered[i].load()) << accounts[i].username << ": an answered submission was lost";
        EXPECT_LE(stored, sent[i].load()) << accounts[i].username;
    }
}

TEST(ApiBinary, ExitsWithAMessageOnABadCommandLine)
{
    ApiProcess process({"--port", "0"});
    ASSERT_TRUE(process.Started());
    EXPECT_EQ(process.FirstLine(), "");
    // Signal 0 delivers nothing, so StopWith merely waits here for the child to exit by itself,
    // with status 2.
    EXPECT_EQ(process.StopWith(0), 2);
}

} // namespace
} // namespace ZuvApiTest
