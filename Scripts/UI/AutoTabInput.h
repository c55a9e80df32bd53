#pragma once
// Moves the input focus on to the next field whenever the field on this object holds text.
#include "Engine/Core/Component.h"

namespace zuv {

class InputField;

class AutoTabInput : public Behaviour {
public:
    /// Optional: the field that receives the focus.
    Ref<InputField> nextField;

    void Awake() override;
    void OnDestroy() override;

private:
    Ref<InputField> field_;
    uint32_t subscription_ = 0;
};

}  // namespace zuv
