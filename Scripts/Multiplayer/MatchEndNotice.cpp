/*
 * Post puts the message on an object that survives scene changes, and Update then looks each frame
 * for a toast outside the scene it was posted in.
 */
#include "Scripts/Multiplayer/MatchEndNotice.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/World.h"
#include "Scripts/UI/ToastManager.h"

namespace zuv {

void MatchEndNotice::Post(const std::string& message) {
    if (message.empty() || World::Current().FindObjectOfType<MatchEndNotice>()) return;
    GameObject* holder = GameObject::Create("MatchEndNotice");
    DontDestroyOnLoad(holder);
    auto* notice = holder->AddComponent<MatchEndNotice>();
    notice->message = message;
    notice->postedIn_ = SceneManager::ActiveSceneName();
}

void MatchEndNotice::Update() {
    // Unscaled time keeps the notice running while the game's time scale is zero.
    const double dt = Time::unscaledDeltaTime();
    waited_ += dt;
    ToastManager* toast = ToastManager::Instance.Get();
    // Each toast instance is told once; a new one shows the message again and restarts the count.
    if (toast && toast != shownOn_.Get() && SceneManager::ActiveSceneName() != postedIn_) {
        toast->ShowToast(message);
        shownOn_ = toast;
        shownFor_ = 0;
    }
    if (shownOn_) {
        shownFor_ += dt;
        // Lasts for two fades and the hold between them.
        if (shownFor_ >= ToastManager::FADE_SECONDS * 2 + ToastManager::HOLD_SECONDS) Destroy(gameObject());
        return;
    }
    if (waited_ >= GIVE_UP_SECONDS) {
        Log::Warning("No scene with a toast to tell: " + message);
        Destroy(gameObject());
    }
}

}  // namespace zuv
