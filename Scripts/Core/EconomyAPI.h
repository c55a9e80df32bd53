#pragma once
// The game API's account requests (gem balance, owned assets, points total, asset purchase)
// and the request frame every game API request follows: the base address from the
// configuration, a bearer header from the stored token, compact JSON bodies and a 30 s
// time-out. Each request is a lazy step sequence: the caller starts it on one of its own
// behaviours, and the answer is never handled once that behaviour's object is gone.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Core/Task.h"
#include "Engine/Platform/HttpClient.h"
#include "Scripts/Core/PrefKeys.h"

namespace zuv {

class EconomyAPI {
public:
    EconomyAPI() = delete;

    // The bodies this class sends and reads; their JSON members are declared in EconomyAPI.cpp.
    struct AssetPurchaseData {
        std::string type;
        std::string name;
        std::string id;
        int coin = 0;
        std::string gametype;
    };

    struct GemBalanceResponse {
        int userId = 0;
        int coin = 0;
    };

    struct AssetItemDTO {
        int id = 0;
        std::string assetId;
        std::string name;
        std::string type;
        int coin = 0;
    };

    /// The asset list answer; `FetchMyAssets` reads its `assets` item by item (`ReadJsonList`).
    struct AssetListResponse {
        std::optional<std::vector<AssetItemDTO>> assets;
    };

    struct PointsResponse {
        int userId = 0;
        int totalPoints = 0;
    };

    static constexpr const char* PREF_ACCESS_TOKEN = PrefKeys::ACCESS_TOKEN;
    static constexpr const char* PREF_USER_ID = PrefKeys::USER_ID;
    static constexpr const char* GAME_TYPE = "zuv";
    static constexpr const char* PLATFORM_NAME = "mobile";
    /// Every game API request gives up after this long and takes its failure path.
    static constexpr double REQUEST_TIMEOUT_SECONDS = 30;

    /// The game API's base address (the configuration's `game_api_base`), without a trailing slash.
    static std::string BASE_URL();

    // The stored identity the requests carry: the token (empty when none) and the user id (0).
    static std::string GetToken();
    static int GetUserId();

    /// A request to base + `pathAndQuery` with the time-out and, when asked, the bearer header
    /// from the stored token (sent as "Bearer " alone when the token is empty).
    static WebRequest MakeRequest(const std::string& method, const std::string& pathAndQuery, bool authorised);
    /// A POST of `json` as a UTF-8 body with "Content-Type" set to "application/json".
    static WebRequest MakeJsonPost(const std::string& pathAndQuery, std::string json, bool authorised);

    // The account requests; absent callbacks are skipped.
    static Task FetchGemBalance(std::function<void(int)> onSuccess);
    static Task FetchMyAssets(std::function<void(std::vector<std::string>)> onSuccess);
    static Task FetchUserPoints(std::string gameType, std::function<void(int)> onSuccess);
    static Task BuyAsset(std::string id, std::string type, std::string name, int cost, std::function<void()> onSuccess,
                         std::function<void()> onFailure);
};

}  // namespace zuv
