#pragma once

#include <string>
#include <string_view>

namespace ZuvApi {

// Access tokens: fresh random hex strings, kept on the server only as their SHA-256.
std::string NewAccessToken();
std::string Sha256Hex(std::string_view text);
bool IsWellFormedToken(std::string_view token);

// Compares two secrets in time that does not depend on where they differ.
bool SecretsEqual(std::string_view a, std::string_view b);

} // namespace ZuvApi
