// A player who has already been through the first launch, without playing it again: registers
// a user with zuv-api's real registration request, then writes the client's preferences as the
// registration form leaves them (English chosen, the token and the user id stored).
//   zuv-e2e-register HOST:PORT DATA_DIR USERNAME PHONE
#include <httplib.h>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Scripts/Core/EconomyAPI.h"
#include "Scripts/Core/PrefKeys.h"
#include "Scripts/UI/LocalizationManager.h"

using namespace zuv;

// Returns 2 for a malformed command line, 1 when the registration or the saving of preferences
// fails, and 0 once the preferences are saved. DATA_DIR is opened only after the answer has passed
// its checks, so a refused registration leaves no half-written player there.
int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: zuv-e2e-register HOST:PORT DATA_DIR USERNAME PHONE\n");
        return 2;
    }
    const std::string address = argv[1];
    // The last colon splits the address, so a host with colons of its own stays whole: "::1:8080"
    // gives "::1" and port 8080.
    const auto colon = address.rfind(':');
    if (colon == std::string::npos) {
        std::fprintf(stderr, "zuv-e2e-register: %s is not HOST:PORT\n", argv[1]);
        return 2;
    }
    httplib::Client api(address.substr(0, colon), std::stoi(address.substr(colon + 1)));
    // Both limits are in seconds; a server that does not respond ends in the failure branch below
    // instead of hanging the caller.
    api.set_connection_timeout(5);
    api.set_read_timeout(5);
    // Each element is a pair starting with a string, which makes nlohmann build an object and not
    // an array of arrays.
    const nlohmann::json body = {{"username", argv[3]},
                                 {"phoneNumber", argv[4]},
                                 {"countryCode", "+94"},
                                 {"country", "LKR"},
                                 {"platformName", EconomyAPI::PLATFORM_NAME},
                                 {"email", "filler"}};
    const httplib::Result answer = api.Post("/api/users", body.dump(), "application/json");
    // The result is empty when no HTTP response arrived, so it is tested before its status is
    // read.
    if (!answer || (answer->status != 200 && answer->status != 201)) {
        std::fprintf(stderr, "zuv-e2e-register: the registration failed (%s)\n",
                     answer ? std::to_string(answer->status).c_str() : httplib::to_string(answer.error()).c_str());
        return 1;
    }
    const nlohmann::json user =
        nlohmann::json::parse(answer->body, nullptr, false).value("user", nlohmann::json::object());
    // An answer object without "user", such as {"error":"taken"}, has become an empty object by
    // now and stops here.
    if (!user.contains("authToken") || !user.contains("id")) {
        std::fprintf(stderr, "zuv-e2e-register: no user in %s\n", answer->body.c_str());
        return 1;
    }

    Log::SetEcho(false);
    PlayerPrefs::Open(argv[2]);
    PlayerPrefs::SetInt(PrefKeys::SELECTED_LANGUAGE, static_cast<int>(LocalizationManager::Language::English));
    PlayerPrefs::SetString(PrefKeys::MOBILE, argv[4]);
    PlayerPrefs::SetString(EconomyAPI::PREF_ACCESS_TOKEN, user["authToken"].get<std::string>());
    PlayerPrefs::SetInt(EconomyAPI::PREF_USER_ID, user["id"].get<int>());
    // The name in the answer wins; the one from the command line is stored only if the answer has
    // none.
    PlayerPrefs::SetString(PrefKeys::USERNAME, user.value("username", std::string(argv[3])));
    PlayerPrefs::SetInt(PrefKeys::IS_REGISTERED_USER, 1);
    // The result is kept across Close so that the exit status can report a failed write.
    const bool saved = PlayerPrefs::Save();
    PlayerPrefs::Close();
    return saved ? 0 : 1;
}
