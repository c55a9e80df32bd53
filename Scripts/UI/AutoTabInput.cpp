/*
 * Listens to the input field on the same object and selects the next field when its text changes.
 * The listener is added in Awake and removed in OnDestroy through the stored subscription.
 */
#include "Scripts/UI/AutoTabInput.h"

#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/UI/InputField.h"

namespace zuv {

void AutoTabInput::Awake() {
    field_ = GetComponent<InputField>();
    InputField* field = field_.Get();
    if (!field) return;
    subscription_ = field->onValueChanged.AddListener([self = Ref<AutoTabInput>(this)](const std::string& text) {
        AutoTabInput* tab = self.Get();
        // Clearing the field also raises the change event, and must not move the focus.
        if (!tab || text.empty()) return;
        if (InputField* next = tab->nextField.Get()) next->Select();
    });
}

void AutoTabInput::OnDestroy() {
    if (InputField* field = field_.Get()) field->onValueChanged.RemoveListener(subscription_);
}

}  // namespace zuv
