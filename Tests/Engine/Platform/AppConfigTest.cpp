// Configuration: defaults, the file, and the precedence of the command line over the
// environment over the defaults.
#include <gtest/gtest.h>

#include <map>

#include "Engine/Core/Log.h"
#include "Engine/Platform/AppConfig.h"
#include "Tests/Engine/Platform/TempDir.h"
#include "Tests/Support/NestedJson.h"

using namespace zuv;
using zuv::testing::TempDir;
using zuv::testing::WriteFile;

namespace {

// Stands in for the process environment, so results do not depend on the machine running the
// tests. The map is moved into the returned function, which therefore stays valid after the
// caller's temporary is gone. An absent name gives nullopt, which differs from a variable set to
// an empty string.
AppConfig::Environment Env(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const std::string& name) -> std::optional<std::string> {
        // Uses find because the captured map is const here, and because a lookup must not add the
        // name.
        auto it = vars.find(name);
        return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
}

// Leaves out configFile and dataDir, which depend on the arguments and the environment rather than
// on fixed defaults.
void ExpectDefaults(const AppConfig& c) {
    EXPECT_EQ(c.game_api_base, "http://127.0.0.1:8620");
    EXPECT_EQ(c.settings_api_base, "http://127.0.0.1:8620/api/");
    EXPECT_EQ(c.settings_api_token, "local-settings-token");
    EXPECT_EQ(c.probe_url, "http://127.0.0.1:8620/ping");
    EXPECT_EQ(c.session_server, "127.0.0.1:8630");
    EXPECT_EQ(c.push_app_id, "local-push-app");
    EXPECT_EQ(c.matchmaking_screen, "online");
    EXPECT_EQ(c.reachability, "auto");
}

}  // namespace

TEST(AppConfig, DefaultsWithoutAFile) {
    const AppConfig c = AppConfig::Load({}, Env({{"HOME", "/home/p"}}));
    ExpectDefaults(c);
    EXPECT_TRUE(c.configFile.empty());
    EXPECT_EQ(c.dataDir, "/home/p/.local/share/zuv");
    // Log is reached through static calls, so the secrets it masks would outlast this test and
    // alter lines that later tests capture.
    Log::ClearSecrets();
}

TEST(AppConfig, FileMembersReplaceDefaultsAndOthersKeepThem) {
    TempDir tmp;
    // The "comment" member is unknown and must not get the file rejected. The token and session
    // server are left out on purpose, to see their defaults survive beside replaced members.
    WriteFile(tmp / "zuv.json", R"({"game_api_base":"http://127.0.0.1:9000","push_app_id":"p-77",
        "reachability":"none","matchmaking_screen":"offline","comment":"ignored"})");
    const AppConfig c = AppConfig::Load({"--config", (tmp / "zuv.json").string()}, Env({{"HOME", "/h"}}));
    EXPECT_EQ(c.game_api_base, "http://127.0.0.1:9000");
    EXPECT_EQ(c.push_app_id, "p-77");
    EXPECT_EQ(c.reachability, "none");
    EXPECT_EQ(c.matchmaking_screen, "offline");
    EXPECT_EQ(c.settings_api_token, "local-settings-token");
    EXPECT_EQ(c.session_server, "127.0.0.1:8630");
    Log::ClearSecrets();
}

TEST(AppConfig, AMissingOrBadFileIsLoggedAndDefaultsAreUsed) {
    TempDir tmp;
    WriteFile(tmp / "broken.json", "{\"game_api_base\": ");
    WriteFile(tmp / "array.json", "[]");
    // One member of the wrong kind rejects the whole file: game_api_base is a proper string here,
    // yet its default is expected as well.
    WriteFile(tmp / "kinds.json", R"({"game_api_base":"http://x","probe_url":5})");
    WriteFile(tmp / "empty.json", "");
    // Nested far beyond the limit of 64 levels named in the message below, so the reader has to
    // give up with an error rather than follow the nesting down.
    WriteFile(tmp / "deep.json", zuv::test::ObjectWithNested(60000, R"("game_api_base":"http://x")", ""));
    for (const char* name : {"missing.json", "broken.json", "array.json", "kinds.json", "empty.json", "deep.json"}) {
        // A new capture for each file keeps the count below to that file's own lines.
        LogCapture log;
        // This is the joined form, --config=path; other tests pass the path as a separate
        // argument, and both must work.
        const AppConfig c = AppConfig::Load({"--config=" + (tmp / name).string()}, Env({{"HOME", "/h"}}));
        ExpectDefaults(c);
        // Exactly one line: a bad file is neither passed over in silence nor reported twice.
        EXPECT_EQ(log.Count(std::string("Config file ") + (tmp / name).string()), 1) << name;
    }
    LogCapture log;
    AppConfig::Load({"--config=" + (tmp / "deep.json").string()}, Env({{"HOME", "/h"}}));
    EXPECT_TRUE(log.ContainsExact("Config file " + (tmp / "deep.json").string() +
                                  " is not valid (JSON nested deeper than 64 levels); using the defaults"));
    Log::ClearSecrets();
}

TEST(AppConfig, UnknownChoicesFallBackWithALogLine) {
    TempDir tmp;
    // Both values are strings in well-formed JSON, so the file is readable and only the choices
    // themselves are unknown.
    WriteFile(tmp / "zuv.json", R"({"reachability":"sometimes","matchmaking_screen":"lan"})");
    LogCapture log;
    const AppConfig c = AppConfig::Load({"--config", (tmp / "zuv.json").string()}, Env({{"HOME", "/h"}}));
    EXPECT_EQ(c.reachability, "auto");
    EXPECT_EQ(c.matchmaking_screen, "online");
    EXPECT_TRUE(log.Contains("unknown reachability 'sometimes'"));
    Log::ClearSecrets();
}

TEST(AppConfig, CommandLineBeatsEnvironmentBeatsDefaults) {
    TempDir tmp;
    // The two files give the same member different values, so push_app_id tells which file was
    // read, or that none was.
    WriteFile(tmp / "cli.json", R"({"push_app_id":"from-cli"})");
    WriteFile(tmp / "env.json", R"({"push_app_id":"from-env"})");
    const std::string cli = (tmp / "cli.json").string(), envFile = (tmp / "env.json").string();
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        std::string pushId;
        std::string dataDir;
    };
    // The file and the data folder are settled separately: with only --data-dir given, the file
    // still comes from ZUV_CONFIG. For the folder the order is --data-dir, ZUV_DATA_DIR,
    // XDG_DATA_HOME, then HOME. The first two are used as given, while XDG_DATA_HOME gets "/zuv"
    // added, so "/xdg" becomes "/xdg/zuv". A relative XDG_DATA_HOME is passed over in favour of
    // HOME.
    const Case cases[] = {
        {{}, {{"HOME", "/h"}}, "local-push-app", "/h/.local/share/zuv"},
        {{}, {{"HOME", "/h"}, {"XDG_DATA_HOME", "/xdg"}}, "local-push-app", "/xdg/zuv"},
        {{}, {{"HOME", "/h"}, {"XDG_DATA_HOME", "relative"}}, "local-push-app", "/h/.local/share/zuv"},
        {{}, {{"ZUV_CONFIG", envFile}, {"ZUV_DATA_DIR", "/env-data"}, {"XDG_DATA_HOME", "/xdg"}}, "from-env",
         "/env-data"},
        {{"--config", cli, "--data-dir", "/cli-data"}, {{"ZUV_CONFIG", envFile}, {"ZUV_DATA_DIR", "/env-data"}},
         "from-cli", "/cli-data"},
        {{"--data-dir=/cli-data"}, {{"ZUV_CONFIG", envFile}, {"ZUV_DATA_DIR", "/env-data"}}, "from-env", "/cli-data"},
        {{"--config", cli}, {{"ZUV_DATA_DIR", "/env-data"}}, "from-cli", "/env-data"},
    };
    for (const Case& c : cases) {
        const AppConfig config = AppConfig::Load(c.args, Env(c.env));
        EXPECT_EQ(config.push_app_id, c.pushId) << c.pushId << " " << c.dataDir;
        EXPECT_EQ(config.dataDir, c.dataDir) << c.pushId << " " << c.dataDir;
    }
    Log::ClearSecrets();
}

TEST(AppConfig, TheSettingsCredentialNeverReachesTheLog) {
    TempDir tmp;
    WriteFile(tmp / "zuv.json", R"({"settings_api_token":"s3cret-credential"})");
    const AppConfig c = AppConfig::Load({"--config", (tmp / "zuv.json").string()}, Env({{"HOME", "/h"}}));
    // Capturing starts after Load, so the line checked below comes from the Info call. Nothing but
    // Load has told the log about the token.
    LogCapture log;
    Log::Info("Authorization: Bearer " + c.settings_api_token);
    // Clearing before the check is fine because the token was already masked when the line was
    // logged.
    Log::ClearSecrets();
    EXPECT_TRUE(log.ContainsExact("Authorization: Bearer ***"));
}

TEST(AppConfig, TheCommandLineAsksForTheGameTheUsageTheVersionOrIsAnError) {
    using Request = AppConfig::Request;
    TempDir tmp;
    // This value marks whether the file was read: "from-file" if it was, the default if not.
    WriteFile(tmp / "zuv.json", R"({"push_app_id":"from-file"})");
    const std::string file = (tmp / "zuv.json").string();
    struct Case {
        std::vector<std::string> args;
        Request request;
        std::string error;
    };
    // An unknown argument wins even after --help, so the whole line is checked before a request is
    // answered. An option that takes a value is an error when it comes last, and the error names
    // that option.
    const Case cases[] = {
        {{}, Request::Run, ""},
        {{"--config", file, "--data-dir=/d"}, Request::Run, ""},
        {{"--help"}, Request::Help, ""},
        {{"-h", "--version"}, Request::Help, ""},
        {{"--data-dir", "/d", "--version"}, Request::Version, ""},
        {{"--fullscreen"}, Request::Invalid, "unknown argument --fullscreen"},
        {{"/home/p/data"}, Request::Invalid, "unknown argument /home/p/data"},
        {{"--help", "--bogus"}, Request::Invalid, "unknown argument --bogus"},
        {{"--config", file, "--data-dir"}, Request::Invalid, "--data-dir needs a value"},
        {{"--config"}, Request::Invalid, "--config needs a value"},
    };
    for (const Case& c : cases) {
        // Joins the arguments so that a failure shows which command line caused it.
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        LogCapture log;
        // ZUV_CONFIG names the file in every case, so even the empty command line reads it, and a
        // default under Help, Version or Invalid proves that it was left alone.
        const AppConfig config = AppConfig::Load(c.args, Env({{"HOME", "/h"}, {"ZUV_CONFIG", file}}));
        EXPECT_EQ(config.request, c.request) << line;
        EXPECT_EQ(config.argumentError, c.error) << line;
        // Only the game reads the configuration; the other answers touch nothing.
        EXPECT_EQ(config.push_app_id, c.request == Request::Run ? "from-file" : "local-push-app") << line;
        // A bad command line is reported through argumentError, not as a complaint about the
        // config file.
        EXPECT_EQ(log.Count("Config"), 0) << line;
    }
    Log::ClearSecrets();
}
