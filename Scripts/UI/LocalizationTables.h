#pragma once
// The string table of every user-facing text that follows the display language: one row
// per key with its English and its Sinhala (Unicode, for Noto Sans Sinhala) text.
#include <span>
#include <string_view>

namespace zuv {

struct TranslationRow {
    std::string_view key;
    std::string_view english;
    std::string_view sinhala;
};

/// Every row, in the order the screens are grouped; keys are unique and case-sensitive.
std::span<const TranslationRow> TranslationRows();

}  // namespace zuv
