#include "Scripts/UI/LocalizedText.h"

namespace zuv {

void LocalizedText::Awake() { textComp = GetComponent<Text>(); }

// A label with its key follows the manager from the moment it is first enabled, so a panel shown
// partway through a frame is drawn in the current language; any other waits for its first frame,
// and one that reached it without a manager never follows a later one.
void LocalizedText::OnEnable() {
    if (!reachedFirstFrame_ && !key.empty()) Follow();
}

void LocalizedText::Start() {
    reachedFirstFrame_ = true;
    Follow();
}

void LocalizedText::Follow() {
    LocalizationManager* manager = LocalizationManager::Instance.Get();
    if (!manager) return;
    if (!subscribedTo_) {
        subscribedTo_ = manager;
        subscription_ = manager->OnLanguageChanged.AddListener([self = Ref<LocalizedText>(this)] {
            if (LocalizedText* label = self.Get()) label->UpdateText();
        });
    }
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
