#pragma once
// The two rows of token icons and counts both tables show. Icons are made from a row's
// template as a count first needs them and are only hidden, never destroyed, when tokens are
// lost; each table's display says whose tokens go on which row.
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"

namespace zuv {

class Text;

class TokenRowsUI : public Behaviour {
public:
    Ref<GameObject> team1TokenContainer;
    Ref<GameObject> team2TokenContainer;
    Ref<Text> team1CountText;
    Ref<Text> team2CountText;
    Template team1TokenTemplate;
    Template team2TokenTemplate;
    std::vector<Ref<GameObject>> t1Sprites;
    std::vector<Ref<GameObject>> t2Sprites;

    /// Grows `trackedList` to `count` icons (while a template exists) and shows the first `count`.
    void RenderTokens(GameObject* container, std::vector<Ref<GameObject>>& trackedList, int count,
                      const Template& templateToUse);

protected:
    /// The first row shows `first` tokens and the second `second`: the counts as they are, the
    /// icons clamped to 0 through `mostIcons`, so a forged count never builds a flood of objects.
    void ShowRows(int first, int second, int mostIcons);
};

}  // namespace zuv
