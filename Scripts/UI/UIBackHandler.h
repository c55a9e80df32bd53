#pragma once
// A back button: a click plays the select sound and punches the button, then closes a panel.
#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"

namespace zuv {

class Button;

class UIBackHandler : public Behaviour {
public:
    /// Optional: the panel that the button closes.
    Ref<GameObject> panelToClose;
    /// The button on the handler's own object, found before the first frame.
    Ref<Button> myButton;

    void Start() override;

    void OnBackClicked();
    void ClosePanel();
};

}  // namespace zuv
