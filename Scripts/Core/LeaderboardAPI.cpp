/*
 * Each request is a coroutine that gets its request from `EconomyAPI`, suspends while it is sent
 * and reads the result on resuming. A fetch parses the body into records and passes the list on,
 * while a submission serialises a `ScoreSubmission` and adds its points to the total in
 * `PlayerStats` once the server accepts it. Failures are logged first, and an unset callback is
 * skipped.
 */
#include "Scripts/Core/LeaderboardAPI.h"

#include "Engine/Core/Log.h"
#include "Engine/Platform/HttpClient.h"
#include "Engine/Platform/JsonRecord.h"
#include "Scripts/Core/EconomyAPI.h"
#include "Scripts/Core/PlayerStats.h"

namespace zuv {

ZUV_JSON_RECORD(LeaderboardAPI::ScoreSubmission, userId, points, platformName, gameType)
ZUV_JSON_RECORD(LeaderboardAPI::LeaderboardEntryAPI, placement, userId, points, username, country)
ZUV_JSON_RECORD(LeaderboardAPI::LeaderboardRoot, leaderboard)

std::string LeaderboardAPI::BASE_URL() { return EconomyAPI::BASE_URL(); }
std::string LeaderboardAPI::GetToken() { return EconomyAPI::GetToken(); }
int LeaderboardAPI::GetUserId() { return EconomyAPI::GetUserId(); }

Task LeaderboardAPI::FetchLeaderboard(std::function<void(std::vector<LeaderboardEntryAPI>)> onSuccess,
                                      std::function<void(std::string)> onFailure) {
    WebRequest request = EconomyAPI::MakeRequest("GET", "/api/leaderboard?platformName=mobile&gameType=zuv&limit=50", true);
    request.SetRequestHeader("Content-Type", "application/json");
    co_await request.Send();
    const HttpResult& result = request.result();
    if (!result.success) {
        Log::Error("Leaderboard Fetch Error: " + result.error + " | " + LogExcerpt(result.body));
        if (onFailure) onFailure(result.error);
        co_return;
    }
    auto read = ReadJson<LeaderboardRoot>(result.body);
    if (read.failed()) {
        Log::Error("Leaderboard Parse Error: " + read.error);
        co_return;
    }
    // An optional that holds an empty list passes this test, so only an absent list is warned
    // about.
    if (!read.record || !read.record->leaderboard) {
        Log::Warning("JSON parsed but 'leaderboard' field was null or empty.");
        if (onSuccess) onSuccess({});
        co_return;
    }
    if (onSuccess) onSuccess(std::move(*read.record->leaderboard));
}

Task LeaderboardAPI::SubmitScore(int points, std::function<void()> onSuccess, std::function<void()> onFailure) {
    // Kept in the coroutine across the wait, so the id logged below is the one that was sent.
    const ScoreSubmission body{GetUserId(), points, EconomyAPI::PLATFORM_NAME, EconomyAPI::GAME_TYPE};
    WebRequest request = EconomyAPI::MakeJsonPost("/api/leaderboard/points", ToJson(body), true);
    co_await request.Send();
    const HttpResult& result = request.result();
    if (!result.success) {
        Log::Error("Score Submit Error: " + result.error);
        if (onFailure) onFailure();
        co_return;
    }
    Log::Info("Score Submitted! (ID: " + std::to_string(body.userId) + ", Points: " + std::to_string(points) + ")");
    // The total is read after the answer, so points added meanwhile are kept. The sum is clamped:
    // 2147483600 plus 100 is stored as 2147483647.
    PlayerStats::SetScore(PlayerStats::ClampedSum(PlayerStats::TotalScore(), points));
    if (onSuccess) onSuccess();
}

}  // namespace zuv
