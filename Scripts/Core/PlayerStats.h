#pragma once
// The player's points total: kept only in the preferences store ("UserTotalScore"), read
// afresh at every access, and announced to the score labels whenever it is set.
#include <cstdint>

#include "Engine/UI/UIEvent.h"
#include "Scripts/Core/PrefKeys.h"

namespace zuv {

class PlayerStats {
public:
    PlayerStats() = delete;

    static constexpr const char* PREF_TOTAL_SCORE = PrefKeys::USER_TOTAL_SCORE;

    /// Raised with the new total after every `SetScore`.
    static inline UIEvent<int> OnScoreChanged;

    static int TotalScore();
    /// Stores and saves the total, then raises `OnScoreChanged`.
    static void SetScore(int newValue);
    /// `SetScore(TotalScore() + amount)`, held at the ends of the 32-bit range.
    static void AddScore(int amount);
    /// a + b, held at the ends of the 32-bit range instead of wrapping.
    static int ClampedSum(int64_t a, int64_t b);
};

}  // namespace zuv
