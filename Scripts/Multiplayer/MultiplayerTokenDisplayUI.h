#pragma once
// The token icons and counts of the networked match, the local team first.
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"

namespace zuv {

class Text;

class MultiplayerTokenDisplayUI : public Behaviour {
public:
    Ref<GameObject> team1TokenContainer;
    Ref<GameObject> team2TokenContainer;
    Ref<Text> team1CountText;
    Ref<Text> team2CountText;
    Template team1TokenTemplate;
    Template team2TokenTemplate;
    std::vector<Ref<GameObject>> t1Sprites;
    std::vector<Ref<GameObject>> t2Sprites;

    void RefreshDisplay(int t1Count, int t2Count);
    /// Grows the pool of icons to `count` and shows exactly the first `count` of them.
    void RenderTokens(GameObject* container, std::vector<Ref<GameObject>>& trackedList, int count,
                      const Template& templateToUse);
};

}  // namespace zuv
