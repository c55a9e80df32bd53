#include "Scripts/UI/LocalizedText.h"

namespace zuv {

void LocalizedText::Awake() { textComp = GetComponent<Text>(); }

void LocalizedText::Start() {
    LocalizationManager* manager = LocalizationManager::Instance.Get();
    if (!manager) return;
    subscribedTo_ = manager;
    subscription_ = manager->OnLanguageChanged.AddListener([self = Ref<LocalizedText>(this)] {
        if (LocalizedText* label = self.Get()) label->UpdateText();
    });
    UpdateText();
}

void LocalizedText::OnDestroy() {
    if (LocalizationManager* manager = subscribedTo_.Get()) manager->OnLanguageChanged.RemoveListener(subscription_);
    subscribedTo_.Reset();
}

void LocalizedText::SetKey(const std::string& newKey) {
    key = newKey;
    UpdateText();
}

void LocalizedText::UpdateText() {
    LocalizationManager* manager = LocalizationManager::Instance.Get();
    Text* widget = textComp.Get();
    if (!manager || !widget) return;
    widget->text = manager->GetText(key);
    widget->font = manager->GetCurrentFont();
}

}  // namespace zuv
