/*
 * A scene change runs as one coroutine that uses the same show and hide calls open to other code.
 * Both calls share `fade_` and kill the running fade before starting theirs, so two tweens never
 * pull the overlay's alpha in opposite directions.
 */
#include "Scripts/Core/SceneLoader.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Core/Time.h"
#include "Engine/Gfx/LottiePlayer.h"
#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/UITweens.h"

namespace zuv {

void SceneLoader::Awake() { ClaimSingleton(Instance, this); }

void SceneLoader::Start() {
    if (CanvasGroup* group = loadingCanvasGroup.Get()) {
        group->alpha = 0;
        group->blocksRaycasts = false;
    }
    if (LottiePlayer* animation = lottieAnimation.Get()) animation->Stop();
}

void SceneLoader::LoadScene(const std::string& sceneName) { StartCoroutine(ProcessLoad(sceneName)); }

void SceneLoader::LoadSceneImmediate(const std::string& sceneName) {
    // Stopped first, or a suspended `ProcessLoad` could resume later and load its own scene over
    // this one.
    StopAllCoroutines();
    SceneManager::LoadScene(sceneName);
}

void SceneLoader::ShowLoadingScreen() {
    CanvasGroup* group = loadingCanvasGroup.Get();
    if (group) group->blocksRaycasts = true;
    if (LottiePlayer* animation = lottieAnimation.Get()) animation->Play(true);
    fade_.Kill(false);
    if (group) fade_ = DOFade(*group, 1, static_cast<float>(FADE_SECONDS));
}

void SceneLoader::HideLoadingScreen() {
    fade_.Kill(false);
    CanvasGroup* group = loadingCanvasGroup.Get();
    if (!group) return;
    // The fade may outlive the loader, so the callback holds a `Ref` and checks it instead of
    // capturing `this`.
    Ref<SceneLoader> self(this);
    fade_ = DOFade(*group, 0, static_cast<float>(FADE_SECONDS)).OnComplete([self] {
        SceneLoader* loader = self.Get();
        if (!loader) return;
        if (CanvasGroup* g = loader->loadingCanvasGroup.Get()) g->blocksRaycasts = false;
        if (LottiePlayer* animation = loader->lottieAnimation.Get()) animation->Stop();
    });
}

// The name is taken by value because the caller's string may be gone when the coroutine resumes.
Task SceneLoader::ProcessLoad(std::string sceneName) {
    ShowLoadingScreen();
    co_await WaitForSeconds(FADE_SECONDS);
    auto operation = SceneManager::LoadSceneAsync(sceneName);
    operation->allowSceneActivation = false;
    const double startedAt = Time::time();
    // Both conditions must be met: a scene ready after 0.4 s still waits until 2 s, one ready
    // after 3 s goes on at once. The epsilon keeps a tiny rounding shortfall from costing another
    // frame.
    while (operation->progress() < 0.9f || Time::time() - startedAt + kTimeEpsilon < MIN_LOAD_SECONDS)
        co_await NextFrame();
    operation->allowSceneActivation = true;
    co_await WaitForSeconds(FADE_SECONDS);
    HideLoadingScreen();
}

}  // namespace zuv
