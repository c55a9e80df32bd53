#pragma once
// A pressable widget: a press and a release on it, while it is interactable, run `onClick`.
#include "Engine/UI/Selectable.h"
#include "Engine/UI/UIEvent.h"

namespace zuv {

class Button : public Selectable, public IPointerClickHandler {
public:
    UIEvent<> onClick;

    void OnPointerClick(PointerEventData& e) override;
};

}  // namespace zuv
