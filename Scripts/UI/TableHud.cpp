/*
 * Holds stateless display helpers: callers pass in their own labels, icons and pools.
 */
#include "Scripts/UI/TableHud.h"

#include "Engine/Core/Tween.h"
#include "Engine/UI/Text.h"

namespace zuv::table_hud {

void HighlightTurn(std::span<const Ref<Text>> labels, int index, Color active, Color inactive) {
    for (size_t i = 0; i < labels.size(); ++i) {
        Text* label = labels[i].Get();
        if (!label) continue;
        // An index that matches no label, such as -1, sets every label back to inactive.
        if (static_cast<int>(i) == index) {
            label->color = active;
            DOScale(label->transform(), 1.2f, 0.3f).SetEase(Ease::OutBack);
        } else {
            label->color = inactive;
            DOScale(label->transform(), 1.0f, 0.3f);
        }
    }
}

std::optional<const Sprite*> SuitIcon(const std::vector<const Sprite*>& icons, int suit) {
    // With four icons, suits 0 to 3 pass, while -1 and 4 return nothing.
    if (suit < 0 || suit >= static_cast<int>(icons.size())) return std::nullopt;
    return icons[static_cast<size_t>(suit)];
}

void PoolIcons(GameObject* container, std::vector<Ref<GameObject>>& trackedList, int count, const Template& templateToUse) {
    // Without a template the loop ends at once and the row keeps its length.
    while (static_cast<int>(trackedList.size()) < count && templateToUse)
        trackedList.emplace_back(Instantiate(templateToUse, container));
    // With five icons tracked and a count of 3, icons 0 to 2 show and 3 and 4 are hidden for
    // reuse.
    for (size_t i = 0; i < trackedList.size(); ++i)
        if (GameObject* icon = trackedList[i].Get()) icon->SetActive(static_cast<int>(i) < count);
}

}  // namespace zuv::table_hud
