/*
 * Builds the game API's requests and turns their answers into callbacks. The fetches and the
 * purchase share one path: a request from MakeRequest or MakeJsonPost, a wait for its answer, then
 * a check for success before anything is passed on. Failures are logged, and a fetch's callback is
 * not called then; only BuyAsset reports failure to its caller. Nothing is cached here, so the
 * base address, token and user id are read anew on each call.
 */
#include "Scripts/Core/EconomyAPI.h"

#include "Engine/Core/Log.h"
#include "Engine/Platform/AppConfig.h"
#include "Engine/Platform/JsonRecord.h"
#include "Engine/Platform/PlayerPrefs.h"

namespace zuv {

ZUV_JSON_RECORD(EconomyAPI::AssetPurchaseData, type, name, id, coin, gametype)
ZUV_JSON_RECORD(EconomyAPI::GemBalanceResponse, userId, coin)
ZUV_JSON_RECORD(EconomyAPI::AssetItemDTO, id, assetId, name, type, coin)
ZUV_JSON_RECORD(EconomyAPI::AssetListResponse, assets)
ZUV_JSON_RECORD(EconomyAPI::PointsResponse, userId, totalPoints)

std::string EconomyAPI::BASE_URL() {
    // Request paths begin with a slash, so trailing ones are cut here, however many: a base ending
    // in two slashes still gives a single one before "api". The empty test comes first because
    // back() needs a non-empty string.
    std::string base = AppConfig::Current().game_api_base;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

std::string EconomyAPI::GetToken() {
    std::string token = PlayerPrefs::GetString(PREF_ACCESS_TOKEN, "");
    // The log learns the token before a caller can use it, so a new token is registered as a
    // secret the first time it is read.
    Log::AddSecret(token);
    return token;
}

int EconomyAPI::GetUserId() { return PlayerPrefs::GetInt(PREF_USER_ID, 0); }

WebRequest EconomyAPI::MakeRequest(const std::string& method, const std::string& pathAndQuery, bool authorised) {
    WebRequest request(method, BASE_URL() + pathAndQuery);
    request.SetTimeout(REQUEST_TIMEOUT_SECONDS);
    if (authorised) request.SetRequestHeader("Authorization", "Bearer " + GetToken());
    return request;
}

WebRequest EconomyAPI::MakeJsonPost(const std::string& pathAndQuery, std::string json, bool authorised) {
    WebRequest request = MakeRequest("POST", pathAndQuery, authorised);
    request.SetBody(std::move(json));
    request.SetRequestHeader("Content-Type", "application/json");
    return request;
}

Task EconomyAPI::FetchGemBalance(std::function<void(int)> onSuccess) {
    WebRequest request = MakeRequest("GET", "/api/gems/coins?gametype=zuv&platformname=mobile", true);
    co_await request.Send();
    const HttpResult& result = request.result();
    if (!result.success) {
        Log::Error("Fetch Gems Failed: " + result.error);
        co_return;
    }
    Log::Info("Gem Response: " + LogExcerpt(result.body));
    const auto read = ReadJson<GemBalanceResponse>(result.body);
    // Reading can succeed and still give no record, so both cases are tested before the record is
    // dereferenced.
    if (read.failed() || !read.record) {
        Log::Error("Gem Parse Error: " + (read.failed() ? read.error : std::string("the answer was empty")));
        co_return;
    }
    if (onSuccess) onSuccess(read.record->coin);
}

Task EconomyAPI::FetchMyAssets(std::function<void(std::vector<std::string>)> onSuccess) {
    WebRequest request = MakeRequest("GET", "/api/assets?gametype=zuv&platformname=mobile", true);
    co_await request.Send();
    const HttpResult& result = request.result();
    if (!result.success) {
        Log::Error("Fetch Assets Failed: " + result.error);
        co_return;
    }
    Log::Info("Assets Response: " + LogExcerpt(result.body));
    // Read item by item: a long list is never held as JSON whole.
    std::vector<std::string> ids;
    // Ids gather in a local list and are handed over only after the whole body has been read: an
    // error halfway drops those already found.
    const std::string error = ReadJsonList<AssetItemDTO>(result.body, "assets", [&](AssetItemDTO&& item) {
        if (!item.assetId.empty()) ids.push_back(std::move(item.assetId));
    });
    if (!error.empty()) {
        Log::Error("Assets Parse Error: " + error);
        co_return;
    }
    if (onSuccess) onSuccess(std::move(ids));
}

Task EconomyAPI::FetchUserPoints(std::string gameType, std::function<void(int)> onSuccess) {
    WebRequest request = MakeRequest("GET", "/api/users/points/total?gameType=" + gameType, true);
    co_await request.Send();
    const HttpResult& result = request.result();
    if (!result.success) {
        Log::Error("Fetch Points Failed: " + result.error);
        co_return;
    }
    Log::Info("Points Response: " + LogExcerpt(result.body));
    // Two answer forms are accepted: a bare number such as 120, tried first, or an object whose
    // totalPoints holds it.
    if (const auto bare = ParseInt32(result.body)) {
        if (onSuccess) onSuccess(*bare);
        co_return;
    }
    const auto read = ReadJson<PointsResponse>(result.body);
    if (read.failed() || !read.record) {
        Log::Error("Could not parse Points: " + LogExcerpt(result.body));
        co_return;
    }
    if (onSuccess) onSuccess(read.record->totalPoints);
}

Task EconomyAPI::BuyAsset(std::string id, std::string type, std::string name, int cost, std::function<void()> onSuccess,
                          std::function<void()> onFailure) {
    // Fields are filled by position in the struct's order (type, name, id), which is not the
    // parameters' order (id, type, name). All three are strings, so a swap would still compile.
    const AssetPurchaseData body{std::move(type), std::move(name), std::move(id), cost, GAME_TYPE};
    WebRequest request = MakeJsonPost("/api/assets/buy", ToJson(body), true);
    co_await request.Send();
    const HttpResult& result = request.result();
    if (!result.success) {
        Log::Error("Asset Buy Failed: " + result.error);
        if (onFailure) onFailure();
        co_return;
    }
    if (onSuccess) onSuccess();
}

}  // namespace zuv
