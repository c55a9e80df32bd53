/*
 * Settles the settings of one run in a fixed order: arguments first, then the environment for
 * whichever of the two paths the arguments left out, then the JSON file, then a check of the two
 * mode strings. A bad file or mode is logged and falls back to defaults, while a bad command line
 * ends as Request::Invalid with a message. Load only returns its result; Current keeps giving the
 * previous configuration until SetCurrent is called.
 */
#include "Engine/Platform/AppConfig.h"

#include <cstdlib>

#include "Engine/Core/Log.h"
#include "Engine/Platform/Files.h"
#include "Engine/Platform/JsonRecord.h"

namespace zuv {

// configFile and dataDir are not in this list, so a record read from the file lacks them and
// ReadConfigFile has to carry them over.
ZUV_JSON_RECORD(AppConfig, game_api_base, settings_api_base, settings_api_token, probe_url, session_server,
                push_app_id, matchmaking_screen, reachability)

namespace {

AppConfig& CurrentConfig() {
    static AppConfig config;
    return config;
}

// "--name VALUE" or "--name=VALUE"; advances `i` past what it used. A name without its value
// sets `missing`.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, size_t& i, const std::string& name,
                                       bool& missing) {
    const std::string& a = args[i];
    if (a == name) {
        if (i + 1 >= args.size()) {
            missing = true;
            return std::nullopt;
        }
        return args[++i];
    }
    // Only a prefix match counts, and just the first "=" splits: "--config=a=b" gives "a=b", while
    // "--configs" matches nothing and ends up as an unknown argument.
    if (a.rfind(name + "=", 0) == 0) return a.substr(name.size() + 1);
    return std::nullopt;
}

std::filesystem::path DefaultDataDir(const AppConfig::Environment& env) {
    // XDG asks for an absolute path; a relative one is ignored.
    if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty() && (*xdg)[0] == '/')
        return std::filesystem::path(*xdg) / "zuv";
    if (auto home = env("HOME"); home && !home->empty()) return std::filesystem::path(*home) / ".local/share/zuv";
    Log::Warning("Neither XDG_DATA_HOME nor HOME is set; keeping data in ./zuv-data");
    return "zuv-data";
}

// The first allowed value doubles as the fallback, so the order of the list passed in matters.
void KeepOneOf(std::string& value, const char* key, std::initializer_list<const char*> allowed) {
    for (const char* a : allowed)
        if (value == a) return;
    Log::Warning(std::string("Config: unknown ") + key + " '" + value + "'; using '" + *allowed.begin() + "'");
    value = *allowed.begin();
}

void ReadConfigFile(AppConfig& config) {
    const std::string name = config.configFile.string();
    std::string error;
    const std::optional<std::string> text = files::ReadWhole(config.configFile, error);
    if (!text) {
        Log::Warning("Config file " + name + (error.empty() ? " not found" : " unreadable (" + error + ")") +
                     "; using the defaults");
        return;
    }
    const JsonRead<AppConfig> read = ReadJson<AppConfig>(*text);
    if (read.failed() || !read.record) {
        Log::Warning("Config file " + name + " is " + (read.failed() ? "not valid (" + read.error + ")" : "empty") +
                     "; using the defaults");
        return;
    }
    // The record starts from the defaults, so the two paths already settled by Load are copied in
    // before it replaces the whole configuration.
    AppConfig loaded = *read.record;
    loaded.configFile = config.configFile;
    loaded.dataDir = config.dataDir;
    config = std::move(loaded);
}

}  // namespace

std::optional<std::string> AppConfig::ProcessEnvironment(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    return v ? std::optional<std::string>(v) : std::nullopt;
}

AppConfig AppConfig::Load(const std::vector<std::string>& args, const Environment& env) {
    AppConfig config;
    std::optional<std::string> configArg, dataArg;
    // Parsing stops at the first bad argument. Of --help and --version the first one given wins,
    // but a later bad argument still turns either into Invalid.
    for (size_t i = 0; i < args.size() && config.request != Request::Invalid; ++i) {
        bool missing = false;
        if (auto v = OptionValue(args, i, "--config", missing)) {
            configArg = v;
        } else if (auto d = OptionValue(args, i, "--data-dir", missing)) {
            dataArg = d;
        } else if (missing) {
            // OptionValue does not advance `i` when the value is missing, so args[i] is still the
            // option's own name.
            config.request = Request::Invalid;
            config.argumentError = args[i] + " needs a value";
        } else if (args[i] == "--help" || args[i] == "-h") {
            if (config.request == Request::Run) config.request = Request::Help;
        } else if (args[i] == "--version") {
            if (config.request == Request::Run) config.request = Request::Version;
        } else {
            config.request = Request::Invalid;
            config.argumentError = "unknown argument " + args[i];
        }
    }
    if (config.request != Request::Run) return config;
    if (!configArg) configArg = env("ZUV_CONFIG");
    if (!dataArg) dataArg = env("ZUV_DATA_DIR");

    // An explicit empty value still counts as given: "--data-dir=" skips ZUV_DATA_DIR and goes to
    // the default folder, and "--config=" skips ZUV_CONFIG and reads no file.
    config.dataDir = dataArg && !dataArg->empty() ? std::filesystem::path(*dataArg) : DefaultDataDir(env);
    if (configArg && !configArg->empty()) {
        config.configFile = *configArg;
        ReadConfigFile(config);
    }
    KeepOneOf(config.reachability, "reachability", {"auto", "any", "none"});
    KeepOneOf(config.matchmaking_screen, "matchmaking_screen", {"online", "offline"});
    // Registered after the file is read, so that the token in effect is the one added and not the
    // default it replaced.
    Log::AddSecret(config.settings_api_token);
    return config;
}

AppConfig AppConfig::Load(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return Load(args);
}

const AppConfig& AppConfig::Current() { return CurrentConfig(); }

void AppConfig::SetCurrent(AppConfig config) { CurrentConfig() = std::move(config); }

}  // namespace zuv
