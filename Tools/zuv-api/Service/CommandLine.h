#pragma once

#include "Tools/zuv-api/Service/ApiServer.h"

#include <optional>
#include <string>
#include <vector>

namespace ZuvApi {

// Reads `--port P --db FILE [--host H] [--app-version V] [--update-required]
// [--settings-token T]`; nullopt with a message on anything else.
std::optional<ApiConfig> ParseCommandLine(const std::vector<std::string>& args, std::string& error);

extern const char* const USAGE;

} // namespace ZuvApi
