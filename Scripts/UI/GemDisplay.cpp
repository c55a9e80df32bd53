/*
 * Copies the gem count into a text widget, once in Start and then from the store's change event.
 */
#include "Scripts/UI/GemDisplay.h"

#include <string>

#include "Engine/Core/GameObject.h"

namespace zuv {

void GemDisplay::Awake() { myText = GetComponent<Text>(); }

void GemDisplay::Start() {
    GameEconomy* economy = GameEconomy::Instance.Get();
    if (!economy) return;
    UpdateText(economy->GetGems());
    subscribedTo_ = economy;
    subscription_ = economy->OnGemsChanged.AddListener([this](int amount) { UpdateText(amount); });
}

void GemDisplay::OnDestroy() {
    // The listener holds a bare pointer to this label, so it must go before the label does. It is
    // removed from the store that issued the id.
    if (GameEconomy* economy = subscribedTo_.Get()) economy->OnGemsChanged.RemoveListener(subscription_);
}

void GemDisplay::UpdateText(int amount) {
    if (Text* text = myText.Get()) text->text = std::to_string(amount);
}

}  // namespace zuv
