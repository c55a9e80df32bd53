#pragma once
// Fades and gates a subtree: alpha multiplies down the hierarchy; a group that does not
// block raycasts lets presses through to what lies below; a non-interactable group makes
// the selectables inside it inert. `ignoreParentGroups` stops the walk at this group.
#include "Engine/Core/Component.h"

namespace zuv {

class GameObject;

class CanvasGroup : public Behaviour {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    /// The product of the alphas of the enabled groups on `g` and above it.
    static float EffectiveAlpha(const GameObject* g);
    /// Every enabled group on `g` and above it blocks raycasts.
    static bool AllowsRaycasts(const GameObject* g);
    /// Every enabled group on `g` and above it is interactable.
    static bool AllowsInteraction(const GameObject* g);
};

}  // namespace zuv
