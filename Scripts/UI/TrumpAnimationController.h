#pragma once
// The trump reveal: a short Lottie animation of the chosen suit, shown between the trump
// choice and the second batch, after which the caller carries on.
#include <functional>
#include <string>
#include <vector>

#include "Engine/Core/Component.h"
#include "Scripts/Core/Card.h"

namespace zuv {

class LottiePlayer;

class TrumpAnimationController : public Behaviour {
public:
    Ref<LottiePlayer> lottiePlayer;
    float animationDuration = 2.5f;
    unsigned int textureWidth = 512;
    unsigned int textureHeight = 512;
    /// The Lottie JSON text of each suit's reveal, by suit; an empty text has no animation.
    std::vector<std::string> suitLottieFiles;

    /// Shows the reveal of `selectedSuit`, then calls `onComplete`.
    void PlayReveal(Suit selectedSuit, std::function<void()> onComplete);
    Task LoadAndPlayRoutine(Suit selectedSuit, std::function<void()> onComplete);
};

}  // namespace zuv
