#include "Scripts/UI/TrumpAnimationController.h"

namespace zuv {

void TrumpAnimationController::PlayReveal(Suit, std::function<void()> onComplete) {
    if (onComplete) onComplete();
}

}  // namespace zuv
