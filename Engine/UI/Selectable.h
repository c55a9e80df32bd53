#pragma once
// The base of every widget the player presses: whether it reacts (its own flag and every
// canvas group above it), the pressed and disabled tints of its target graphic, and
// selection through the event system.
#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/UI/EventInterfaces.h"

namespace zuv {

class Graphic;

struct ColorBlock {
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Behaviour, public IPointerDownHandler, public IPointerUpHandler, public ISelectHandler {
public:
    bool interactable = true;
    /// The graphic that shows the pressed and disabled tints; the image on this object when unset.
    Graphic* targetGraphic = nullptr;
    ColorBlock colors;

    /// Its own flag and every canvas group above it allow interaction.
    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }
    /// Makes this the event system's selected object.
    void Select();

    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnSelect() override {}
    void OnDeselect() override {}

private:
    bool pressed_ = false;
};

}  // namespace zuv
