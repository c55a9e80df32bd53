#pragma once
// A label that shows the stored points total with grouped thousands while it is enabled,
// reading the store again each time it is enabled.
#include "Engine/Core/Component.h"
#include "Engine/UI/Text.h"

namespace zuv {

class ScoreDisplayUI : public Behaviour {
public:
    /// The text widget on the same object, looked up when the label is created.
    Ref<Text> scoreText;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void UpdateText(int newScore);

private:
    uint32_t subscription_ = 0;
};

}  // namespace zuv
