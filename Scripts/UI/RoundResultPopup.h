#pragma once
// A round's result: a title, a message and an Okay button that carries the table on.
#include <functional>
#include <string>

#include "Engine/Core/Component.h"

namespace zuv {

class Button;
class LocalizedText;

class RoundResultPopup : public Behaviour {
public:
    Ref<LocalizedText> titleText;
    Ref<LocalizedText> messageText;
    Ref<Button> okayButton;
    std::function<void()> onOkayCallback;

    void Awake() override;

    /// Shows the popup with these texts; `onOkay` (may be empty) runs after Okay hides it.
    void Setup(const std::string& titleKey, const std::string& messageKey, std::function<void()> onOkay);
    void OnOkayClicked();
};

}  // namespace zuv
