#pragma once
// The long-lived scene loader: every ordinary screen change goes through it behind the
// loading overlay, which fades in, blocks touches while the next scene loads in the
// background (for at least 2 s of game time), and fades out once the new scene is active.
#include <string>

#include "Engine/Core/Component.h"
#include "Engine/Core/Tween.h"

namespace zuv {

class CanvasGroup;
class LottiePlayer;

class SceneLoader : public Behaviour {
public:
    /// The first loader created; never cleared, absent once its object is gone.
    static inline Ref<SceneLoader> Instance;

    Ref<CanvasGroup> loadingCanvasGroup;
    /// Optional: every use is skipped when it is unset.
    Ref<LottiePlayer> lottieAnimation;

    static constexpr double FADE_SECONDS = 0.5;
    static constexpr double MIN_LOAD_SECONDS = 2.0;

    void Awake() override;
    void Start() override;

    /// Runs the load sequence on the loader itself, so it carries on across the scene change.
    void LoadScene(const std::string& sceneName);
    /// Stops every sequence of the loader and loads at once; the overlay is left as it is.
    void LoadSceneImmediate(const std::string& sceneName);

    // The overlay on request: blocking starts with the showing and ends when a fade-out completes.
    void ShowLoadingScreen();
    void HideLoadingScreen();

    /// Show, wait, load with activation held back until 0.9 and 2 s, activate, wait, hide.
    Task ProcessLoad(std::string sceneName);

private:
    Tween fade_;
};

}  // namespace zuv
