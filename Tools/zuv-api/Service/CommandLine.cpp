/*
 * Turns the program's arguments into an ApiConfig, starting from its defaults and stopping at the
 * first argument it cannot accept. Required options and the settings token are checked after the
 * loop, so options may come in any order.
 */
#include "Tools/zuv-api/Service/CommandLine.h"

#include <charconv>

namespace ZuvApi {

// Visible to other files because the header declares it extern; a const at namespace scope is
// otherwise local to its file.
const char* const USAGE = "usage: zuv-api --port P --db FILE [--host H] [--app-version V] [--update-required] "
                          "[--settings-token T]";

std::optional<ApiConfig> ParseCommandLine(const std::vector<std::string>& args, std::string& error)
{
    ApiConfig config;
    bool havePort = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--update-required") {
            config.updateRequired = true;
            continue;
        }
        if (option != "--port" && option != "--db" && option != "--host" && option != "--app-version"
            && option != "--settings-token") {
            error = "unknown option " + option;
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = option + " needs a value";
            return std::nullopt;
        }
        // Takes the next argument as it stands, even one that starts with "--". A repeated option
        // overwrites the earlier value.
        const std::string& value = args[++i];
        if (option == "--port") {
            int port = -1;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
            // Refuses trailing text, so "80x" fails although 80 was parsed.
            if (ec != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535) {
                error = "--port needs a number from 0 to 65535";
                return std::nullopt;
            }
            config.port = port;
            havePort = true;
        } else if (option == "--db") {
            config.dbPath = value;
        } else if (option == "--host") {
            config.host = value;
        } else if (option == "--app-version") {
            config.appVersion = value;
        } else {
            config.settingsToken = value;
        }
    }
    // havePort is needed because port 0 is a valid request and also the default.
    if (!havePort || config.dbPath.empty()) {
        error = "--port and --db are required";
        return std::nullopt;
    }
    if (config.settingsToken.empty()) {
        error = "--settings-token must not be empty";
        return std::nullopt;
    }
    return config;
}

} // namespace ZuvApi
