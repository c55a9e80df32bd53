/*
 * Plays a suit's animation on its own object, then hides the object and runs the caller's
 * callback. The end comes after animationDuration, not when the animation itself finishes, so the
 * two lengths should be kept in step.
 */
#include "Scripts/UI/TrumpAnimationController.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Gfx/LottiePlayer.h"

namespace zuv {

void TrumpAnimationController::PlayReveal(Suit selectedSuit, std::function<void()> onComplete) {
    gameObject()->SetActive(true);
    StartCoroutine(LoadAndPlayRoutine(selectedSuit, std::move(onComplete)));
}

Task TrumpAnimationController::LoadAndPlayRoutine(Suit selectedSuit, std::function<void()> onComplete) {
    if (LottiePlayer* player = lottiePlayer.Get()) {
        player->Hide();
        const auto index = static_cast<size_t>(static_cast<int>(selectedSuit));
        // A suit without an animation text loads nothing, yet the wait and the callback still
        // follow.
        if (static_cast<int>(selectedSuit) >= 0 && index < suitLottieFiles.size() && !suitLottieFiles[index].empty())
            player->LoadFromJson(suitLottieFiles[index], static_cast<int>(textureWidth), static_cast<int>(textureHeight),
                                 std::string("reveal_") + SuitName(selectedSuit));
        player->Show();
        co_await NextFrame();
        if (LottiePlayer* p = lottiePlayer.Get()) p->Play(false);
    }
    co_await WaitForSeconds(animationDuration);
    if (LottiePlayer* player = lottiePlayer.Get()) player->Stop();
    // Hidden before the callback, as hiding afterwards would also hide a new reveal started by it.
    gameObject()->SetActive(false);
    if (onComplete) onComplete();
}

}  // namespace zuv
