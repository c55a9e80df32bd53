/*
 * Draws two token rows by clamping each count for the icons and handing the pooling to
 * `table_hud`, while the texts get the unclamped numbers.
 */
#include "Scripts/UI/TokenRowsUI.h"

#include <algorithm>
#include <string>

#include "Engine/UI/Text.h"
#include "Scripts/UI/TableHud.h"

namespace zuv {

void TokenRowsUI::RenderTokens(GameObject* container, std::vector<Ref<GameObject>>& trackedList, int count,
                               const Template& templateToUse) {
    table_hud::PoolIcons(container, trackedList, count, templateToUse);
}

void TokenRowsUI::ShowRows(int first, int second, int mostIcons) {
    // `std::clamp` needs its upper bound to be no lower than 0, so a negative limit becomes 0.
    // With a limit of 5, a count of 7 shows five icons and the text 7.
    const int most = std::max(0, mostIcons);
    RenderTokens(team1TokenContainer.Get(), t1Sprites, std::clamp(first, 0, most), team1TokenTemplate);
    RenderTokens(team2TokenContainer.Get(), t2Sprites, std::clamp(second, 0, most), team2TokenTemplate);
    if (Text* t = team1CountText.Get()) t->text = std::to_string(first);
    if (Text* t = team2CountText.Get()) t->text = std::to_string(second);
}

}  // namespace zuv
