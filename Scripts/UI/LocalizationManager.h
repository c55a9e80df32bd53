#pragma once
// The long-lived owner of the display language: the table of the current language, its
// font, and the event that tells every label to read both again.
#include <string>
#include <unordered_map>

#include "Engine/Core/GameObject.h"
#include "Engine/UI/UIEvent.h"

namespace zuv {

class FontAsset;

class LocalizationManager : public Behaviour {
public:
    /// Stored as an integer under "SelectedLanguage"; also the index of the language choices.
    enum class Language : int { English = 0, Sinhala = 1 };

    /// The first manager created; absent before that and once its object is gone.
    static inline Ref<LocalizationManager> Instance;

    Language currentLanguage = Language::English;
    FontAsset* englishFont = nullptr;
    FontAsset* sinhalaFont = nullptr;
    /// Raised after a language change, once the new table is in place.
    UIEvent<> OnLanguageChanged;
    /// Key to text, for the current language only; keys compare exactly.
    std::unordered_map<std::string, std::string> currentTranslations;

    void Awake() override;

    /// Makes `lang` current, stores and saves it, rebuilds the table and raises the event.
    void SetLanguage(int lang);
    /// The text of `key` in the current language, or the key itself when the table lacks it.
    std::string GetText(const std::string& key) const;
    /// The Sinhala font while Sinhala is current, otherwise the English one.
    FontAsset* GetCurrentFont() const;

private:
    void LoadLanguage();
    void LoadTranslations();
};

}  // namespace zuv
