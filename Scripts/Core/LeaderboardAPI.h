#pragma once
// The game API's leaderboard requests: the top 50 players, and the points submission of a
// won match, which also raises the local points total before its success callback runs.
// Both follow the request frame of `EconomyAPI`.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Core/Task.h"

namespace zuv {

class LeaderboardAPI {
public:
    LeaderboardAPI() = delete;

    // The bodies this class sends and reads; their JSON members are declared in LeaderboardAPI.cpp.
    struct ScoreSubmission {
        int userId = 0;
        int points = 0;
        std::string platformName;
        std::string gameType;
    };

    struct LeaderboardEntryAPI {
        int placement = 0;
        int userId = 0;
        int points = 0;
        std::string username;
        std::string country;
    };

    struct LeaderboardRoot {
        std::optional<std::vector<LeaderboardEntryAPI>> leaderboard;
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

}  // namespace zuv
