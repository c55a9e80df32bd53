#pragma once
// A label that shows its key's text in the current language, in that language's font, and
// reads both again whenever the language changes.
#include <string>

#include "Engine/Core/Component.h"
#include "Engine/UI/Text.h"
#include "Scripts/UI/LocalizationManager.h"

namespace zuv {

class LocalizedText : public Behaviour {
public:
    std::string key;
    /// The text widget on the same object, looked up once when the label is created.
    Ref<Text> textComp;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

    /// Shows `newKey` from now on.
    void SetKey(const std::string& newKey);
    /// Sets the widget's text and font from the manager; without either, leaves it as it is.
    void UpdateText();

private:
    /// Subscribes to the manager once, when one exists, and shows the key's text.
    void Follow();

    Ref<LocalizationManager> subscribedTo_;
    uint32_t subscription_ = 0;
    bool reachedFirstFrame_ = false;
};

}  // namespace zuv
