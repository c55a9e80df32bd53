/*
 * Copies the total from `PlayerStats` into a text widget, once on enabling and then at each change
 * event until disabled.
 */
#include "Scripts/UI/ScoreDisplayUI.h"

#include "Engine/Core/GameObject.h"
#include "Scripts/Core/PlayerStats.h"
#include "Scripts/UI/NumberFormat.h"

namespace zuv {

void ScoreDisplayUI::Awake() { scoreText = GetComponent<Text>(); }

void ScoreDisplayUI::OnEnable() {
    UpdateText(PlayerStats::TotalScore());
    subscription_ = PlayerStats::OnScoreChanged.AddListener([this](int score) { UpdateText(score); });
}

// Pairs with `OnEnable`; without the removal every new enabling would add another listener.
void ScoreDisplayUI::OnDisable() {
    PlayerStats::OnScoreChanged.RemoveListener(subscription_);
    subscription_ = 0;
}

void ScoreDisplayUI::UpdateText(int newScore) {
    if (Text* text = scoreText.Get()) text->text = FormatN0(newScore);
}

}  // namespace zuv
