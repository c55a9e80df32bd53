/*
 * Holds the strings of one language at a time and replaces the whole table when the language
 * changes. Awake restores the stored choice without raising the event; SetLanguage also saves the
 * choice and then notifies the listeners.
 */
#include "Scripts/UI/LocalizationManager.h"

#include "Engine/Platform/PlayerPrefs.h"
#include "Scripts/Core/PrefKeys.h"
#include "Scripts/UI/LocalizationTables.h"

namespace zuv {

void LocalizationManager::Awake() {
    if (!ClaimSingleton(Instance, this)) return;
    LoadLanguage();
}

void LocalizationManager::SetLanguage(int lang) {
    currentLanguage = static_cast<Language>(lang);
    PlayerPrefs::SetInt(PrefKeys::SELECTED_LANGUAGE, lang);
    PlayerPrefs::Save();
    LoadTranslations();
    // Comes last because listeners call GetText and GetCurrentFont, which must already answer for
    // the new language.
    OnLanguageChanged.Invoke();
}

std::string LocalizationManager::GetText(const std::string& key) const {
    auto it = currentTranslations.find(key);
    return it != currentTranslations.end() ? it->second : key;
}

FontAsset* LocalizationManager::GetCurrentFont() const {
    return currentLanguage == Language::Sinhala ? sinhalaFont : englishFont;
}

void LocalizationManager::LoadLanguage() {
    currentLanguage = static_cast<Language>(PlayerPrefs::GetInt(PrefKeys::SELECTED_LANGUAGE, 0));
    LoadTranslations();
}

void LocalizationManager::LoadTranslations() {
    // Emptied before the check, so a value such as 2 leaves no rows and GetText returns the keys
    // themselves.
    currentTranslations = {};
    if (currentLanguage != Language::English && currentLanguage != Language::Sinhala) return;
    const bool sinhala = currentLanguage == Language::Sinhala;
    for (const TranslationRow& row : TranslationRows())
        currentTranslations.emplace(row.key, sinhala ? row.sinhala : row.english);
}

}  // namespace zuv
