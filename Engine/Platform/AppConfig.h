#pragma once
// The client's configuration: where its services live and where it keeps its data.
// `zuv [--config FILE] [--data-dir DIR]`, else the environment (`ZUV_CONFIG`,
// `ZUV_DATA_DIR`), else the defaults; the data directory defaults to $XDG_DATA_HOME/zuv,
// then ~/.local/share/zuv. Members not in the file, and a missing or bad file, keep the
// defaults below (with a log line for the file).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zuv {

struct AppConfig {
    // The config file's members, by their names in the file.
    std::string game_api_base = "http://127.0.0.1:8620";
    std::string settings_api_base = "http://127.0.0.1:8620/api/";
    std::string settings_api_token = "local-settings-token";
    std::string probe_url = "http://127.0.0.1:8620/ping";
    std::string session_server = "127.0.0.1:8630";
    std::string push_app_id = "local-push-app";
    std::string matchmaking_screen = "online";  // "online" or "offline"
    std::string reachability = "auto";          // "auto", "any" or "none"

    std::filesystem::path configFile;  // empty when none was named
    std::filesystem::path dataDir;

    /// What the command line asks of the program: the game, the usage or the version printed,
    /// or nothing but the usage error in `argumentError` (an unknown argument, a missing value).
    enum class Request { Run, Help, Version, Invalid };
    Request request = Request::Run;
    std::string argumentError;
    static constexpr const char* USAGE = "usage: zuv [--config FILE] [--data-dir DIR] [--help] [--version]";

    /// Looks a variable up in the environment (nothing when unset).
    using Environment = std::function<std::optional<std::string>(const std::string&)>;
    static std::optional<std::string> ProcessEnvironment(const std::string& name);

    /// Reads the command line, the environment and the config file; the settings
    /// credential is registered as a log secret. A command line that asks for anything but
    /// the game leaves the rest at the defaults and reads no file.
    static AppConfig Load(const std::vector<std::string>& args, const Environment& env = ProcessEnvironment);
    static AppConfig Load(int argc, char** argv);

    /// The configuration the process runs with (the defaults until one is installed).
    static const AppConfig& Current();
    static void SetCurrent(AppConfig config);
};

}  // namespace zuv
