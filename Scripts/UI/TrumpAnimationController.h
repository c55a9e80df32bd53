#pragma once
// The trump reveal. Only its entry point so far: the animation itself joins this class
// with the trump panel; until then the reveal completes at once.
#include <functional>

#include "Engine/Core/Component.h"
#include "Scripts/Core/Card.h"

namespace zuv {

class TrumpAnimationController : public Behaviour {
public:
    /// Shows the reveal of `selectedSuit`, then calls `onComplete`.
    void PlayReveal(Suit selectedSuit, std::function<void()> onComplete);
};

}  // namespace zuv
