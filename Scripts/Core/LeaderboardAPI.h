#pragma once
// The game API's leaderboard requests: the top 50 players, and the points submission of a
// won match, which also raises the local points total before its success callback runs.
// Both follow the request frame of `EconomyAPI`. `JsonHelper` reads a top-level JSON array.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Core/Task.h"
#include "Engine/Platform/JsonRecord.h"

namespace zuv {

class LeaderboardAPI {
public:
    LeaderboardAPI() = delete;

    struct ScoreSubmission {
        int userId = 0;
        int points = 0;
        std::string platformName;
        std::string gameType;
        ZUV_JSON_RECORD_FIELDS(ScoreSubmission, userId, points, platformName, gameType)
    };

    struct LeaderboardEntryAPI {
        int placement = 0;
        int userId = 0;
        int points = 0;
        std::string username;
        std::string country;
        ZUV_JSON_RECORD_FIELDS(LeaderboardEntryAPI, placement, userId, points, username, country)
    };

    struct LeaderboardRoot {
        std::optional<std::vector<LeaderboardEntryAPI>> leaderboard;
        ZUV_JSON_RECORD_FIELDS(LeaderboardRoot, leaderboard)
    };

    // The same base address and stored identity as `EconomyAPI`.
    static std::string BASE_URL();
    static std::string GetToken();
    static int GetUserId();

    /// The list in server order; an answer without a list gives an empty one (with a
    /// warning). A body that is not a JSON object is logged and runs neither callback.
    static Task FetchLeaderboard(std::function<void(std::vector<LeaderboardEntryAPI>)> onSuccess,
                                 std::function<void(std::string)> onFailure);
    /// Posts `points` for the stored user; on success raises the local total, then `onSuccess`.
    static Task SubmitScore(int points, std::function<void()> onSuccess, std::function<void()> onFailure);
};

/// Reads a text holding a JSON array of records by wrapping it as the member "array".
class JsonHelper {
public:
    JsonHelper() = delete;

    template <class T>
    struct Wrapper {
        std::vector<T> array;
        ZUV_JSON_RECORD_FIELDS(Wrapper, array)
    };

    /// The records of the array; throws the reader's error when the text does not read.
    template <class T>
    static std::vector<T> FromJson(const std::string& json) {
        const std::string wrapped = "{ \"array\": " + json + "}";
        Wrapper<T> wrapper{};
        from_json(ParseJson(wrapped), wrapper);
        return std::move(wrapper.array);
    }
};

}  // namespace zuv
