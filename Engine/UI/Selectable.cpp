/*
 * Turns pointer events into pressed state, selection, clicks and toggled values for the widgets.
 * Pointer handlers only record the press; `LateUpdate` turns it into a tint on the target graphic,
 * so the look follows the state once a frame. `Button` and `Toggle` add their click actions on
 * top.
 */
#include "Engine/UI/Selectable.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/Toggle.h"

namespace zuv {

// ---- Selectable ----

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::AllowsInteraction(gameObject()); }

void Selectable::Select() {
    if (World::CurrentOrNull()) EventSystem::current().SetSelectedGameObject(gameObject());
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

// Polling lets a change in a canvas group above show without any notice. Disabled outranks
// pressed.
void Selectable::LateUpdate() {
    if (!targetGraphic) return;
    if (!IsInteractable())
        targetGraphic->transitionTint = colors.disabledColor;
    else if (pressed_)
        targetGraphic->transitionTint = colors.pressedColor;
    else
        targetGraphic->transitionTint = colors.normalColor;
}

void Selectable::OnDisable() {
    // A release may not arrive while disabled, so the press is dropped here.
    pressed_ = false;
    if (World::CurrentOrNull() && EventSystem::current().currentSelectedGameObject() == gameObject())
        EventSystem::current().SetSelectedGameObject(nullptr);
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != 0 || !IsInteractable()) return;
    pressed_ = true;
    Select();
}

// Interactability is not checked, so a widget locked during a press still lets go.
void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != 0) return;
    pressed_ = false;
}

// ---- Button ----

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != 0 || !isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

// ---- Toggle ----

void Toggle::SetIsOn(bool on) {
    // Setting the same value reports nothing, which also stops listeners that set it back from
    // looping.
    if (on == isOn_) return;
    isOn_ = on;
    Apply();
    onValueChanged.Invoke(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    Apply();
}

void Toggle::Awake() {
    Selectable::Awake();
    Apply();
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != 0 || !isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::Apply() {
    if (graphic) graphic->SetEnabled(isOn_);
}

}  // namespace zuv
