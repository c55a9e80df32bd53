#pragma once
// A shop button for any scene: in the main menu it opens the shop panel there; elsewhere it
// leaves a one-shot flag ("OpenShopOnLoad") and loads the main menu, which opens the shop.
#include <string>

#include "Engine/Core/Component.h"
#include "Scripts/Core/PrefKeys.h"
#include "Scripts/Core/SceneNames.h"

namespace zuv {

class Button;

class ShopRedirectButton : public Behaviour {
public:
    static constexpr const char* PREF_OPEN_SHOP = PrefKeys::OPEN_SHOP_ON_LOAD;

    std::string mainMenuSceneName = SceneNames::MAIN_MENU;
    /// The button on this object, looked up before the first frame.
    Ref<Button> myButton;

    void Start() override;
    void OnClicked();
};

}  // namespace zuv
