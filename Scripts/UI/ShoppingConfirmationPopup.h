#pragma once
// The shop's confirmation popup: the skin's picture and price over a full-screen backdrop,
// a confirm button that runs the purchase it was opened for, and cancel and close buttons.
// One per scene that holds skin tiles; it starts hidden.
#include <functional>

#include "Engine/Core/Component.h"
#include "Engine/Core/Tween.h"

namespace zuv {

class Button;
class GameObject;
class Image;
class LocalizedText;
class Sprite;
class Text;

class ShopConfirmationPopup : public Behaviour {
public:
    /// The scene's popup: set when it is created, never cleared.
    static inline Ref<ShopConfirmationPopup> Instance;

    Ref<GameObject> panelOverlay;
    Ref<GameObject> popupBoard;
    Ref<Image> itemDisplayImage;
    Ref<Text> priceText;
    Ref<LocalizedText> titleText;
    Ref<Button> confirmButton;
    Ref<Button> cancelButton;
    Ref<Button> closePopupButton;
    std::function<void()> onConfirmAction;

    static constexpr float OPEN_SECONDS = 0.3f;

    void Awake() override;

    /// Opens the popup for one skin; confirming runs `confirmCallback`.
    void Show(const Sprite* itemSprite, int price, std::function<void()> confirmCallback);
    // The buttons: confirm runs the action and closes, cancel and close only close.
    void OnConfirmClicked();
    void OnCancelClicked();
    /// Hides the popup at once; the action stays set until the next `Show`.
    void Close();

private:
    Tween opening_;
};

}  // namespace zuv
