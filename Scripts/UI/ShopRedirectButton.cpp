/*
 * Takes a click to the shop by one of two routes, chosen by comparing the active scene's name with
 * `mainMenuSceneName`: a direct call to the menu, or a stored flag followed by a scene load.
 */
#include "Scripts/UI/ShopRedirectButton.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Button.h"
#include "Scripts/Core/AudioManager.h"
#include "Scripts/Core/SceneLoader.h"
#include "Scripts/UI/MainMenuController.h"

namespace zuv {

void ShopRedirectButton::Start() {
    myButton = GetComponent<Button>();
    if (Button* button = myButton.Get()) {
        // The listener holds a `Ref` and tests it, so a click that arrives after this component is
        // gone does nothing.
        Ref<ShopRedirectButton> self(this);
        button->onClick.AddListener([self] {
            if (self) self->OnClicked();
        });
    }
}

void ShopRedirectButton::OnClicked() {
    if (SceneManager::ActiveSceneName() == mainMenuSceneName) {
        if (MainMenuController* menu = World::Current().FindObjectOfType<MainMenuController>()) {
            menu->OpenShop();
            return;
        }
        Log::Warning("Could not find MainMenuController to open shop!");
        return;
    }
    if (AudioManager* audio = AudioManager::Instance.Get()) audio->PlaySelectSound();
    // The flag must be written before the load, so that the next scene finds it when it starts.
    PlayerPrefs::SetInt(PREF_OPEN_SHOP, 1);
    PlayerPrefs::Save();
    if (SceneLoader* loader = SceneLoader::Instance.Get())
        loader->LoadScene(mainMenuSceneName);
    else
        SceneManager::LoadScene(mainMenuSceneName);
}

}  // namespace zuv
