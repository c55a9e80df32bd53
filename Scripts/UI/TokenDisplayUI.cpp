/*
 * Draws both teams' tokens from the ScoreManager, once at the start and then at each call of
 * UpdateTokenDisplay. Nothing here watches the tally, so a change shows only after such a call.
 */
#include "Scripts/UI/TokenDisplayUI.h"

#include <algorithm>
#include <string>

#include "Engine/UI/Text.h"
#include "Scripts/Core/ScoreManager.h"
#include "Scripts/UI/TableHud.h"

namespace zuv {

void TokenDisplayUI::Start() { UpdateTokenDisplay(); }

void TokenDisplayUI::UpdateTokenDisplay() {
    ScoreManager* tally = ScoreManager::Instance.Get();
    if (!tally) return;
    // A row never holds more icons than a match starts with.
    const int most = std::max(0, tally->startingTokenCount);
    RenderTokens(team1TokenContainer.Get(), t1Sprites, std::clamp(tally->team1Tokens, 0, most), team1TokenTemplate);
    RenderTokens(team2TokenContainer.Get(), t2Sprites, std::clamp(tally->team2Tokens, 0, most), team2TokenTemplate);
    // The text is not clamped: with 10 starting tokens, a tally of 12 shows 10 icons but reads 12.
    if (Text* t = team1CountText.Get()) t->text = std::to_string(tally->team1Tokens);
    if (Text* t = team2CountText.Get()) t->text = std::to_string(tally->team2Tokens);
}

void TokenDisplayUI::RenderTokens(GameObject* container, std::vector<Ref<GameObject>>& trackedList, int count,
                                  const Template& templateToUse) {
    table_hud::PoolIcons(container, trackedList, count, templateToUse);
}

}  // namespace zuv
