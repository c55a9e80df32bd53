/*
 * Reads and writes the points total straight through the preferences, so there is no cached copy
 * to keep in step.
 */
#include "Scripts/Core/PlayerStats.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "Engine/Platform/PlayerPrefs.h"

namespace zuv {

int PlayerStats::TotalScore() { return PlayerPrefs::GetInt(PREF_TOTAL_SCORE, 0); }

void PlayerStats::SetScore(int newValue) {
    PlayerPrefs::SetInt(PREF_TOTAL_SCORE, newValue);
    PlayerPrefs::Save();
    OnScoreChanged.Invoke(newValue);
}

void PlayerStats::AddScore(int amount) { SetScore(ClampedSum(TotalScore(), amount)); }

// The 64-bit parameters keep the addition of two ints from wrapping before the clamp: 2147483647 +
// 5 gives 2147483647.
int PlayerStats::ClampedSum(int64_t a, int64_t b) {
    const int64_t sum = a + b;
    return static_cast<int>(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace zuv
