// The configuration file as any bytes, named on the command line. Loading never fails: a file
// that does not read as the configuration leaves every member at its default with one log line
// naming the file; one that does replaces the members it holds. Either way the two choices hold
// one of their known values, the command line's paths are kept, and the settings credential is
// redacted from the log.
#include "Engine/Core/Log.h"
#include "Engine/Platform/AppConfig.h"
#include "Engine/Platform/JsonRecord.h"
#include "FuzzInput.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>

using namespace zuv;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fault(const char* what, const std::string& detail = {}) { fuzz::Fault("config file", what, detail); }

const fs::path& Folder() {
    Log::SetEcho(false);
    return fuzz::ScratchFolder("config");
}

struct Member {
    const char* name;
    std::string AppConfig::*field;
};
constexpr Member kMembers[] = {
    {"game_api_base", &AppConfig::game_api_base},           {"settings_api_base", &AppConfig::settings_api_base},
    {"settings_api_token", &AppConfig::settings_api_token}, {"probe_url", &AppConfig::probe_url},
    {"session_server", &AppConfig::session_server},         {"push_app_id", &AppConfig::push_app_id},
    {"matchmaking_screen", &AppConfig::matchmaking_screen}, {"reachability", &AppConfig::reachability},
};

// The configuration the file must give: its string members over the defaults, or nothing when
// it is not an object of string (or null) members within the readers' limits.
std::optional<AppConfig> Expected(const std::string& text) {
    Json j;
    try {
        j = ParseJson(text);
    } catch (const JsonReadError&) {
        return std::nullopt;
    }
    if (!j.is_object()) return std::nullopt;
    AppConfig c;
    for (const Member& m : kMembers) {
        const auto it = j.find(m.name);
        if (it == j.end() || it->is_null()) continue;
        if (!it->is_string()) return std::nullopt;
        c.*m.field = it->get<std::string>();
    }
    return c;
}

constexpr std::initializer_list<const char*> kReachability = {"auto", "any", "none"};
constexpr std::initializer_list<const char*> kMatchmakingScreen = {"online", "offline"};

bool OneOf(const std::string& value, std::initializer_list<const char*> allowed) {
    return std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return value == a; });
}

// An unknown choice reads as the first known one.
void FallBack(std::string& value, std::initializer_list<const char*> allowed) {
    if (!OneOf(value, allowed)) value = *allowed.begin();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path file = Folder() / "zuv.json";
    const fs::path dataDir = Folder() / "data";
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    Log::ClearSecrets();
    LogCapture log;
    const AppConfig c = AppConfig::Load({"--config", file.string(), "--data-dir=" + dataDir.string()},
                                        [](const std::string& name) -> std::optional<std::string> {
                                            if (name == "HOME") return "/home/fuzz";
                                            return std::nullopt;
                                        });
    if (c.request != AppConfig::Request::Run || c.configFile != file || c.dataDir != dataDir)
        Fault("the command line was not kept");
    if (!OneOf(c.reachability, kReachability) || !OneOf(c.matchmaking_screen, kMatchmakingScreen))
        Fault("a choice holds none of its known values");

    const bool blank = text.find_first_not_of(" \t\r\n") == std::string::npos;
    std::optional<AppConfig> expected = blank ? std::nullopt : Expected(text);
    const std::string aboutFile = "Config file " + file.string() + " ";
    const auto fileLines = std::count_if(log.Lines().begin(), log.Lines().end(),
                                         [&](const LogLine& l) { return l.text.rfind(aboutFile, 0) == 0; });
    if (fileLines != (expected ? 0 : 1))
        Fault(expected ? "a good file was logged as bad" : "a bad file was not logged once");
    AppConfig want = expected.value_or(AppConfig{});
    FallBack(want.reachability, kReachability);
    FallBack(want.matchmaking_screen, kMatchmakingScreen);
    for (const Member& m : kMembers)
        if (c.*m.field != want.*m.field) Fault("a member does not hold what the file gives", m.name);

    const std::string& token = c.settings_api_token;
    if (token.size() >= 4) {
        Log::Info(token);
        if (log.Lines().back().text != "***") Fault("the settings credential reaches the log", log.Lines().back().text);
    }
    Log::ClearSecrets();
    return 0;
}
