#pragma once
// A label that shows the gem store's count from its first frame on and follows every
// change; without a gem store at that time it keeps its scene text.
#include "Engine/Core/Component.h"
#include "Engine/UI/Text.h"
#include "Scripts/Core/GameEconomy.h"

namespace zuv {

class GemDisplay : public Behaviour {
public:
    /// The text widget on the same object, looked up when the label is created.
    Ref<Text> myText;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    /// Shows `amount` as a plain decimal integer.
    void UpdateText(int amount);

private:
    Ref<GameEconomy> subscribedTo_;
    uint32_t subscription_ = 0;
};

}  // namespace zuv
