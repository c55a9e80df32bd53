// The client's readers of web answers against any body: the first byte picks the request (gem
// balance, owned assets, points total, leaderboard, registration, start-up settings) and how it
// ends (a status, or no connection); the rest is the answer's body. Whatever comes back, no
// reader may throw out of its sequence, every sequence must finish with nothing left in flight,
// each callback runs at most once, every log line stays one line and never carries the stored
// token, and a registration stores an identity exactly when the answer holds a usable one, whose
// token no log line then carries.
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/AppConfig.h"
#include "Engine/Platform/HttpClient.h"
#include "Engine/Platform/JsonRecord.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "FuzzInput.h"
#include "Scripts/Core/EconomyAPI.h"
#include "Scripts/Core/LeaderboardAPI.h"
#include "Scripts/Core/PrefKeys.h"
#include "Scripts/UI/BootstrapLoader.h"
#include "Scripts/UI/RegistrationController.h"
#include "Tests/Support/FakeHttpTransport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace zuv;
using zuv::fuzz::FuzzInput;

namespace {

[[noreturn]] void Fault(const char* what, const std::string& detail = {}) { fuzz::Fault("web answers", what, detail); }

struct Host : Behaviour {};

// One world for the whole run: a host for the account requests and a registration form whose
// busy overlay shows while its request runs. The replay main calls no initialiser, hence lazy.
struct Rig {
    World world;
    LogCapture log;
    Host* host = nullptr;
    RegistrationController* form = nullptr;
    GameObject* overlay = nullptr;

    Rig() {
        Log::SetEcho(false);
        AppConfig config = AppConfig::Current();
        config.game_api_base = "http://127.0.0.1:9";
        AppConfig::SetCurrent(config);
        host = GameObject::Create("Host")->AddComponent<Host>();
        GameObject* formObject = GameObject::Create("RegistrationForm");
        overlay = GameObject::Create("LoadingOverlay", formObject);
        form = formObject->AddComponent<RegistrationController>();
        form->loadingOverlay = overlay;
        world.Step(1.0 / 60.0);
    }
};

Rig& TheRig() {
    static Rig rig;
    return rig;
}

enum class Endpoint { Gems, Assets, Points, Leaderboard, Registration, Settings, Count };

constexpr const char* kStoredToken = "tok-5e1f0a9c";

// How the exchange ends; 0 stands for a connection that failed before any answer.
constexpr long kStatuses[] = {200, 200, 200, 201, 204, 299, 301, 400, 401, 404, 500, 503, 0};
constexpr std::size_t kStatusCount = sizeof kStatuses / sizeof kStatuses[0];

std::string UrlOf(Endpoint e) {
    const std::string base = EconomyAPI::BASE_URL();
    switch (e) {
        case Endpoint::Gems:
            return base + "/api/gems/coins?gametype=zuv&platformname=mobile";
        case Endpoint::Assets:
            return base + "/api/assets?gametype=zuv&platformname=mobile";
        case Endpoint::Points:
            return base + "/api/users/points/total?gameType=zuv";
        case Endpoint::Leaderboard:
            return base + "/api/leaderboard?platformName=mobile&gameType=zuv&limit=50";
        case Endpoint::Registration:
            return RegistrationController::GAME_USER_API_URL();
        default:
            return BootstrapLoader::SettingsUrl();
    }
}

Task Finishing(Task inner, bool* finished) {
    co_await std::move(inner);
    *finished = true;
}

bool OnlyJsonSpace(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// Whether a registration answer holds a usable identity: a user whose id is a positive 32-bit
// integer and whose token a non-empty string, its members of the kinds they are read as.
bool UsableUser(const std::string& body) {
    using Json = nlohmann::ordered_json;
    Json j;
    try {
        j = ParseJson(body);
    } catch (const JsonReadError&) {
        return false;
    }
    if (!j.is_object() || !j.contains("user") || !j.at("user").is_object()) return false;
    const Json& user = j.at("user");
    const auto member = [&](const char* name) -> const Json* {
        const auto it = user.find(name);
        return it == user.end() || it->is_null() ? nullptr : &*it;
    };
    const Json* id = member("id");
    const Json* token = member("authToken");
    const Json* username = member("username");
    if (username && !username->is_string()) return false;
    if (!token || !token->is_string() || token->get_ref<const std::string&>().empty()) return false;
    if (!id || !id->is_number_integer()) return false;
    if (id->is_number_unsigned()) return id->get<std::uint64_t>() > 0 && id->get<std::uint64_t>() <= INT32_MAX;
    return id->get<std::int64_t>() > 0 && id->get<std::int64_t>() <= INT32_MAX;
}

// Whether the text is one JSON object (by the library's own parser, without any limits).
bool IsJsonObject(const std::string& text) {
    const auto parsed = nlohmann::json::parse(text, nullptr, false);
    return !parsed.is_discarded() && parsed.is_object();
}

void CheckLines(const LogCapture& log) {
    for (const LogLine& l : log.Lines()) {
        if (l.level == LogLevel::Error && l.text.rfind("Exception in", 0) == 0)  // as the engine reports one
            Fault("a reader threw", l.text);
        for (std::size_t i = 0; i < l.text.size(); ++i) {
            const auto c = static_cast<unsigned char>(l.text[i]);
            const auto next = i + 1 < l.text.size() ? static_cast<unsigned char>(l.text[i + 1]) : 0;
            if (c < 0x20 || c == 0x7f || (c == 0xc2 && next >= 0x80 && next < 0xa0))
                Fault("a log line holds a control character", l.text);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Rig& rig = TheRig();
    FuzzInput in(data, size);
    const std::uint8_t choice = in.Byte();
    const auto endpoint = static_cast<Endpoint>(choice % static_cast<int>(Endpoint::Count));
    const long status = kStatuses[choice / static_cast<int>(Endpoint::Count) % kStatusCount];
    const auto rest = in.Take(size);
    const std::string body(rest.begin(), rest.end());

    PlayerPrefs::DeleteAll();
    Log::ClearSecrets();
    // The account requests carry a stored token, which an answer may echo.
    const bool signedIn = endpoint != Endpoint::Registration && endpoint != Endpoint::Settings;
    if (signedIn) PlayerPrefs::SetString(PrefKeys::ACCESS_TOKEN, kStoredToken);
    FakeHttpTransport& fake = UseFakeTransport(HttpClient::Current());
    rig.log.Clear();
    if (status == 0)
        fake.Fail(UrlOf(endpoint), "Couldn't connect to server");
    else
        fake.Answer(UrlOf(endpoint), status, body);
    const bool answered = status > 0 && status < 400;

    bool finished = false;
    int successes = 0;
    int failures = 0;
    GameObject* loaderObject = nullptr;
    GameObject* languagePanel = nullptr;
    switch (endpoint) {
        case Endpoint::Gems:
            rig.host->StartCoroutine(Finishing(EconomyAPI::FetchGemBalance([&](int) { ++successes; }), &finished));
            break;
        case Endpoint::Assets:
            rig.host->StartCoroutine(
                Finishing(EconomyAPI::FetchMyAssets([&](std::vector<std::string>) { ++successes; }), &finished));
            break;
        case Endpoint::Points:
            rig.host->StartCoroutine(
                Finishing(EconomyAPI::FetchUserPoints("zuv", [&](int) { ++successes; }), &finished));
            break;
        case Endpoint::Leaderboard:
            rig.host->StartCoroutine(Finishing(
                LeaderboardAPI::FetchLeaderboard([&](std::vector<LeaderboardAPI::LeaderboardEntryAPI>) { ++successes; },
                                                 [&](std::string) { ++failures; }),
                &finished));
            break;
        case Endpoint::Registration:
            rig.form->StartCoroutine(Finishing(rig.form->RegisterUserWithGameApi("Kasun", "0771234567"), &finished));
            if (!rig.overlay->activeSelf()) Fault("the busy overlay is hidden while the registration runs");
            break;
        default: {
            // Start-up with no language chosen yet goes on to the language panel once the settings
            // are handled; its splash floor is dropped so that each input takes a few frames.
            loaderObject = GameObject::Create("Bootstrap");
            languagePanel = GameObject::Create("LanguagePanel", loaderObject);
            languagePanel->SetActive(false);
            auto* loader = loaderObject->AddComponent<BootstrapLoader>();
            loader->splashDuration = 0;
            loader->languagePanel = languagePanel;
            break;
        }
    }

    for (int frame = 0; frame < 10; ++frame) {
        rig.world.Step(1.0 / 60.0);
        if (HttpClient::Current().InFlight() == 0 && (finished || (languagePanel && languagePanel->activeSelf())))
            break;
    }
    CheckLines(rig.log);
    if (HttpClient::Current().InFlight() != 0) Fault("a request is still in flight after its answer");
    if (fake.Sent().size() != 1) Fault("not exactly one request was sent");
    if (languagePanel) {
        if (!languagePanel->activeSelf()) Fault("start-up did not go on to the language choice");
        Destroy(loaderObject);
        rig.world.Step(1.0 / 60.0);
    } else if (!finished) {
        Fault("a request sequence did not finish");
    }
    if (successes + failures > 1) Fault("more than one callback ran");
    if (!answered && successes != 0) Fault("a success callback ran for a failed exchange");
    if (endpoint == Endpoint::Leaderboard) {
        if (!answered && failures != 1) Fault("a failed leaderboard fetch did not report its failure once");
        if (answered && failures != 0) Fault("an answered leaderboard fetch reported a failure");
        if (answered && !OnlyJsonSpace(body) && !IsJsonObject(body) && successes != 0)
            Fault("a leaderboard body that is not a JSON object ran its success callback");
    }
    if (signedIn)
        for (const LogLine& l : rig.log.Lines())
            if (l.text.find(kStoredToken) != std::string::npos) Fault("a log line carries the stored token", l.text);
    if (endpoint == Endpoint::Registration) {
        if (rig.overlay->activeSelf()) Fault("the busy overlay stays after the registration's answer");
        const bool stored = PlayerPrefs::HasKey(PrefKeys::ACCESS_TOKEN);
        if (stored != PlayerPrefs::HasKey(PrefKeys::USER_ID) || stored != PlayerPrefs::HasKey(PrefKeys::USERNAME) ||
            stored != (PlayerPrefs::GetInt(PrefKeys::IS_REGISTERED_USER, 0) == 1))
            Fault("a registration stored part of an identity");
        if (stored && !answered) Fault("a failed registration stored an identity");
        if (stored != (answered && UsableUser(body)))
            Fault(stored ? "a registration stored an identity the answer does not hold"
                         : "a registration with a usable answer stored nothing");
        const std::string token = PlayerPrefs::GetString(PrefKeys::ACCESS_TOKEN, "");
        if (stored && (token.empty() || PlayerPrefs::GetInt(PrefKeys::USER_ID, 0) <= 0))
            Fault("a registration stored an unusable identity");
        if (token.size() >= 4)
            for (const LogLine& l : rig.log.Lines())
                if (l.text.find(token) != std::string::npos) Fault("a log line carries the access token", l.text);
    }
    return 0;
}
