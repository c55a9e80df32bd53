#pragma once
// An on/off switch: a click flips `isOn`, shows or hides its check graphic and reports the
// new state; setting the state in code reports it too unless told not to.
#include "Engine/UI/Selectable.h"
#include "Engine/UI/UIEvent.h"

namespace zuv {

class Toggle : public Selectable, public IPointerClickHandler {
public:
    /// Shown while on.
    Graphic* graphic = nullptr;
    UIEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void Awake() override;
    void OnPointerClick(PointerEventData& e) override;

private:
    void Apply();
    bool isOn_ = true;
};

}  // namespace zuv
