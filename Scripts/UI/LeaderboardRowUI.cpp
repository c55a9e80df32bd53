/*
 * Writes one rank, name and score into a row's widgets, skipping each empty reference. Both
 * outcomes of the medal test set the visibility of the background, rank label and decorations, so
 * the same row can be set up again with another rank.
 */
#include "Scripts/UI/LeaderboardRowUI.h"

#include <cstdio>

#include "Engine/Core/Utf8.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"
#include "Scripts/UI/NumberFormat.h"

namespace zuv {

void LeaderboardRowUI::Setup(int rank, const std::string& playerName, int score) {
    if (Text* name = nameText.Get()) name->text = utf8::Displayable(playerName);
    if (Text* points = scoreText.Get()) points->text = FormatN0(score);

    const bool medal = rank >= 1 && rank <= 3;
    if (Image* background = rankBackground.Get()) {
        background->SetEnabled(medal);
        if (medal) background->sprite = rank == 1 ? goldSprite : rank == 2 ? silverSprite : bronzeSprite;
    }
    if (Text* rankLabel = rankText.Get()) {
        rankLabel->gameObject()->SetActive(!medal);
        if (!medal) {
            char digits[16];
            // Pads to at least two digits: rank 4 gives "04" and rank 12 gives "12".
            std::snprintf(digits, sizeof digits, "%02d", rank);
            rankLabel->text = digits;
        }
    }
    for (const Ref<GameObject>& decoration : topRankDecorations)
        if (GameObject* g = decoration.Get()) g->SetActive(medal);
}

}  // namespace zuv
