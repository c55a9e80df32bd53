/*
 * Fills a reusable popup, shows it at the front of its canvas and runs the caller's continuation
 * when Okay is pressed. Setup can be called again for a later round: it replaces the callback and
 * the texts of the time before.
 */
#include "Scripts/UI/RoundResultPopup.h"

#include "Engine/Core/GameObject.h"
#include "Engine/UI/Canvas.h"
#include "Scripts/Core/AudioManager.h"
#include "Scripts/UI/ButtonBinding.h"
#include "Scripts/UI/LocalizedText.h"

namespace zuv {

void RoundResultPopup::Awake() { BindClick(okayButton, this, &RoundResultPopup::OnOkayClicked); }

void RoundResultPopup::Setup(const std::string& titleKey, const std::string& messageKey, std::function<void()> onOkay) {
    if (LocalizedText* title = titleText.Get()) {
        title->key = titleKey;
        title->UpdateText();
    }
    if (LocalizedText* message = messageText.Get()) {
        message->key = messageKey;
        message->UpdateText();
    }
    onOkayCallback = std::move(onOkay);
    gameObject()->SetActive(true);
    Canvas::BringToFront(gameObject());
}

void RoundResultPopup::OnOkayClicked() {
    if (AudioManager* audio = AudioManager::Instance.Get()) audio->PlaySelectSound();
    // Hidden before the callback runs, so that a callback which calls Setup again leaves the popup
    // showing.
    gameObject()->SetActive(false);
    // The callback may load another scene; take it first so nothing here is touched after.
    if (std::function<void()> callback = onOkayCallback) callback();
}

}  // namespace zuv
