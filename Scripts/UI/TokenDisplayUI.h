#pragma once
// Each team's tokens from the token tally, as a row of icons and a count. Icons are made
// from a template as the count first needs them and are only hidden, never destroyed, when
// tokens are lost.
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"

namespace zuv {

class Text;

class TokenDisplayUI : public Behaviour {
public:
    Ref<GameObject> team1TokenContainer;
    Ref<GameObject> team2TokenContainer;
    Ref<Text> team1CountText;
    Ref<Text> team2CountText;
    Template team1TokenTemplate;
    Template team2TokenTemplate;
    std::vector<Ref<GameObject>> t1Sprites;
    std::vector<Ref<GameObject>> t2Sprites;

    void Start() override;

    /// Shows both teams' tokens; nothing happens without the tally.
    void UpdateTokenDisplay();
    /// Grows `trackedList` to `count` icons (while a template exists) and shows the first `count`.
    void RenderTokens(GameObject* container, std::vector<Ref<GameObject>>& trackedList, int count,
                      const Template& templateToUse);
};

}  // namespace zuv
