/*
 * Creates the objects that live on from scene to scene: scene loader, language manager, sound
 * service and token tally. The first three builders check the service's static `Instance` first.
 * When one exists they add just the bare component and stop; otherwise they build the full object
 * and write its parts into the component's public fields. `BuildServices` runs them all inside one
 * build scope, so a builder may add a component first and fill its fields afterwards.
 */
#include "Scenes/Prefabs/Services.h"

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/SceneBuild.h"
#include "Engine/Gfx/FontAsset.h"
#include "Engine/Gfx/LottiePlayer.h"
#include "Engine/Gfx/Resources.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RawImage.h"
#include "Engine/UI/RectTransform.h"
#include "Scenes/Prefabs/TableWidgets.h"
#include "Scripts/Core/AudioManager.h"
#include "Scripts/Core/SceneLoader.h"
#include "Scripts/Core/ScoreManager.h"
#include "Scripts/UI/LocalizationManager.h"

namespace zuv {
namespace {

constexpr int kAnimationPixels = 256;

/// The copy a later scene makes: the bare service, which removes itself when it wakes,
/// without loading assets it would never use.
template <class T>
bool MadeCopy(const char* name) {
    // False sends the caller on to build the full service.
    if (!T::Instance) return false;
    GameObject::Create(name)->AddComponent<T>();
    return true;
}

void BuildSceneLoader() {
    if (MadeCopy<SceneLoader>("SceneLoader")) return;
    GameObject* root = GameObject::Create("SceneLoader");
    auto* loader = root->AddComponent<SceneLoader>();

    // The overlay's canvas hangs under the loader's root, so it lives and dies with the loader and
    // not with a scene's own canvas.
    GameObject* canvasObject = CreateUIObject("LoadingCanvas", root);
    canvasObject->AddComponent<Canvas>()->sortingOrder = kLoadingOverlayOrder;
    canvasObject->AddComponent<CanvasScaler>();

    GameObject* overlay = CreateUIObject("LoadingOverlay", canvasObject);
    RectTransform::Of(overlay)->Stretch();
    overlay->AddComponent<Image>()->color = Color::Hex(0x0E1F17);
    auto* group = overlay->AddComponent<CanvasGroup>();
    // The overlay stays active but starts invisible, and taps pass through it to the scene below.
    // Leaving `blocksRaycasts` on would let an unseen full-screen image swallow input.
    group->alpha = 0;
    group->blocksRaycasts = false;
    loader->loadingCanvasGroup = group;

    GameObject* animationObject = CreateUIObject("Animation", overlay);
    RectTransform::Of(animationObject)->sizeDelta = {480, 480};
    auto* image = animationObject->AddComponent<RawImage>();
    image->raycastTarget = false;
    auto* animation = animationObject->AddComponent<LottiePlayer>();
    auto* view = animationObject->AddComponent<TableLottieView>();
    view->player = animation;
    view->view = image;
    // The loader gets its `lottieAnimation` when the text is found and also parses; in either
    // failure the field is left alone and the overlay is a plain colour.
    if (auto json = Resources::Get().LoadText("Lottie/loading"); json &&
                                                                  animation->LoadFromJson(*json, kAnimationPixels, kAnimationPixels, "loading"))
        loader->lottieAnimation = animation;
    else
        Log::Warning("The loading animation is missing; the overlay shows without it.");
}

void BuildLocalization() {
    if (MadeCopy<LocalizationManager>("LocalizationManager")) return;
    auto* manager = GameObject::Create("LocalizationManager")->AddComponent<LocalizationManager>();
    manager->englishFont = &FontAsset::English();
    manager->sinhalaFont = &FontAsset::Sinhala();
}

/// An effect clip by its sound name; null (the effect stays silent) when the file is missing.
std::shared_ptr<AudioClip> Effect(const char* name) {
    const std::string path = Resources::Get().SoundPath(name);
    if (path.empty()) {
        Log::Warning(std::string("Sound not found: ") + name);
        return nullptr;
    }
    return AudioClip::Load(path);
}

void BuildAudio() {
    if (MadeCopy<AudioManager>("AudioManager")) return;
    GameObject* root = GameObject::Create("AudioManager");
    // Effects and music have separate sources, so `loop` can be set for the music without making
    // effects repeat.
    auto* sfx = root->AddComponent<AudioSource>();
    auto* music = GameObject::Create("Music", root)->AddComponent<AudioSource>();
    music->loop = true;
    // A missing music file leaves the source without a clip and, unlike a missing effect, logs
    // nothing.
    if (const std::string path = Resources::Get().SoundPath("music_loop"); !path.empty())
        music->clip = AudioClip::LoadMusic(path);
    auto* manager = root->AddComponent<AudioManager>();
    manager->musicSource = music;
    manager->sfxSource = sfx;
    manager->cardSelectClip = Effect("ui_select");
    manager->cardPlayClip = Effect("card_play");
    manager->trickWinClip = Effect("trick_win");
    manager->uiLockClip = Effect("ui_lock");
}

}  // namespace

void BuildServices() {
    // One build scope: every service wakes once all of them and their fields are in place.
    SceneBuild build;
    BuildSceneLoader();
    BuildLocalization();
    BuildAudio();
    // The tally has no assets or fields to set here, so first and later scenes create it the same
    // way.
    GameObject::Create("ScoreManager")->AddComponent<ScoreManager>();
}

}  // namespace zuv
