#include "Scripts/UI/ShopRedirectButton.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Button.h"
#include "Scripts/Core/AudioManager.h"
#include "Scripts/Core/SceneLoader.h"
#if __has_include("Scripts/UI/MainMenuController.h")
#include "Scripts/UI/MainMenuController.h"
#define ZUV_REDIRECT_HAS_MAIN_MENU 1
#endif

namespace zuv {

void ShopRedirectButton::Start() {
    myButton = GetComponent<Button>();
    if (Button* button = myButton.Get()) {
        Ref<ShopRedirectButton> self(this);
        button->onClick.AddListener([self] {
            if (self) self->OnClicked();
        });
    }
}

void ShopRedirectButton::OnClicked() {
    if (SceneManager::ActiveSceneName() == mainMenuSceneName) {
#ifdef ZUV_REDIRECT_HAS_MAIN_MENU
        if (MainMenuController* menu = World::Current().FindObjectOfType<MainMenuController>()) {
            menu->OpenShop();
            return;
        }
#endif
        Log::Warning("Could not find MainMenuController to open shop!");
        return;
    }
    if (AudioManager* audio = AudioManager::Instance.Get()) audio->PlaySelectSound();
    PlayerPrefs::SetInt(PREF_OPEN_SHOP, 1);
    PlayerPrefs::Save();
    if (SceneLoader* loader = SceneLoader::Instance.Get())
        loader->LoadScene(mainMenuSceneName);
    else
        SceneManager::LoadScene(mainMenuSceneName);
}

}  // namespace zuv
