#include "Scripts/UI/TokenDisplayUI.h"

#include "Scripts/Core/ScoreManager.h"

namespace zuv {

void TokenDisplayUI::Start() { UpdateTokenDisplay(); }

void TokenDisplayUI::UpdateTokenDisplay() {
    // A row never holds more icons than a match starts with.
    if (const ScoreManager* tally = ScoreManager::Instance.Get())
        ShowRows(tally->team1Tokens, tally->team2Tokens, tally->startingTokenCount);
}

}  // namespace zuv
