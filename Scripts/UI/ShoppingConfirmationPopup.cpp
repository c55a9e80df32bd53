/*
 * Runs one reusable popup that stands between a click on a price and the purchase. Opening it
 * stores the caller's callback next to the picture and price, and a confirm click runs that
 * callback before the overlay is hidden. `Awake` has to come first, since it publishes the
 * instance and binds the buttons. Cancel and close share one handler, which leaves the callback
 * unrun.
 */
#include "Scripts/UI/ShoppingConfirmationPopup.h"

#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"
#include "Scripts/Core/AudioManager.h"
#include "Scripts/UI/LocalizedText.h"

namespace zuv {

namespace {

void PlaySelect() {
    if (AudioManager* audio = AudioManager::Instance.Get()) audio->PlaySelectSound();
}

}  // namespace

void ShopConfirmationPopup::Awake() {
    Instance = this;
    if (GameObject* overlay = panelOverlay.Get()) overlay->SetActive(false);
    // The listeners hold a `Ref` instead of a bare `this` and test it on each click, so a click
    // does nothing once the popup is gone.
    Ref<ShopConfirmationPopup> self(this);
    if (Button* confirm = confirmButton.Get())
        confirm->onClick.AddListener([self] {
            if (self) self->OnConfirmClicked();
        });
    for (Button* dismiss : {cancelButton.Get(), closePopupButton.Get()})
        if (dismiss)
            dismiss->onClick.AddListener([self] {
                if (self) self->OnCancelClicked();
            });
}

void ShopConfirmationPopup::Show(const Sprite* itemSprite, int price, std::function<void()> confirmCallback) {
    if (Image* image = itemDisplayImage.Get()) {
        image->sprite = itemSprite;
        image->preserveAspect = true;
    }
    if (Text* label = priceText.Get()) label->text = std::to_string(price);
    if (LocalizedText* title = titleText.Get()) {
        title->SetKey("shop_confirm_title");
        title->UpdateText();
    }
    onConfirmAction = std::move(confirmCallback);
    if (GameObject* overlay = panelOverlay.Get()) {
        overlay->SetActive(true);
        Canvas::BringToFront(overlay);
    }
    if (GameObject* board = popupBoard.Get()) {
        // Stops a pop-in still running from an earlier opening, so two tweens never write the same
        // scale.
        opening_.Kill();
        board->transform().localScale = Vec3{0, 0, 0};
        opening_ = DOScale(board->transform(), 1.0f, OPEN_SECONDS).SetEase(Ease::OutBack);
    }
}

void ShopConfirmationPopup::OnConfirmClicked() {
    PlaySelect();
    if (onConfirmAction) {
        // Runs a copy, so the callable stays alive even if the action replaces `onConfirmAction`
        // while it runs.
        const std::function<void()> action = onConfirmAction;
        action();
    }
    Close();
}

void ShopConfirmationPopup::OnCancelClicked() {
    PlaySelect();
    Close();
}

void ShopConfirmationPopup::Close() {
    if (GameObject* overlay = panelOverlay.Get()) overlay->SetActive(false);
}

}  // namespace zuv
